// Base value (#.) and representation (#:). The base value is the inner product of the
// suffix-product weights with y, computed in host memory with the types and arithmetic that *
// and +/ give (so long arguments never make an oversized intermediate value); the
// representation peels digits off with residue and divide, so floating arguments use the
// tolerant residue.
#include <algorithm>
#include <cmath>
#include "arrays/constructors.h"
#include "arrays/scratch.h"
#include "arrays/convert.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "scalar/atomic.h"
#include "scalar/complex_ops.h"
#include "core/errors.h"
#include "core/state.h"
#include "structural/structural.h"

namespace {

// A list of numbers of one numeric type as * and +/ hold them: real types use the real parts.
struct Numbers {
    uint32_t type = T_BOOL;
    ScratchArray<Complex> values;
};

Complex atomAt(Value v, int32_t i) {
    switch (v->type) {
    case T_BOOL: return {double(bytesOf(v)[i]), 0.0};
    case T_INT: return {double(intsOf(v)[i]), 0.0};
    case T_FLOAT: return {floatsOf(v)[i], 0.0};
    default: return complexesOf(v)[i];
    }
}

bool fitsInteger(double v) { return v >= -2147483648.0 && v <= 2147483647.0; }

// One product a * b in the common type t of its factors, as the dyad * forms it; an integer
// product that leaves the 32-bit range makes the type floating.
Complex productIn(uint32_t& t, Complex a, Complex b) {
    switch (t) {
    case T_BOOL: return {a.re != 0 && b.re != 0 ? 1.0 : 0.0, 0.0};
    case T_INT: {
        double p = a.re * b.re;
        if (fitsInteger(p)) return {p + 0.0, 0.0};
        t = T_FLOAT;
        return {p, 0.0};
    }
    case T_FLOAT: return {a.re == 0 || b.re == 0 ? 0.0 : a.re * b.re, 0.0};
    default: return scalar::complexProduct(a, b);
    }
}

// The n weights of x (a scalar x standing for n copies of itself): the last is the boolean 1
// and w[i] = x[i+1] * w[i+1], each product typed as * types it; the list takes the highest
// type among them. False after "ws full".
[[nodiscard]] bool weightsOf(Value x, int32_t n, Numbers& w) {
    if (!w.values.allocate(size_t(n))) return false;
    Complex acc{1.0, 0.0};
    uint32_t accType = T_BOOL;
    w.values[size_t(n - 1)] = acc;
    for (int32_t i = n - 2; i >= 0; --i) {
        accType = std::max(x->type, accType);
        acc = productIn(accType, atomAt(x, x->rank ? i + 1 : 0), acc);
        w.values[size_t(i)] = acc;
        w.type = std::max(w.type, accType);
    }
    return true;
}

// weights * y over the whole list: one floating result as soon as an integer product leaves
// the 32-bit range (then with the plain floating products, as * computes them again).
[[nodiscard]] bool productsOf(const Numbers& w, Value y, Numbers& p) {
    uint32_t t = p.type = std::max(w.type, y->type);
    if (!p.values.allocate(w.values.size())) return false;
    bool outside = false;
    for (size_t i = 0; i < w.values.size(); ++i) {
        uint32_t each = t;
        p.values[i] = productIn(each, w.values[i], atomAt(y, y->rank ? int32_t(i) : 0));
        outside = outside || each != t;
    }
    if (outside) {
        p.type = T_FLOAT;
        for (size_t i = 0; i < w.values.size(); ++i) p.values[i].re = w.values[i].re * atomAt(y, y->rank ? int32_t(i) : 0).re;
    }
    return true;
}

// +/ of the products: integers exactly (integer when the sum fits), floating and complex
// values summed from the last to the first; one product is the sum itself.
[[nodiscard]] Value sumOf(const Numbers& p) {
    size_t m = p.values.size();
    uint32_t t = p.type;
    Complex sum = p.values[m - 1];
    if (m > 1 && (t == T_BOOL || t == T_INT)) {
        int64_t exact = 0;
        for (const Complex& v : p.values) exact += int64_t(v.re);
        t = fitsInteger(double(exact)) ? T_INT : T_FLOAT;
        sum = {double(exact), 0.0};
    } else {
        for (size_t i = m - 1; i-- > 0;)
            sum = t == T_COMPLEX ? scalar::complexSum(p.values[i], sum) : Complex{p.values[i].re + sum.re, 0.0};
    }
    switch (t) {
    case T_BOOL: return scalarBool(sum.re != 0);
    case T_INT: return scalarInt(int32_t(sum.re));
    case T_FLOAT: return scalarFloat(sum.re);
    default: return scalarComplex(sum.re, sum.im);
    }
}

// A one-item list of y's atom when y is a scalar.
Value asList(Value y) {
    if (!y || y->rank != 0) return y;
    Value z = allocList(y->type, 1);
    if (z) copyElements(y->type, 1, dataOf(z), dataOf(y));
    return z;
}

}  // namespace

Value baseValue(Value x, Value y, Value self) {
    if (!x || !y) return nullptr;
    APPLY_DYAD_AT_RANK(x, y, self, 1, 1, baseValue);
    if (x->rank != 0 && y->rank != 0 && x->count != y->count) return fail(E_LENGTH);
    // A scalar x is used as if reshaped to the length of y.
    int32_t n = x->rank ? x->count : y->rank ? y->count : 1;
    if (n == 0) return scalarBool(false);
    if (!isNumeric(x) || !isNumeric(y)) return fail(E_DOMAIN);
    TempScope scope;
    Numbers w, p;
    if (!weightsOf(x, n, w) || !productsOf(w, y, p)) return scope.keep(nullptr);
    return scope.keep(sumOf(p));
}

