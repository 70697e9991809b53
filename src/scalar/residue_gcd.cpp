// The verbs | (magnitude, residue), +. and *. dyads (GCD and LCM, or and and on booleans),
// and the integer and floating GCD routines shared with other verbs.
// Fast paths: boolean residue, or and and on bytes; integer magnitude in 32 bits unless the
// argument holds -2^31.
#include <cmath>
#include <cstdlib>
#include "arrays/convert.h"
#include "functions/primitive_entries.h"
#include "scalar/atomic.h"
#include "scalar/atomic_loops.h"
#include "scalar/complex_ops.h"
#include "scalar/order_ops.h"
#include "core/state.h"

using namespace scalar;

namespace {

// Euclid's algorithm on doubles finishes long before this; the bound only stops inputs whose
// remainders never become negligible (not-a-number, infinities).
constexpr int kMaxGcdSteps = 4096;

int32_t integerResidue(int32_t x, int32_t y) {
    if (x == 0) return y;
    if (x == -1) return 0;
    int32_t r = y % x;
    if ((x > 0 && r < 0) || (x < 0 && r > 0)) r += x;
    return r;
}

double floatResidue(double x, double y, double tolerance) {
    if (x == 0) return y;
    double q = y / x;
    double low = tolerantFloorWith(q, tolerance);
    if (tolerantEqualWith(low, tolerantCeilingWith(q, tolerance), tolerance)) return 0;
    return y - x * low;
}

// Whether v converts to a 32-bit integer under the conversion fuzz, and to which.
bool demotable(double v, int32_t& out) {
    double fuzz = session.conversionFuzz;
    if (!(v >= INT32_LOW * (1 + fuzz) && v <= INT32_HIGH * (1 + fuzz))) return false;
    double f = std::floor(v);
    double chosen;
    if (fuzzyEqual(v, f)) chosen = f;
    else if (fuzzyEqual(v, f + 1)) chosen = f + 1;
    else return false;
    if (chosen > INT32_HIGH || chosen < INT32_LOW) return false;
    out = int32_t(chosen);
    return true;
}

// A dyad computed in floating point whose result is demoted to integer when every value is
// within the conversion fuzz of one; computed twice rather than held in a wide scratch array.
template <class Op>
Value runDyadFuzzyDemoted(Value x, Value y, Op op) {
    bool agreed = false;
    bool stays = anyPair<int32_t, double>(
        x, y, [&op](double a, double b) { int32_t unused; return !demotable(op(a, b), unused); }, agreed);
    if (!agreed) return nullptr;
    if (stays) return runDyad<int32_t, double, double>(x, y, op);
    return runDyad<int32_t, double, int32_t>(x, y, [&op](double a, double b) {
        int32_t v = 0;
        (void)demotable(op(a, b), v);
        return v;
    });
}

double integerLcm(double x, double y) {
    if (x == 0 || y == 0) return 0;
    return x * y / double(integerGcd(int64_t(x), int64_t(y)));
}

double floatLcm(double x, double y) {
    if (x == 0 || y == 0) return 0;
    return x * y / floatGcd(std::fabs(x), std::fabs(y));
}

}  // namespace

int64_t integerGcd(int64_t a, int64_t b) {
    a = std::llabs(a);
    b = std::llabs(b);
    while (b != 0) {
        int64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

double floatGcd(double x, double y) {
    double a = std::fabs(x), b = std::fabs(y);
    double tolerance = session.comparisonTolerance;
    double r0 = a, r1 = b;
    double s0 = 1, t0 = 0, s1 = 0, t1 = 1;
    for (int step = 0; !tolerantEqualWith(a + r0, a, tolerance); ++step) {
        if (std::isnan(r0) || step == kMaxGcdSteps) return NAN;
        double q = std::floor(r1 / r0);
        double ns = s1 - q * s0, nt = t1 - q * t0;
        s1 = s0, t1 = t0;
        s0 = ns, t0 = nt;
        r1 = s1 * a + t1 * b;
        r0 = s0 * a + t0 * b;
    }
    return r1;
}

Value magnitude(Value y, Value) {
    switch (numericMonadType(y, T_BOOL)) {
    case T_BOOL: return runMonad<uint8_t, int32_t, int32_t>(y, [](int32_t a) { return a; });
    case T_INT:
        if (holdsMinimumInteger(y))
            return runMonad<int32_t, double, double>(y, [](double a) { return floatGreater(a, 0.0 - a); });
        return runMonad<int32_t, int32_t, int32_t>(y, [](int32_t a) { return a < 0 ? -a : a; });
    case T_FLOAT:
        return runMonad<double, double, double>(y, [](double a) { return floatGreater(a, 0.0 - a); });
    case T_COMPLEX: return runMonad<Complex, Complex, double>(y, complexMagnitude);
    default: return nullptr;
    }
}

Value residue(Value x, Value y, Value) {
    double tolerance = session.comparisonTolerance;
    switch (numericCommonType(x, y, T_BOOL)) {
    case T_BOOL:
        return runDyad<uint8_t, uint8_t, uint8_t>(x, y, [](uint8_t a, uint8_t b) { return uint8_t(a < b); });
    case T_INT: return runDyad<int32_t, int32_t, int32_t>(x, y, integerResidue);
    case T_FLOAT:
        return runDyad<double, double, double>(
            x, y, [tolerance](double a, double b) { return floatResidue(a, b, tolerance); });
    case T_COMPLEX: return runDyad<Complex, Complex, Complex>(x, y, complexResidue);
    default: return nullptr;
    }
}

Value gcd(Value x, Value y, Value) {
    switch (numericCommonType(x, y, T_BOOL)) {
    case T_BOOL:
        return runDyad<uint8_t, uint8_t, uint8_t>(x, y, [](uint8_t a, uint8_t b) { return uint8_t(a | b); });
    case T_INT:
        return runDyadDemoted<int32_t, int64_t>(x, y, [](int64_t a, int64_t b) { return integerGcd(a, b); });
    case T_FLOAT: return runDyad<double, double, double>(x, y, floatGcd);
    case T_COMPLEX: return runDyad<Complex, Complex, Complex>(x, y, complexGcd);
    default: return nullptr;
    }
}

Value lcm(Value x, Value y, Value) {
    switch (numericCommonType(x, y, T_BOOL)) {
    case T_BOOL:
        return runDyad<uint8_t, uint8_t, uint8_t>(x, y, [](uint8_t a, uint8_t b) { return uint8_t(a & b); });
    case T_INT: return runDyadFuzzyDemoted(x, y, integerLcm);
    case T_FLOAT: return runDyad<double, double, double>(x, y, floatLcm);
    case T_COMPLEX: return runDyad<Complex, Complex, Complex>(x, y, complexLcm);
    default: return nullptr;
    }
}
