// Base value (#.) and representation (#:). The base value is the inner product of the
// suffix-product weights with y; the representation peels digits off with residue and divide,
// so floating arguments use the tolerant residue.
#include <cmath>
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "scalar/atomic.h"
#include "session/errors.h"
#include "session/state.h"
#include "structural/structural.h"

namespace {

// A one-item list of y's atom when y is a scalar.
Value asList(Value y) {
    if (y->rank != 0) return y;
    Value z = allocList(y->type, 1);
    if (z) copyElements(y->type, 1, dataOf(z), dataOf(y));
    return z;
}

// The weights of x: w[i] is the product of x[i+1 ...], formed from the right with `*`.
Value suffixWeights(Value x) {
    int32_t n = x->count;
    Value acc = constants.one;
    Value boxes = allocList(T_BOX, n);
    if (!boxes) return nullptr;
    for (int32_t i = n - 1; i >= 0; --i) {
        boxesOf(boxes)[i] = acc;
        Value xi = allocScalar(x->type);
        if (!xi) return nullptr;
        copyElements(x->type, 1, dataOf(xi), dataOf(x) + size_t(i) * storedElementSize(x->type));
        acc = multiply(xi, acc, nullptr);
        if (!acc) return nullptr;
    }
    return openValue(boxes, nullptr);
}

}  // namespace

Value baseValue(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, 1, 1, baseValue);
    if (x->rank != 0 && y->rank != 0 && x->count != y->count) return fail(E_LENGTH);
    TempScope scope;
    int32_t n = y->rank == 0 ? 1 : y->count;
    if (x->rank == 0) {
        Value shape = scalarInt(n);
        x = shape ? reshapeAtoms(shape, x) : nullptr;
        if (!x) return nullptr;
    }
    if (x->count == 0) return scope.keep(scalarBool(false));
    if (x->count && !isNumeric(x)) return fail(E_DOMAIN);
    Value weights = suffixWeights(x);
    if (!weights) return nullptr;
    return scope.keep(sumItems(multiply(weights, y, nullptr)));
}

Value baseTwo(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, 1, baseTwo);
    return baseValue(constants.two, y, self);
}

Value representation(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, 1, 0, representation);
    TempScope scope;
    Value radices = asList(x);
    if (!radices) return nullptr;
    if (radices->count && !isNumeric(radices)) return fail(E_DOMAIN);
    if (!isNumeric(y) && y->count) return fail(E_DOMAIN);
    int32_t n = radices->count;
    Value digits = allocList(T_BOX, n);
    if (!digits) return nullptr;
    Value rest = y;
    for (int32_t i = n - 1; i >= 0; --i) {
        Value d = allocScalar(radices->type);
        if (!d) return nullptr;
        copyElements(radices->type, 1, dataOf(d), dataOf(radices) + size_t(i) * storedElementSize(radices->type));
        Value digit = residue(d, rest, nullptr);
        rest = divide(minus(rest, digit, nullptr), d, nullptr);
        if (!rest) return nullptr;
        boxesOf(digits)[i] = digit;
    }
    Value z = n == 0 ? allocList(T_BOOL, 0) : openValue(digits, nullptr);
    if (!z) return nullptr;
    bool integral = (x->type & (T_BOOL | T_INT)) && (y->type & (T_BOOL | T_INT));
    if (integral && z->type != T_INT) z = convertOrDomain(T_INT, z);
    return scope.keep(z);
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