Value descendingBaseValue(int64_t n, int64_t first, const ScratchArray<int32_t>& digits) {
    if (n == 0) return scalarBool(false);
    // The weight m places from the end is m!, formed by * from the right: integer while it
    // fits, then floating, and infinite from 171 on (where it stays).
    constexpr int64_t kFiniteWeights = 172;
    int64_t known = std::min(n, kFiniteWeights);
    Complex weights[kFiniteWeights];
    uint32_t weightType = T_BOOL, accType = T_BOOL;
    Complex acc{1.0, 0.0};
    weights[0] = acc;
    for (int64_t m = 1; m < known; ++m) {
        accType = std::max<uint32_t>(T_INT, accType);
        acc = productIn(accType, {double(m), 0.0}, acc);
        weights[size_t(m)] = acc;
        weightType = std::max(weightType, accType);
    }
    auto weightAt = [&](int64_t m) { return m < known ? weights[size_t(m)] : Complex{session.infinity, 0.0}; };
    // Products with the integer digits; every digit not given is 0, whose product is 0.
    uint32_t t = std::max<uint32_t>(weightType, T_INT);
    Numbers p;
    p.type = t;
    // No digits sum as one zero product.
    if (!p.values.allocate(std::max<size_t>(digits.size(), 1), Complex{0.0, 0.0})) return nullptr;
    bool outside = false;
    for (size_t k = 0; k < digits.size(); ++k) {
        uint32_t each = t;
        p.values[k] = productIn(each, {double(digits[k]), 0.0}, weightAt(n - 1 - first - int64_t(k)));
        outside = outside || each != t;
    }
    if (outside) {
        p.type = T_FLOAT;
        for (size_t k = 0; k < digits.size(); ++k) p.values[k].re = digits[k] * weightAt(n - 1 - first - int64_t(k)).re;
    }
    // The zero products leave the sum as it is (an exact integer sum, or a floating sum from the
    // right that adds +0 to non-negative products), so only the given products are summed.
    return sumOf(p);
}

Value baseTwo(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, 1, baseTwo);
    return baseValue(constants.two, y, self);
}

Value representation(Value x, Value y, Value self) {
    if (!x || !y) return nullptr;
    APPLY_DYAD_AT_RANK(x, y, self, 1, 0, representation);
    TempScope scope;
    Value radices = asList(x);
    if (!radices) return scope.keep(nullptr);
    if (radices->count && !isNumeric(radices)) return scope.keep(fail(E_DOMAIN));
    if (!isNumeric(y) && y->count) return scope.keep(fail(E_DOMAIN));
    // Integer arguments give integer digits; each digit is made integer as it is found, so the
    // digits never form a floating list larger than the integer result.
    bool integral = (x->type & (T_BOOL | T_INT)) && (y->type & (T_BOOL | T_INT));
    int32_t n = radices->count;
    Value digits = allocList(T_BOX, n);
    if (!digits) return scope.keep(nullptr);
    Value rest = y;
    for (int32_t i = n - 1; i >= 0; --i) {
        Value d = allocScalar(radices->type);
        if (!d) return scope.keep(nullptr);
        copyElements(radices->type, 1, dataOf(d), dataOf(radices) + size_t(i) * storedElementSize(radices->type));
        Value digit = residue(d, rest, nullptr);
        rest = divide(minus(rest, digit, nullptr), d, nullptr);
        if (rest && integral && digit->type != T_INT) digit = convertOrDomain(T_INT, digit);
        if (!rest || !digit) return scope.keep(nullptr);
        boxesOf(digits)[i] = digit;
    }
    return scope.keep(n == 0 ? allocList(integral ? T_INT : T_BOOL, 0) : openValue(digits, nullptr));
}

Value binaryRepresentation(Value y, Value self) {
    TempScope scope;
    if (y->count == 0) {
        Value z = allocArray(T_BOOL, 0, y->rank + 1, nullptr);
        if (!z) return nullptr;
        std::memcpy(shapeData(z), shapeData(y), 4 * size_t(y->rank));
        shapeData(z)[y->rank] = 0;
        return scope.keep(z);
    }
    if (!isNumeric(y)) return fail(E_DOMAIN);
    double largest = 0;
    for (int32_t i = 0; i < y->count; ++i) {
        double m;
        switch (y->type) {
        case T_BOOL: m = bytesOf(y)[i]; break;
        case T_INT: m = std::fabs(double(intsOf(y)[i])); break;
        case T_FLOAT: m = std::fabs(floatsOf(y)[i]); break;
        default: m = std::hypot(complexesOf(y)[i].re, complexesOf(y)[i].im); break;
        }
        if (m > largest) largest = m;
    }
    double bits = 1 + tolerantFloor(std::log(std::fmax(1, largest)) / std::log(2.0));
    if (!(bits >= 1)) bits = 1;
    if (bits > 16000) return fail(E_LIMIT);
    Value shape = scalarInt(int32_t(bits));
    Value radices = shape ? reshapeAtoms(shape, constants.two) : nullptr;
    if (!radices) return nullptr;
    return scope.keep(representation(radices, y, self));
}
