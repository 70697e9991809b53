// The atomic-function driver: common type resolution, whole-array element loops with
// trailing-axis agreement, and the tolerant comparisons used throughout the interpreter.
// The scalar verbs themselves use the typed loops of scalar/atomic_loops.h.
#pragma once
#include <cmath>
#include "arrays/workspace.h"
#include "core/state.h"

// Both arguments are replaced in place by their converted forms; 0 after an error.
uint32_t resolveDyadTypes(Value& x, Value& y, uint32_t minType);
uint32_t resolveMonadType(Value& y, uint32_t minType);

// Element functions on untyped atoms: false when an error is pending afterwards.
using DyadElement = bool (*)(const void* x, const void* y, void* z);
using MonadElement = bool (*)(const void* y, void* z);
// Generic element-by-element loops for element functions of one machine type per argument
// (the scalar verbs use the typed loops instead).
[[nodiscard]] Value atomicDyad(Value x, Value y, uint32_t resultType, DyadElement element);
[[nodiscard]] Value atomicMonad(Value y, uint32_t resultType, MonadElement element);

// An integer array equal to z when every atom is within the conversion fuzz of a 32-bit
// integer, otherwise z itself.
[[nodiscard]] Value demoteToInteger(Value z);

// Tolerant comparisons with an explicit tolerance (loops read the tolerance once). They are
// written as selects rather than branches so that loops around them vectorise.
inline bool tolerantEqualWith(double a, double b, double tolerance) {
    double fa = std::fabs(a), fb = std::fabs(b);
    double m = fa > fb ? fa : fb;  // a not-a-number fails every test below either way
    bool near = ((a > 0) == (b > 0)) & (m != INFINITY) & (std::fabs(a - b) <= tolerance * m);
    return (a == b) | near;
}

// std::floor without a library call: rounding to an integer by adding and removing 2^52 with
// the sign of v, then stepping down when that rounded up. Equal to std::floor except that -0
// gives +0 (no caller passes -0: a + 0.5 is never -0).
inline double floorNoSignedZero(double v) {
    const double big = 4503599627370496.0;  // 2^52: beyond it every double is an integer
    double m = std::copysign(big, v);
    double r = (v + m) - m;
    r = r > v ? r - 1 : r;
    return std::fabs(v) < big ? r : v;
}

inline double tolerantFloorWith(double a, double tolerance) {
    double r = floorNoSignedZero(a + 0.5);
    return ((r <= a) | tolerantEqualWith(a, r, tolerance)) ? r : r - 1;
}
inline double tolerantCeilingWith(double a, double tolerance) {
    double r = floorNoSignedZero(a + 0.5);
    return ((r >= a) | tolerantEqualWith(a, r, tolerance)) ? r : r + 1;
}

// The same with the session's comparison tolerance.
bool tolerantEqual(double a, double b);
bool tolerantLess(double a, double b);
bool tolerantLessEqual(double a, double b);
double tolerantFloor(double a);
double tolerantCeiling(double a);
bool complexTolerantEqual(Complex x, Complex y);

// Integer arguments of operators, limited to ±limit (infinities become ±limit).
[[nodiscard]] Value integerArgument(int32_t limit, Value y);

// Greatest common divisor of the magnitudes (the Euclidean algorithm); the result may be 2^31.
int64_t integerGcd(int64_t a, int64_t b);
// The floating GCD of |x| and |y| by remainders kept as combinations of the two.
double floatGcd(double x, double y);

// The sum over the first axis, used by +/.
[[nodiscard]] Value sumItems(Value y);
// The table x u/ y for u the primitive + - or * (by id) of integer arrays whose results all fit
// in 32 bits; null, with nothing signalled, for any other arguments.
[[nodiscard]] Value integerTable(uint8_t id, Value x, Value y);
// The match rule of -: as a plain truth value.
bool matchValues(Value x, Value y);
