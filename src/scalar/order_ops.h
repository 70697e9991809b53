// Element operations of the order verbs shared by several verb files.
#pragma once
#include "arrays/array.h"

namespace scalar {

constexpr int32_t INT32_MIN_VALUE = -2147483647 - 1;

inline double floatLesser(double a, double b) { return a < b ? a : b; }
// x >. y is the negation of the lesser of the negations (each negation is 0 - v), which fixes
// how signed zeros and not-a-number come out.
inline double floatGreater(double a, double b) { return 0.0 - floatLesser(0.0 - a, 0.0 - b); }

// Whether an integer array holds -2^31, whose negation leaves the integers: a verb defined
// through negation then gives a floating result.
inline bool holdsMinimumInteger(Value a) {
    if (a->type != T_INT) return false;
    const int32_t* v = intsOf(a);
    bool found = false;
    for (int32_t i = 0; i < a->count; ++i) found |= v[i] == INT32_MIN_VALUE;
    return found;
}

}  // namespace scalar
