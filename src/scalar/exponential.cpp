// The verbs ^ ^. %: and the monads of o. j. r. with their dyads of j. and r.
// Fast paths: an integer scalar exponent is repeated squaring with whole-array products;
// logarithms and square roots of non-negative floating arrays stay real (the same values as
// the complex forms, without the complex pass); everything else goes through complex
// arithmetic and is demoted to floating when every imaginary part is negligible.
#include <cmath>
#include <cstring>
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "functions/primitive_entries.h"
#include "scalar/atomic.h"
#include "scalar/atomic_loops.h"
#include "scalar/complex_loops.h"
#include "scalar/complex_ops.h"
#include "core/state.h"

using namespace scalar;

namespace {

// Whether a real argument has no negative atom (and no not-a-number).
bool realNonNegative(Value y) {
    if (y->type == T_COMPLEX) return false;
    bool ok = true;
    withData<double>(y, [&](auto v) {
        for (int32_t i = 0; i < y->count; ++i) ok &= v[i] >= 0;
    });
    return ok;
}

// The real part of complexLog for a >= 0 (the magnitude of a + 0i is a).
double realLog(double a) { return a == 0 ? -INFINITY : std::log(a); }

// The real part of complexSqrt for a >= 0, in the same scaled form.
double realSqrt(double a) {
    if (a == 0) return 0;
    return std::sqrt(a / 2 + a * std::sqrt(0.25));
}

// A monad whose real form serves arguments all real and non-negative; any other argument is
// taken as complex, and a result whose imaginary parts are all negligible is demoted to floating.
template <double (*real)(double), Complex (*complex)(Complex)>
[[nodiscard]] Value realOrComplex(Value y) {
    if (!numericMonadType(y, T_COMPLEX)) return nullptr;
    if (realNonNegative(y)) return runMonad<double, double, double>(y, real);
    return runComplexMonadDemoted(y, complex);
}

// x ^ n for an integer scalar n by repeated squaring in the types of x.
Value integerPower(Value x, int64_t n) {
    TempScope scope;
    Value base = x;
    if (n < 0) {
        base = reciprocal(x, nullptr);
        n = -n;
    }
    Value r = allocShaped(T_BOOL, x);
    if (r) std::memset(bytesOf(r), 1, size_t(r->count));
    while (base && r && n != 0) {
        if (n & 1) r = multiply(r, base, nullptr);
        n >>= 1;
        if (n != 0) base = multiply(base, base, nullptr);
    }
    if (!base || !r) return nullptr;
    return scope.keep(r);
}

bool isInteger(double v) { return std::floor(v) == v; }

}  // namespace

namespace scalar {

Complex complexPower(Complex x, Complex y) {
    if (isZero(x) && isReal(y)) {
        if (y.re < 0) return {INFINITY, 0.0};
        if (y.re == 0) return COMPLEX_ONE;
        if (y.re > 0) return COMPLEX_ZERO;
    }
    Complex z = complexExp(complexProduct(y, complexLog(x)));
    if (isReal(x) && isReal(y)) {
        if (x.re > 0 || isInteger(y.re)) z.im = 0;
        else if (isInteger(y.re - 0.5)) z.re = 0;
    }
    return z;
}

}  // namespace scalar

Value exponential(Value y, Value) {
    switch (numericMonadType(y, T_FLOAT)) {
    case T_FLOAT: return runMonad<double, double, double>(y, [](double a) { return std::exp(a); });
    case T_COMPLEX: return runMonad<Complex, Complex, Complex>(y, complexExp);
    default: return nullptr;
    }
}

Value power(Value x, Value y, Value) {
    if (!x || !y) return nullptr;
    if (y->type == T_INT && y->rank == 0) return integerPower(x, intsOf(y)[0]);
    if (!numericCommonType(x, y, T_COMPLEX)) return nullptr;
    return runComplexDyadDemoted(x, y, complexPower);
}

Value naturalLog(Value y, Value) { return realOrComplex<realLog, complexLog>(y); }

Value logarithm(Value x, Value y, Value self) {
    TempScope scope;
    return scope.keep(divide(naturalLog(y, self), naturalLog(x, self), self));
}

Value squareRoot(Value y, Value) { return realOrComplex<realSqrt, complexSqrt>(y); }

Value root(Value x, Value y, Value self) {
    TempScope scope;
    return scope.keep(power(y, reciprocal(x, self), self));
}

Value piTimes(Value y, Value self) { return multiply(y, constants.pi, self); }

Value imaginary(Value y, Value self) { return multiply(y, constants.imaginaryUnit, self); }

Value complexOf(Value x, Value y, Value self) {
    TempScope scope;
    return scope.keep(plus(x, multiply(constants.imaginaryUnit, y, self), self));
}

Value unitPolar(Value y, Value self) {
    TempScope scope;
    return scope.keep(exponential(multiply(constants.imaginaryUnit, y, self), self));
}

Value polar(Value x, Value y, Value self) {
    TempScope scope;
    return scope.keep(multiply(x, unitPolar(y, self), self));
}
