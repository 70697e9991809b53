// The verbs + - * % and the monads built on them (conjugate, negate, signum, reciprocal,
// increment, decrement, double, square, halve, not).
// Fast paths: boolean + - * on bytes; integer + - * in 32 bits with an overflow flag, falling
// back to a floating result only when a value leaves the 32-bit range;
// monads that are dyads with a constant reuse the constant scalar for every atom.
#include <cmath>
#include "arrays/constructors.h"
#include "functions/primitive_entries.h"
#include "scalar/atomic.h"
#include "scalar/atomic_loops.h"
#include "scalar/complex_ops.h"
#include "scalar/real_atoms.h"
#include "core/state.h"

using namespace scalar;

namespace {

// Integer sums and differences in 32 bits; the flag records a wrapped result, and then the
// whole result is computed again as floating.
template <bool Subtract>
Value integerSumOrDifference(Value x, Value y) {
    bool outside = false;
    Value z = runDyadFlagged<int32_t, int32_t, int32_t>(
        x, y,
        [](int32_t a, int32_t b, Flag& wrappedAny) {
            uint32_t r = Subtract ? uint32_t(a) - uint32_t(b) : uint32_t(a) + uint32_t(b);
            uint32_t wrapped = Subtract ? (uint32_t(a) ^ uint32_t(b)) & (uint32_t(a) ^ r)
                                        : (uint32_t(a) ^ r) & (uint32_t(b) ^ r);
            wrappedAny |= wrapped >> 31;
            return int32_t(r);
        },
        outside);
    if (!z || !outside) return z;
    return runDyad<int32_t, double, double>(x, y, [](double a, double b) { return Subtract ? a - b : a + b; });
}

// Integer products in 32 bits: the high word of the signed 64-bit product comes from the
// unsigned one (a form the vectoriser handles); the flag records a product that does not fit,
// and then the whole result is computed again as floating.
Value integerProduct(Value x, Value y) {
    bool outside = false;
    Value z = runDyadFlagged<int32_t, int32_t, int32_t>(
        x, y,
        [](int32_t a, int32_t b, Flag& outsideAny) {
            uint32_t ua = uint32_t(a), ub = uint32_t(b);
            uint64_t p = uint64_t(ua) * ub;
            uint32_t low = uint32_t(p), high = uint32_t(p >> 32);
            high -= (a < 0 ? ub : 0u) + (b < 0 ? ua : 0u);
            outsideAny |= high ^ uint32_t(int32_t(low) >> 31);
            return int32_t(low);
        },
        outside);
    if (!z || !outside) return z;
    return runDyad<int32_t, double, double>(x, y, [](double a, double b) { return a * b; });
}

double floatQuotient(double a, double b) {
    if (b != 0) return a / b;
    return a != 0 ? a * INFINITY : 0.0;
}

// x + y, x - y, x * y and x % y of two rank-0 real atoms, computed as the general path computes
// them: true with the result (null after an error) in z, or false with nothing done when the
// general path takes the pair (other arguments, or an integer result beyond 32 bits).
template <bool Subtract>
bool realAtomSumOrDifference(Value x, Value y, Value& z) {
    switch (realAtomsType(x, y)) {
    case T_BOOL: case T_INT: {
        int32_t r;
        bool outside = Subtract ? __builtin_sub_overflow(integerAtom(x), integerAtom(y), &r)
                                : __builtin_add_overflow(integerAtom(x), integerAtom(y), &r);
        if (outside) return false;
        z = atomResult<T_INT>(r);
        return true;
    }
    case T_FLOAT: {
        double a = floatingAtom(x), b = floatingAtom(y);
        z = atomResult<T_FLOAT>(Subtract ? a - b : a + b);
        return true;
    }
    default: return false;
    }
}

bool realAtomProduct(Value x, Value y, Value& z) {
    switch (realAtomsType(x, y)) {
    case T_BOOL: z = atomResult<T_BOOL>(uint8_t(integerAtom(x) & integerAtom(y))); return true;
    case T_INT: {
        int32_t r;
        if (__builtin_mul_overflow(integerAtom(x), integerAtom(y), &r)) return false;
        z = atomResult<T_INT>(r);
        return true;
    }
    case T_FLOAT: {
        double a = floatingAtom(x), b = floatingAtom(y);
        z = atomResult<T_FLOAT>(a == 0 || b == 0 ? 0.0 : a * b);
        return true;
    }
    default: return false;
    }
}

// Booleans divide as booleans unless the pair is 1 % 0.
bool realAtomQuotient(Value x, Value y, Value& z) {
    switch (realAtomsType(x, y)) {
    case T_BOOL: {
        int32_t a = integerAtom(x), b = integerAtom(y);
        z = a > b ? atomResult<T_FLOAT>(floatQuotient(a, b)) : atomResult<T_BOOL>(uint8_t(a & b));
        return true;
    }
    case T_INT: case T_FLOAT: z = atomResult<T_FLOAT>(floatQuotient(floatingAtom(x), floatingAtom(y))); return true;
    default: return false;
    }
}

// The general paths of the dyads, out of the line of their direct cases.
[[gnu::noinline]] Value plusInGeneral(Value x, Value y) {
    switch (numericCommonType(x, y, T_BOOL)) {
    case T_BOOL:
        return runDyad<uint8_t, int32_t, int32_t>(x, y, [](int32_t a, int32_t b) { return a + b; });
    case T_INT: return integerSumOrDifference<false>(x, y);
    case T_FLOAT: return runDyad<double, double, double>(x, y, [](double a, double b) { return a + b; });
    case T_COMPLEX: return runDyad<Complex, Complex, Complex>(x, y, complexSum);
    default: return nullptr;
    }
}

[[gnu::noinline]] Value minusInGeneral(Value x, Value y) {
    switch (numericCommonType(x, y, T_BOOL)) {
    case T_BOOL:
        return runDyad<uint8_t, int32_t, int32_t>(x, y, [](int32_t a, int32_t b) { return a - b; });
    case T_INT: return integerSumOrDifference<true>(x, y);
    case T_FLOAT: return runDyad<double, double, double>(x, y, [](double a, double b) { return a - b; });
    case T_COMPLEX: return runDyad<Complex, Complex, Complex>(x, y, complexDifference);
    default: return nullptr;
    }
}

[[gnu::noinline]] Value multiplyInGeneral(Value x, Value y) {
    switch (numericCommonType(x, y, T_BOOL)) {
    case T_BOOL:
        return runDyad<uint8_t, uint8_t, uint8_t>(x, y, [](uint8_t a, uint8_t b) { return uint8_t(a & b); });
    case T_INT: return integerProduct(x, y);
    case T_FLOAT:
        return runDyad<double, double, double>(
            x, y, [](double a, double b) { return a == 0 || b == 0 ? 0.0 : a * b; });
    case T_COMPLEX: return runDyad<Complex, Complex, Complex>(x, y, complexProduct);
    default: return nullptr;
    }
}

// Booleans divide as booleans unless some 1 meets a 0; then the division is an integer one.
[[gnu::noinline]] Value divideInGeneral(Value x, Value y) {
    switch (numericCommonType(x, y, T_BOOL)) {
    case T_BOOL: {
        bool agreed = false;
        bool byZero = anyPair<uint8_t, uint8_t>(x, y, [](uint8_t a, uint8_t b) { return a > b; }, agreed);
        if (!agreed) return nullptr;
        if (!byZero)
            return runDyad<uint8_t, uint8_t, uint8_t>(x, y, [](uint8_t a, uint8_t b) { return uint8_t(a & b); });
        return runDyad<uint8_t, double, double>(x, y, floatQuotient);
    }
    case T_INT: return runDyad<int32_t, double, double>(x, y, floatQuotient);
    case T_FLOAT: return runDyad<double, double, double>(x, y, floatQuotient);
    case T_COMPLEX: return runDyad<Complex, Complex, Complex>(x, y, complexQuotient);
    default: return nullptr;
    }
}

}  // namespace

