// Numeric constants: one or more blank-separated numbers as one noun of the smallest exact type.
#pragma once
#include "arrays/array.h"

// A typed constant accepts the special values `_`, `__` and `_.` only as whole numbers; the
// numbers of a text record also take them as parts of a complex number, since that is how a
// record writes a complex atom with a non-finite part (`_j3`), and it must read back.
enum class NumberSpelling { Constant, Record };

[[nodiscard]] Value parseNumber(int32_t length, const char* chars,
                                NumberSpelling spelling = NumberSpelling::Constant);
