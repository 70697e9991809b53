// The complex operations that are too long to inline: tolerant equality, residue, GCD, LCM.
#include "scalar/complex_ops.h"
#include <algorithm>

namespace scalar {

namespace {

// Euclid's algorithm on complex numbers ends within a few hundred steps for finite arguments;
// the bound stops arguments whose residues never vanish.
constexpr int kMaxGcdSteps = 4096;

bool nonNegative(double v) { return !(v < 0); }

bool finite(Complex x) { return std::isfinite(x.re) && std::isfinite(x.im); }

}  // namespace

bool complexEqualWith(Complex x, Complex y, double tolerance) {
    if (exactlyEqual(x, y)) return true;
    if (isZero(x) || isZero(y) || tolerance == 0) return false;
    if (nonNegative(x.re) != nonNegative(y.re) && nonNegative(x.im) != nonNegative(y.im)) return false;
    // Scale all four parts by one power of two so that the magnitudes stay in range.
    double largest = std::max({std::fabs(x.re), std::fabs(x.im), std::fabs(y.re), std::fabs(y.im)});
    if (std::isfinite(largest) && largest > 0) {
        int exponent;
        std::frexp(largest, &exponent);
        double k = std::ldexp(1.0, -exponent);
        x = scaleBy(k, x);
        y = scaleBy(k, y);
    }
    double bound = std::max(complexMagnitude(x), complexMagnitude(y));
    return complexMagnitude(complexDifference(x, y)) <= tolerance * bound;
}

Complex complexResidue(Complex x, Complex y) {
    if (isZero(x)) return y;
    double tolerance = session.comparisonTolerance;
    Complex q = complexQuotient(y, x);
    Complex low = complexFloor(q, tolerance);
    if (complexEqualWith(low, complexCeiling(q, tolerance), tolerance)) return COMPLEX_ZERO;
    return complexDifference(y, complexProduct(x, low));
}

// The GCD of 0 and y is y, of x and y the GCD of x | y and x; the result is turned into the
// first quadrant (real and imaginary parts both non-negative where possible).
Complex complexGcd(Complex x, Complex y) {
    for (int step = 0; !isZero(x); ++step) {
        if (!finite(x) || step == kMaxGcdSteps) return {NAN, NAN};
        Complex r = complexResidue(x, y);
        y = x;
        x = r;
    }
    bool reNegative = y.re < 0, imNegative = y.im < 0;
    if (reNegative && imNegative) return complexNegate(y);
    if (imNegative) return complexProduct(y, IMAGINARY_UNIT);
    if (reNegative) return complexProduct(y, MINUS_IMAGINARY_UNIT);
    return y;
}

Complex complexLcm(Complex x, Complex y) {
    if (isZero(x) || isZero(y)) return COMPLEX_ZERO;
    return complexProduct(x, complexQuotient(y, complexGcd(x, y)));
}

}  // namespace scalar
