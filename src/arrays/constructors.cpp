/*
 * Makes small values out of fresh workspace blocks and vets arguments before use. Each builder
 * that allocates writes its elements only once it holds a block, and otherwise hands null to its
 * caller. The argument checks likewise pass a null straight on, so calls can be nested and the
 * first failure reaches the outermost one. Conversions to integer go through convertOrDomain,
 * which makes the domain error.
 */
#include "arrays/constructors.h"
#include <cmath>
#include "arrays/convert.h"
#include "functions/function_body.h"
#include "core/errors.h"
#include "core/state.h"

Value scalarInt(int32_t n) {
    Value z = allocSingle<T_INT, 0>();
    if (z) intsOf(z)[0] = n;
    return z;
}

Value scalarOf(uint32_t type, int32_t v) {
    Value z = allocScalar(type);
    if (!z) return nullptr;
    // A box element is a native pointer, so v is widened to pointer width and fills the whole
    // slot.
    if (type == T_BOX) boxesOf(z)[0] = reinterpret_cast<Value>(intptr_t(v));
    else intsOf(z)[0] = v;
    return z;
}

Value scalarChar(uint8_t c) {
    Value z = allocSingle<T_CHAR, 0>();
    if (z) bytesOf(z)[0] = c;
    return z;
}

Value scalarFloat(double d) {
    Value z = allocSingle<T_FLOAT, 0>();
    if (z) floatsOf(z)[0] = d;
    return z;
}

// Hands out one of two shared constants, so the result must not be written to.
Value scalarBool(bool b) {
    if (errorPending()) return nullptr;
    return b ? constants.one : constants.zero;
}

Value scalarComplex(double re, double im) {
    Value z = allocSingle<T_COMPLEX, 0>();
    if (z) complexesOf(z)[0] = {re, im};
    return z;
}

// Null contents give null, so a failed inner constructor is not wrapped in a box.
Value scalarBox(Value contents) {
    if (!contents) return nullptr;
    Value z = allocScalar(T_BOX);
    if (z) boxesOf(z)[0] = contents;
    return z;
}

Value nameFromId(uint8_t id) {
    Value z = allocArrayNoShape(T_NAME, 1, 0);
    if (z) bytesOf(z)[0] = id;
    return z;
}

Value charList(int32_t n, const char* bytes) {
    Value z = allocList(T_CHAR, n);
    if (z && n > 0) std::memcpy(charsOf(z), bytes, size_t(n));
    return z;
}

Value charListFromC(const char* text) { return charList(int32_t(std::strlen(text)), text); }

Value intPair(int32_t a, int32_t b) {
    Value z = allocList(T_INT, 2);
    if (!z) return nullptr;
    intsOf(z)[0] = a;
    intsOf(z)[1] = b;
    return z;
}

// For example n = 4, start = 10, step = -3 gives 10 7 4 1; n = 0 gives an empty list.
Value intProgression(int32_t n, int32_t start, int32_t step) {
    Value z = allocList(T_INT, n);
    if (!z) return nullptr;
    int32_t* out = intsOf(z);
    for (int32_t i = 0; i < n; ++i) out[i] = start + i * step;
    return z;
}

// A scalar counts as one item and gives the one-element list 0; shape 3 4 gives 0 1 2.
Value itemIndices(Value y) { return intProgression(itemCount(y), 0, 1); }

Value fillAtom(Value y) {
    switch (y->type) {
    case T_BOOL: case T_INT: case T_FLOAT: case T_COMPLEX: {
        Value z = allocScalar(y->type);
        if (z) std::memset(dataOf(z), 0, size_t(storedElementSize(y->type)));
        return z;
    }
    case T_CHAR: return scalarChar(' ');
    case T_BOX: return scalarBox(constants.emptyList);
    default: {
        Value z = allocScalar(y->type);
        if (z) std::memset(dataOf(z), 0, size_t(storedElementSize(y->type)));
        return z;
    }
    }
}

Value allocLike(Value y) { return allocArray(y->type, y->count, y->rank, shapeData(y)); }

Value allocShaped(uint32_t type, Value y) { return allocArray(type, y->count, y->rank, shapeData(y)); }

bool scalarIntArg(Value y, int32_t& out) {
    if (!y) return false;
    if (y->count != 0 && !isNumeric(y)) {
        signalError(E_DOMAIN);
        return false;
    }
    // Conversion precedes the rank test, so the list 1.5 2.5 is a domain error while the list 1 2
    // is a rank error.
    Value z = convertOrDomain(T_INT, y);
    if (!z) return false;
    if (z->rank != 0) {
        signalError(E_RANK);
        return false;
    }
    out = intsOf(z)[0];
    return true;
}

Value asIntegersInGeneral(Value y) {
    if (!y) return nullptr;
    // An empty array of any type passes, since convertTo turns it into an empty integer array.
    if (y->count != 0 && !isNumeric(y)) return fail(E_DOMAIN);
    if (y->type == T_INT) return y;
    return convertOrDomain(T_INT, y);
}

Value requireNoun(Value x) {
    if (!x) return nullptr;
    return isNoun(x) ? x : fail(E_SYNTAX);
}

Value requireText(Value y) {
    if (!y) return nullptr;
    // Empty values of other types are let through, so a caller may rely on T_CHAR or T_NAME only
    // when the count is not zero.
    if (y->count != 0 && y->type != T_CHAR && y->type != T_NAME) return fail(E_DOMAIN);
    if (y->rank > 1) return fail(E_RANK);
    return y;
}

int32_t atomsPerItem(Value y) {
    if (y->rank == 0) return y->count;
    if (shapeData(y)[0] != 0) return y->count / shapeData(y)[0];
    // With a zero first axis the count says nothing about an item: shape 0 5 still has 5 atoms per
    // item, taken from the remaining lengths.
    return productOf(y->rank - 1, shapeData(y) + 1);
}

// A product beyond 32 bits is reported as the largest count, which no allocation accepts: a
// shape with more atoms than a count can hold is refused ("limit error"), never wrapped round
// into a count that disagrees with the shape.
int32_t productOf(int32_t r, const int32_t* lengths) {
    // Zeros are sought first, because 100000 100000 0 would otherwise hit the cap before its zero
    // is reached.
    for (int32_t i = 0; i < r; ++i)
        if (lengths[i] == 0) return 0;
    int64_t p = 1;
    for (int32_t i = 0; i < r; ++i) {
        // p is at most INT32_MAX before each step, so the 64-bit product cannot overflow; with r =
        // 0 it stays 1, a scalar's count.
        p *= lengths[i];
        if (p > INT32_MAX) return INT32_MAX;
    }
    return int32_t(p);
}

// Null is false but an empty array is true. Elements are read as single bytes, so b must be
// boolean.
bool allTrue(Value b) {
    if (!b) return false;
    const uint8_t* bytes = bytesOf(b);
    for (int32_t i = 0; i < b->count; ++i)
        if (!bytes[i]) return false;
    return true;
}

bool isNamedReference(Value f) {
    if (!f || !isFunction(f)) return false;
    FunctionBody* body = bodyOf(f);
    return body->id == '~' && body->f && body->f->type == T_CHAR;
}
