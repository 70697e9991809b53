// The atomic-function driver: common type resolution, whole-array element loops with
// trailing-axis agreement, and the tolerant comparisons used throughout the interpreter.
// The scalar verbs themselves use the typed loops of scalar/atomic_loops.h.
#pragma once
#include <cmath>
#include "arrays/workspace.h"
#include "session/state.h"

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

// Tolerant comparisons with an explicit tolerance (loops read the tolerance once).
inline bool tolerantEqualWith(double a, double b, double tolerance) {
    if (a == b) return true;
    if ((a > 0) != (b > 0)) return false;
    double m = std::fmax(std::fabs(a), std::fabs(b));
    if (m == INFINITY) return false;
    return std::fabs(a - b) <= tolerance * m;
}
inline double tolerantFloorWith(double a, double tolerance) {
    double r = std::floor(a + 0.5);
    if (r <= a) return r;
    return tolerantEqualWith(a, r, tolerance) ? r : r - 1;
}
inline double tolerantCeilingWith(double a, double tolerance) {
    double r = std::floor(a + 0.5);
    if (r >= a) return r;
    return tolerantEqualWith(a, r, tolerance) ? r : r + 1;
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
// The match rule of -: as a plain truth value.
bool matchValues(Value x, Value y);
