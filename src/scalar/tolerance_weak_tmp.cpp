// Temporary weak stand-ins for the tolerant comparisons and the match rule, so the searching
// verbs link and run before the scalar verbs are merged; the real definitions replace them.
#include <cmath>
#include <cstring>
#include "scalar/atomic.h"
#include "session/state.h"

namespace {

// Decides whether two arrays match, with numbers equal within the session's relative tolerance.
// The match settles identity, shape and type first, then compares atom by atom, recursing for
// boxed contents. Numeric atoms are widened to double or complex, so arrays of different numeric
// types can match.
double atomAsDouble(Value a, int32_t i) {
    switch (a->type) {
    case T_BOOL: return bytesOf(a)[i];
    case T_INT: return intsOf(a)[i];
    case T_FLOAT: return floatsOf(a)[i];
    default: return complexesOf(a)[i].re;
    }
}

Complex atomAsComplex(Value a, int32_t i) {
    if (a->type == T_COMPLEX) return complexesOf(a)[i];
    return {atomAsDouble(a, i), 0.0};
}

bool atomsEqual(Value x, Value y, int32_t i) {
    // Testing x's type alone is enough here, because matchValues has already turned away a box or
    // character array paired with another type.
    if (x->type == T_BOX) return matchValues(boxesOf(x)[i], boxesOf(y)[i]);
    if (x->type == T_CHAR) return bytesOf(x)[i] == bytesOf(y)[i];
    if (x->type == T_COMPLEX || y->type == T_COMPLEX)
        return complexTolerantEqual(atomAsComplex(x, i), atomAsComplex(y, i));
    return tolerantEqual(atomAsDouble(x, i), atomAsDouble(y, i));
}

}  // namespace

__attribute__((weak)) bool tolerantEqual(double a, double b) {
    if (a == b) return true;
    if ((a > 0) != (b > 0)) return false;
    double m = std::fmax(std::fabs(a), std::fabs(b));
    // With a nonzero tolerance, an infinite m would make the bound below infinite and accept a
    // finite partner; equal infinities have already returned true.
    if (m == session.infinity || std::isinf(m)) return false;
    // With a tolerance of 0.01, 100 and 99.5 are equal, since 0.5 <= 1.
    return std::fabs(a - b) <= session.comparisonTolerance * m;
}

__attribute__((weak)) bool complexTolerantEqual(Complex x, Complex y) {
    if (x.re == y.re && x.im == y.im) return true;
    if ((x.re == 0 && x.im == 0) || (y.re == 0 && y.im == 0)) return false;
    if (session.comparisonTolerance == 0) return false;
    if ((x.re < 0) != (y.re < 0) && (x.im < 0) != (y.im < 0)) return false;
    double m = std::fmax(std::hypot(x.re, x.im), std::hypot(y.re, y.im));
    return std::hypot(x.re - y.re, x.im - y.im) <= session.comparisonTolerance * m;
}

__attribute__((weak)) bool matchValues(Value x, Value y) {
    if (x == y) return true;
    if (x->count != y->count || x->rank != y->rank) return false;
    if (std::memcmp(shapeData(x), shapeData(y), 4 * size_t(x->rank)) != 0) return false;
    // Must precede the type test: empty arrays of the same shape match whatever their types.
    if (x->count == 0) return true;
    if (x->type != y->type && !((x->type & NUMERIC_MASK) && (y->type & NUMERIC_MASK))) return false;
    for (int32_t i = 0; i < x->count; ++i)
        if (!atomsEqual(x, y, i)) return false;
    return true;
}
