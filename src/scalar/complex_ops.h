// The complex operation library: 16-byte values in, 16-byte values out, no allocation.
// Magnitude, quotient and square root use scaled forms so intermediate squares do not overflow.
#pragma once
#include <cmath>
#include <utility>
#include "arrays/array.h"
#include "core/state.h"

namespace scalar {

constexpr Complex COMPLEX_ZERO{0.0, 0.0};
constexpr Complex COMPLEX_ONE{1.0, 0.0};
constexpr Complex IMAGINARY_UNIT{0.0, 1.0};
constexpr Complex MINUS_IMAGINARY_UNIT{0.0, -1.0};

inline bool isZero(Complex x) { return x.re == 0 && x.im == 0; }
inline bool exactlyEqual(Complex x, Complex y) { return x.re == y.re && x.im == y.im; }
inline bool isReal(Complex x) { return x.im == 0; }

inline Complex conjugateOf(Complex x) { return {x.re, -x.im}; }
inline Complex complexSum(Complex x, Complex y) { return {x.re + y.re, x.im + y.im}; }
inline Complex complexDifference(Complex x, Complex y) { return {x.re - y.re, x.im - y.im}; }
inline Complex complexNegate(Complex x) { return complexDifference(COMPLEX_ZERO, x); }

// a x b, except that a factor exactly 0 gives 0 even against an infinity.
inline double strongProduct(double a, double b) { return a == 0 || b == 0 ? 0.0 : a * b; }

// A part that comes out not-a-number from finite-or-infinite parts is a zero part multiplied
// by an infinity (2 x (_ j. 0) is _ j. 0, not _ j. _.): the product is then formed again with
// zero parts contributing exactly 0. Finite products are the plain formula, bit for bit.
inline Complex complexProduct(Complex x, Complex y) {
    if (isZero(x) || isZero(y)) return COMPLEX_ZERO;
    Complex z{x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
    if (!std::isnan(z.re) && !std::isnan(z.im)) return z;
    return {strongProduct(x.re, y.re) - strongProduct(x.im, y.im),
            strongProduct(x.re, y.im) + strongProduct(x.im, y.re)};
}

inline Complex scaleBy(double k, Complex x) { return {k * x.re, k * x.im}; }

// Smith's method; a zero divisor gives 0 for a zero numerator, otherwise an infinity along the
// numerator's larger part.
inline Complex complexQuotient(Complex x, Complex y) {
    if (isZero(y)) {
        if (isZero(x)) return COMPLEX_ZERO;
        if (std::fabs(x.re) > std::fabs(x.im)) return {std::copysign(INFINITY, x.re), 0.0};
        return {0.0, std::copysign(INFINITY, x.im)};
    }
    double a = x.re, b = x.im, c = y.re, d = y.im;
    if (std::fabs(d) > std::fabs(c)) {
        double na = -b, nb = a, nc = -d, nd = c;
        a = na, b = nb, c = nc, d = nd;
    }
    double r = d / c, p = a / c, q = b / c;
    double den = 1 + r * r;
    return {(p + q * r) / den, (q - p * r) / den};
}

inline double complexMagnitude(Complex x) {
    double big = std::fabs(x.re), small = std::fabs(x.im);
    if (small > big) std::swap(big, small);
    if (big == 0) return 0;
    if (std::isinf(big)) return INFINITY;
    double ratio = small / big;
    return big * std::sqrt(1 + ratio * ratio);
}

// An infinite value points along its infinite parts (the finite ones count as 0).
inline Complex complexDirection(Complex x) {
    if (isZero(x)) return COMPLEX_ZERO;
    if (std::isinf(x.re) || std::isinf(x.im))
        x = {std::isinf(x.re) ? std::copysign(1.0, x.re) : 0.0, std::isinf(x.im) ? std::copysign(1.0, x.im) : 0.0};
    double m = complexMagnitude(x);
    return {x.re / m, x.im / m};
}

// A real argument gives a real result, also when e^a overflows (no infinity times sin 0);
// a real part of negative infinity gives 0 whatever the angle.
inline Complex complexExp(Complex x) {
    double e = std::exp(x.re);
    if (x.im == 0 || e == 0) return {e, 0.0};
    return {e * std::cos(x.im), e * std::sin(x.im)};
}

// A part that is 0 (of either sign) reaches atan2 as +0.
inline Complex complexLog(Complex x) {
    if (isZero(x)) return {-INFINITY, 0.0};
    double re = x.re == 0 ? 0.0 : x.re, im = x.im == 0 ? 0.0 : x.im;
    return {std::log(complexMagnitude(x)), std::atan2(im, re)};
}

// The principal root; its real part is never negative.
inline Complex complexSqrt(Complex x) {
    double a = x.re, b = x.im;
    double big = std::fabs(a), small = std::fabs(b);
    if (small > big) std::swap(big, small);
    if (big == 0) return COMPLEX_ZERO;
    double half = 0.5 * small / big;
    double s = std::sqrt(std::fabs(a) / 2 + big * std::sqrt(0.25 + half * half));
    if (a >= 0) return {s, b / (2 * s)};
    return {std::fabs(b) / (2 * s), std::copysign(s, b)};
}

inline Complex complexFloor(Complex x, double tolerance) {
    double fa = std::floor(x.re), fb = std::floor(x.im);
    double da = x.re - fa, db = x.im - fb;
    if (da + db + tolerance >= 1) {
        if (da >= db) fa += 1;
        else fb += 1;
    }
    return {fa, fb};
}

inline Complex complexCeiling(Complex x, double tolerance) {
    return complexNegate(complexFloor(complexNegate(x), tolerance));
}

// Tolerant equality of two complex numbers with the given tolerance.
bool complexEqualWith(Complex x, Complex y, double tolerance);

Complex complexPower(Complex x, Complex y);
Complex complexResidue(Complex x, Complex y);
Complex complexGcd(Complex x, Complex y);
Complex complexLcm(Complex x, Complex y);

}  // namespace scalar
