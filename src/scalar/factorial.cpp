// The verb ! : factorial through the gamma function, and the binomial coefficient.
// Integral factorials are plain products; the binomial of two integers multiplies at most the
// smaller of x and y - x factors and stops once the product is infinite.
#include <cmath>
#include <utility>
#include "functions/primitive_entries.h"
#include "scalar/atomic_loops.h"
#include "core/errors.h"

using namespace scalar;

namespace {

constexpr double kFactorialLimit = 170;
// Beyond this many reduction steps the gamma form of the binomial switches to log-gamma, so
// that huge arguments cost no more than small ones.
constexpr double kMaxGammaReductions = 10000;

// Coefficients of t^0 first of the rational approximation P(t) / Q(t) of gamma(2 + t).
constexpr double kP[] = {-42353.68950974409,  -20886.861789269886, -8762.710297852149, -2008.527401307279,
                         -439.3304440600257,  -50.10869375297095,  -6.744950724592528};
constexpr double kQ[] = {-42353.68950974409, -2980.3853309256647, 9940.30741508277,  -1528.6072737795218,
                         -499.02852662143897, 189.498234157028,   -23.08155152458012, 1.0};

template <size_t N>
double polynomial(const double (&c)[N], double t) {
    double r = 0;
    for (size_t i = N; i-- > 0;) r = r * t + c[i];
    return r;
}

bool integral(double v) { return std::floor(v) == v; }

bool even(double f) { return std::floor(f / 2) * 2 == f; }

// gamma(x + 1).
double factorialOf(double x) {
    double f = std::floor(x);
    bool whole = x == f;
    if (std::fabs(x) > kFactorialLimit || (whole && x < 0)) return even(f) && x < 0 ? -INFINITY : INFINITY;
    double r = 1;
    if (x >= 0) {
        for (; x > 1; x -= 1) r *= x;
    } else {
        while (x < 0) {
            x += 1;
            r /= x;
        }
    }
    if (whole) return r;
    double t = x - 1;
    return r * polynomial(kP, t) / polynomial(kQ, t);
}

// The product over i < k of (n - i) / (k - i), k the smaller of x and n - x.
double binomialProduct(double x, double n) {
    double k = std::fmin(x, n - x);
    double r = 1;
    // Every factor is at least 2 (k is at most n / 2), so a finite product passes infinity within
    // about a thousand steps; an infinite argument makes it NaN at once.
    for (double i = 0; i < k && std::isfinite(r); i += 1) r *= (n - i) / (k - i);
    return r;
}

// log gamma(a) - log gamma(a - x) for large a and a - x, from Stirling's series, without the
// cancellation of subtracting two huge logarithms.
double logGammaDifference(double a, double x) {
    double b = a - x;
    auto series = [](double z) { return 1 / (12 * z) - 1 / (360 * z * z * z) + 1 / (1260 * std::pow(z, 5)); };
    return (a - 0.5) * std::log1p(x / b) + x * std::log(b) - x + series(a) - series(b);
}

// gamma(y + 1) / (gamma(x + 1) gamma(y - x + 1)) through logarithms of gamma, for arguments too
// large for the reduction loop.
double logGammaBinomial(double x, double y) {
    double d = y - x;
    if (std::fabs(d) < std::fabs(x)) std::swap(x, d);  // the gamma form is symmetric in x and y - x
    int signX;
    double lx = lgamma_r(x + 1, &signX);
    if (d + 1 > kMaxGammaReductions && y + 1 > kMaxGammaReductions)
        return signX * std::exp(logGammaDifference(y + 1, x) - lx);
    int signY, signD;
    double ly = lgamma_r(y + 1, &signY), ld = lgamma_r(d + 1, &signD);
    return signY * signX * signD * std::exp(ly - lx - ld);
}

// r x y! / x! / (y - x)! after reducing y towards the overflow limit. The reduction leaves y
// just above 170 when y is not integral, and never reduces y - x, so those factorials can
// overflow and give infinity over infinity; a result that is not finite is therefore taken
// from log-gamma instead, which is infinite only when the binomial itself overflows.
double gammaBinomial(double x, double y) {
    double steps = std::trunc(y - kFactorialLimit);
    if (steps > kMaxGammaReductions) return logGammaBinomial(x, y);
    double x0 = x, y0 = y, r = 1;
    for (double i = 0; i < steps; i += 1) {
        r *= y / x;
        x -= 1;
        y -= 1;
    }
    double result = r * factorialOf(y) / factorialOf(x) / factorialOf(y - x);
    return std::isfinite(result) ? result : logGammaBinomial(x0, y0);
}

double integralBinomial(double x, double y) {
    double d = y - x;
    if (x >= 0 && y >= 0 && d >= 0) return binomialProduct(x, y);
    if (x >= 0 && y < 0) return (even(x) ? 1 : -1) * binomialProduct(x, x - y - 1);
    if (x < 0 && y < 0 && d >= 0) return (even(d) ? 1 : -1) * binomialProduct(d, -1 - x);
    return 0;
}

double binomialOf(double x, double y) {
    bool wholeX = integral(x), wholeY = integral(y);
    if (wholeX && wholeY) return integralBinomial(x, y);
    if (wholeY) {
        if (y < 0) {
            signalError(E_DOMAIN);
            return 0;
        }
        return gammaBinomial(x, y);
    }
    if (wholeX) return x == 0 ? 1 : gammaBinomial(x, y);
    double d = y - x;
    if (d < 0 && integral(d)) return 0;
    return gammaBinomial(x, y);
}

}  // namespace

Value factorial(Value y, Value) {
    switch (numericMonadType(y, T_FLOAT)) {
    case T_FLOAT: return runMonad<double, double, double>(y, factorialOf);
    case T_COMPLEX: return fail(E_NONCE);
    default: return nullptr;
    }
}

Value binomial(Value x, Value y, Value) {
    switch (numericCommonType(x, y, T_FLOAT)) {
    case T_FLOAT: return runDyad<double, double, double>(x, y, binomialOf);
    case T_COMPLEX: return fail(E_NONCE);
    default: return nullptr;
    }
}
