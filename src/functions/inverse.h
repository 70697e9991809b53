// The inverse (obverse) of a verb, used by u^:_1 and u&.v.
#pragma once
#include "arrays/array.h"

// The inverse of u ("domain error" for a non-verb). The rules are tried in a fixed order: the
// primitive table's inverse ids, obverses, bonds, the rules by u's id, then the linear inverse.
[[nodiscard]] Value inverseOf(Value u);
