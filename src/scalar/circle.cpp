// The circle verb x o. y: the 25 functions numbered -12 to 12, each evaluated in complex
// arithmetic and dispatched through a table; the result is demoted to floating when every
// imaginary part is negligible.
#include <cmath>
#include "arrays/convert.h"
#include "functions/primitive_entries.h"
#include "scalar/complex_loops.h"
#include "scalar/complex_ops.h"
#include "core/errors.h"

using namespace scalar;

namespace {

using CircleFn = Complex (*)(Complex);

constexpr double kHalfPi = 1.57079632679489661923;

Complex timesI(Complex y) { return complexProduct(IMAGINARY_UNIT, y); }
Complex timesMinusI(Complex y) { return complexProduct(MINUS_IMAGINARY_UNIT, y); }

// A factor exactly 0 (sin 0, sinh 0) makes its term 0 even when the other factor overflowed.
Complex sine(Complex y) {
    return {strongProduct(std::sin(y.re), std::cosh(y.im)), strongProduct(std::cos(y.re), std::sinh(y.im))};
}
Complex cosine(Complex y) {
    return {strongProduct(std::cos(y.re), std::cosh(y.im)), -strongProduct(std::sin(y.re), std::sinh(y.im))};
}
// Where cosh of the imaginary part overflows, sine over cosine is infinity over infinity; the
// tangent there is i with the sign of the imaginary part (its real part is below the smallest
// double).
Complex tangent(Complex y) {
    if (std::isfinite(y.re) && std::isinf(std::cosh(y.im))) return {0.0, std::copysign(1.0, y.im)};
    return complexQuotient(sine(y), cosine(y));
}

// sqrt(1 + y^2) in the factored form sqrt((y + i)(y - i)).
Complex onePlusSquareRoot(Complex y) {
    return complexSqrt(complexProduct(complexSum(y, IMAGINARY_UNIT), complexDifference(y, IMAGINARY_UNIT)));
}
// sqrt(-(1 + y^2)) as sqrt((i + y)(i - y)).
Complex minusOnePlusSquareRoot(Complex y) {
    return complexSqrt(complexProduct(complexSum(IMAGINARY_UNIT, y), complexDifference(IMAGINARY_UNIT, y)));
}
// sqrt(1 - y^2) as sqrt((1 + y)(1 - y)).
Complex oneMinusSquareRoot(Complex y) {
    return complexSqrt(complexProduct(complexSum(COMPLEX_ONE, y), complexDifference(COMPLEX_ONE, y)));
}

Complex hyperbolicSine(Complex y) { return timesMinusI(sine(timesI(y))); }
Complex hyperbolicCosine(Complex y) { return cosine(timesI(y)); }
Complex hyperbolicTangent(Complex y) { return timesMinusI(tangent(timesI(y))); }

Complex inverseHyperbolicSine(Complex y) {
    if (y.re < 0) return complexNegate(inverseHyperbolicSine(complexNegate(y)));
    return complexLog(complexSum(y, onePlusSquareRoot(y)));
}
// (y + 1) sqrt((y - 1) / (y + 1)), that is sqrt(y^2 - 1) on the principal branch of arcosh.
Complex squareMinusOneRoot(Complex y) {
    Complex up = complexSum(y, COMPLEX_ONE);
    return complexProduct(up, complexSqrt(complexQuotient(complexDifference(y, COMPLEX_ONE), up)));
}
// arcosh y = log(y + (y + 1) sqrt((y - 1) / (y + 1))), real for real y >= 1.
Complex inverseHyperbolicCosine(Complex y) { return complexLog(complexSum(y, squareMinusOneRoot(y))); }
Complex inverseHyperbolicTangent(Complex y) {
    Complex ratio = complexQuotient(complexSum(COMPLEX_ONE, y), complexDifference(COMPLEX_ONE, y));
    return scaleBy(0.5, complexLog(ratio));
}

Complex arcSine(Complex y) { return timesMinusI(inverseHyperbolicSine(timesI(y))); }
Complex arcCosine(Complex y) { return complexDifference({kHalfPi, 0.0}, arcSine(y)); }
Complex arcTangent(Complex y) { return timesMinusI(inverseHyperbolicTangent(timesI(y))); }

Complex realPart(Complex y) { return {y.re, 0.0}; }
Complex magnitudeOf(Complex y) { return {complexMagnitude(y), 0.0}; }
Complex imaginaryPart(Complex y) { return {y.im, 0.0}; }
Complex angle(Complex y) {
    if (isZero(y)) return COMPLEX_ZERO;
    return timesMinusI(complexLog(complexDirection(y)));
}
Complex identity(Complex y) { return y; }
Complex minusSquareRoot(Complex y) { return complexNegate(minusOnePlusSquareRoot(y)); }
Complex unitExponential(Complex y) { return complexExp(timesI(y)); }

// Indexed by x + 12.
const CircleFn kCircleFunctions[25] = {
    unitExponential,          // -12
    timesI,                   // -11
    conjugateOf,              // -10
    identity,                 // -9
    minusSquareRoot,          // -8
    inverseHyperbolicTangent, // -7
    inverseHyperbolicCosine,  // -6
    inverseHyperbolicSine,    // -5
    squareMinusOneRoot,       // -4
    arcTangent,               // -3
    arcCosine,                // -2
    arcSine,                  // -1
    oneMinusSquareRoot,       // 0
    sine,                     // 1
    cosine,                   // 2
    tangent,                  // 3
    onePlusSquareRoot,        // 4
    hyperbolicSine,           // 5
    hyperbolicCosine,         // 6
    hyperbolicTangent,        // 7
    minusOnePlusSquareRoot,   // 8
    realPart,                 // 9
    magnitudeOf,              // 10
    imaginaryPart,            // 11
    angle,                    // 12
};

Complex circleAtom(Complex x, Complex y) {
    if (x.im != 0 || !(x.re >= -12 && x.re <= 12) || std::floor(x.re) != x.re) {
        signalError(E_DOMAIN);
        return COMPLEX_ZERO;
    }
    return kCircleFunctions[int(x.re) + 12](y);
}

}  // namespace

Value circle(Value x, Value y, Value) {
    if (!numericCommonType(x, y, T_COMPLEX)) return nullptr;
    return runComplexDyadDemoted(x, y, circleAtom);
}
