// The matrix product +/ . * of real lists and tables, computed as one kernel rather than through
// the general inner product.
#pragma once
#include "arrays/workspace.h"

// x +/ . * y for boolean, integer or floating lists and tables whose lengths agree, with the
// values and type the general inner product gives; null, with nothing signalled, when the
// general path must handle the arguments.
[[nodiscard]] Value fastMatrixProduct(Value x, Value y);
