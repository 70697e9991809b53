// Numeric conversion. Downward conversions test every element before any is converted, and an
// empty array converts to any type.
#include "arrays/convert.h"
#include <cmath>
#include <initializer_list>
#include "core/errors.h"
#include "core/state.h"

namespace {

bool floatsToBool(const double* v, int32_t n, uint8_t* out) {
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
    for (int32_t i = 0; i < n; ++i)
        if (!(v[i] >= -2 && v[i] <= 2)) return false;
    for (int32_t i = 0; i < n; ++i) {
        // Zero needs no fuzz: the tolerance is relative, so with a fuzz below 1 no other number is
        // fuzzily equal to 0.
        if (v[i] == 0) out[i] = 0;
        else if (fuzzyEqual(v[i], 1)) out[i] = 1;
        else return false;
    }
    return true;
}

bool floatsToInt(const double* v, int32_t n, int32_t* out) {
    double fuzz = session.conversionFuzz;
    // The bounds are widened by the fuzz so that a value a hair outside the 32-bit range can still
    // round to its end.
    double lo = -2147483648.0 * (1 + fuzz), hi = 2147483647.0 * (1 + fuzz);
    for (int32_t i = 0; i < n; ++i)
        if (!(v[i] >= lo && v[i] <= hi)) return false;
    for (int32_t i = 0; i < n; ++i) {
        double f = std::floor(v[i]);
        double chosen;
        // Tries the integer below, then the one above. With a fuzz of 1e-10, 2.99999999999 misses
        // 2 but matches 3, while 2.5 matches neither and fails the whole array.
        if (fuzzyEqual(v[i], f)) chosen = f;
        else if (fuzzyEqual(v[i], f + 1)) chosen = f + 1;
        else return false;
        // The widened bounds can let through a value whose nearest integer lies outside 32 bits,
        // and casting that would be undefined.
        if (chosen > 2147483647.0 || chosen < -2147483648.0) return false;
        out[i] = int32_t(chosen);
    }
    return true;
}

bool complexToFloat(const Complex* v, int32_t n, double* out) {
    for (int32_t i = 0; i < n; ++i)
        if (!negligibleImaginary(v[i].re, v[i].im)) return false;
    for (int32_t i = 0; i < n; ++i) out[i] = v[i].re;
    return true;
}

}  // namespace

// The tolerance scales with the larger magnitude, and a fuzz of 0 demands exact equality. NaN, or
// two equal infinities, compare false because their difference is NaN.
bool fuzzyEqual(double a, double b) {
    return std::fabs(a - b) <= session.conversionFuzz * std::fmax(std::fabs(a), std::fabs(b));
}

// Measured against the real part, so with re = 0 only im = 0 passes.
bool negligibleImaginary(double re, double im) {
    return std::fabs(im) <= session.conversionFuzz * std::fabs(re);
}

// On false, result is null, whether the block could not be had or an element did not fit. Matching
// types give a copy, never x itself.
bool convertTo(uint32_t t, Value x, Value& result) {
    result = nullptr;
    uint32_t from = x->type;
    if (t == from) {
        result = copyArray(x);
        return result != nullptr;
    }
    Value z = allocArray(t, x->count, x->rank, shapeData(x));
    if (!z) return false;
    int32_t n = x->count;
    if (n == 0) {
        result = z;
        return true;
    }
    bool ok = true;
    // Multiplying by 128 moves the source code clear of the numeric target codes, so each pair has
    // its own label: T_BOOL to T_INT is 1 * 128 + 4 = 132.
    switch (from * 128 + t) {
    case T_BOOL * 128 + T_INT:
        for (int32_t i = 0; i < n; ++i) intsOf(z)[i] = bytesOf(x)[i];
        break;
    case T_BOOL * 128 + T_FLOAT:
        for (int32_t i = 0; i < n; ++i) floatsOf(z)[i] = bytesOf(x)[i];
        break;
    case T_INT * 128 + T_FLOAT:
        for (int32_t i = 0; i < n; ++i) floatsOf(z)[i] = intsOf(x)[i];
        break;
    case T_BOOL * 128 + T_COMPLEX:
        for (int32_t i = 0; i < n; ++i) complexesOf(z)[i] = {double(bytesOf(x)[i]), 0};
        break;
    case T_INT * 128 + T_COMPLEX:
        for (int32_t i = 0; i < n; ++i) complexesOf(z)[i] = {double(intsOf(x)[i]), 0};
        break;
    case T_FLOAT * 128 + T_COMPLEX:
        for (int32_t i = 0; i < n; ++i) complexesOf(z)[i] = {floatsOf(x)[i], 0};
        break;
    case T_INT * 128 + T_BOOL:
        for (int32_t i = 0; i < n && ok; ++i) {
            int32_t v = intsOf(x)[i];
            ok = v == 0 || v == 1;
            // Stored even when v does not fit; that does no harm, as z is handed out only while ok
            // holds.
            bytesOf(z)[i] = uint8_t(v);
        }
        break;
    case T_FLOAT * 128 + T_BOOL:
        ok = floatsToBool(floatsOf(x), n, bytesOf(z));
        break;
    case T_FLOAT * 128 + T_INT:
        ok = floatsToInt(floatsOf(x), n, intsOf(z));
        break;
    case T_COMPLEX * 128 + T_FLOAT:
        ok = complexToFloat(complexesOf(x), n, floatsOf(z));
        break;
    case T_COMPLEX * 128 + T_BOOL:
    case T_COMPLEX * 128 + T_INT: {
        // Goes through a float array so that the imaginary test and the float rules for rounding
        // and range apply unchanged.
        Value reals = allocArray(T_FLOAT, n, x->rank, shapeData(x));
        if (!reals) return false;
        ok = complexToFloat(complexesOf(x), n, floatsOf(reals)) &&
             (t == T_BOOL ? floatsToBool(floatsOf(reals), n, bytesOf(z))
                          : floatsToInt(floatsOf(reals), n, intsOf(z)));
        break;
    }
    // Character, boxed and function elements have no numeric conversion; only their empty arrays
    // succeed, above.
    default:
        ok = false;
    }
    if (ok) result = z;
    return ok;
}

Value convertOrDomain(uint32_t t, Value x) {
    if (!x) return nullptr;
    Value z;
    if (convertTo(t, x, z)) return z;
    return fail(E_DOMAIN);
}

// The result may be x itself, so a caller must not assume a fresh block.
Value convertIfPossible(uint32_t t, Value x) {
    if (!x) return nullptr;
    Value z;
    return convertTo(t, x, z) ? z : x;
}

Value demoteExact(Value x) {
    if (!x) return nullptr;
    double saved = session.conversionFuzz;
    // The comparisons read the fuzz from the session, so it is set to 0 for the loop and must be
    // put back on every way out; hence the break below rather than a return.
    session.conversionFuzz = 0;
    Value z = x;
    // Narrowest type first: 1.0 0.0 becomes boolean, 1.0 2.0 integer, and 2.5 stays float. An
    // empty array becomes boolean, and a value that fits none of the three comes back as x.
    for (uint32_t t : {T_BOOL, T_INT, T_FLOAT}) {
        Value c;
        if (convertTo(t, x, c)) {
            z = c;
            break;
        }
    }
    session.conversionFuzz = saved;
    return z;
}
