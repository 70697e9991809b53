// Identity functions and inverses of verbs, built as ordinary derived verbs.
#pragma once
#include "arrays/array.h"

// The verb that gives, for an argument y, the identity element of u spread over the shape of
// one item of y ("domain error" for a verb without one, or a non-verb).
[[nodiscard]] Value identityOf(Value u);