Value plus(Value x, Value y, Value) {
    Value z;
    if (x && y && realAtomSumOrDifference<false>(x, y, z)) return z;
    return plusInGeneral(x, y);
}

Value minus(Value x, Value y, Value) {
    Value z;
    if (x && y && realAtomSumOrDifference<true>(x, y, z)) return z;
    return minusInGeneral(x, y);
}

Value multiply(Value x, Value y, Value) {
    Value z;
    if (x && y && realAtomProduct(x, y, z)) return z;
    return multiplyInGeneral(x, y);
}

Value divide(Value x, Value y, Value) {
    Value z;
    if (x && y && realAtomQuotient(x, y, z)) return z;
    return divideInGeneral(x, y);
}

Value conjugate(Value y, Value) {
    switch (numericMonadType(y, T_BOOL)) {
    case T_BOOL: case T_INT: case T_FLOAT: return copyArray(y);
    case T_COMPLEX: return runMonad<Complex, Complex, Complex>(y, conjugateOf);
    default: return nullptr;
    }
}

Value negate(Value y, Value self) { return minus(constants.zero, y, self); }

Value signum(Value y, Value) {
    double tolerance = session.comparisonTolerance;
    switch (numericMonadType(y, T_BOOL)) {
    case T_BOOL: return copyArray(y);
    case T_INT:
        return runMonad<int32_t, int32_t, int32_t>(y, [](int32_t a) { return int32_t(a > 0) - int32_t(a < 0); });
    case T_FLOAT:
        return runMonad<double, double, int32_t>(y, [tolerance](double a) {
            return std::fabs(a) <= tolerance ? 0 : int32_t(a > 0) - int32_t(a < 0);
        });
    case T_COMPLEX:
        return runMonad<Complex, Complex, Complex>(y, [tolerance](Complex a) {
            return complexMagnitude(a) <= tolerance ? COMPLEX_ZERO : complexDirection(a);
        });
    default: return nullptr;
    }
}

Value reciprocal(Value y, Value self) { return divide(constants.one, y, self); }
Value increment(Value y, Value self) { return plus(constants.one, y, self); }
Value decrement(Value y, Value self) { return minus(y, constants.one, self); }
Value doubleVerb(Value y, Value self) { return plus(y, y, self); }
Value square(Value y, Value self) { return multiply(y, y, self); }
Value halve(Value y, Value self) { return divide(y, constants.two, self); }

Value notVerb(Value y, Value self) {
    if (!y) return nullptr;
    if (y->type == T_BOOL) return equal(constants.zero, y, self);
    return minus(constants.one, y, self);
}
