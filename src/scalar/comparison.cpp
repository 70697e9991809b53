// The order and comparison verbs: < <: > >: = ~: and the dyads of <. >. +: *:, the monads
// floor and ceiling, and match (-:).
// Fast paths: booleans compare as bytes; integers compare exactly; the tolerance is read once
// per verb; match compares in place and stops at the first difference.
#include <cmath>
#include <cstring>
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "functions/primitive_entries.h"
#include "scalar/atomic.h"
#include "scalar/atomic_loops.h"
#include "scalar/complex_ops.h"
#include "scalar/order_ops.h"
#include "scalar/real_atoms.h"
#include "core/state.h"

using namespace scalar;

namespace {

// The comparisons < and <: and their negations > and >: (which are -. of <: and <).
enum class Order { Less, LessEqual, Greater, GreaterEqual };

template <Order K>
bool orderBytes(uint8_t a, uint8_t b) {
    if constexpr (K == Order::Less) return !a && b;
    else if constexpr (K == Order::LessEqual) return !a || b;
    else if constexpr (K == Order::Greater) return a && !b;
    else return a || !b;
}

template <Order K>
bool orderFloats(double a, double b, double tolerance) {
    if constexpr (K == Order::Less) return a < b && !tolerantEqualWith(a, b, tolerance);
    else if constexpr (K == Order::LessEqual) return a <= b || tolerantEqualWith(a, b, tolerance);
    else if constexpr (K == Order::Greater) return !(a <= b || tolerantEqualWith(a, b, tolerance));
    else return !(a < b && !tolerantEqualWith(a, b, tolerance));
}

template <Order K>
bool orderIntegers(int32_t a, int32_t b) {
    if constexpr (K == Order::Less) return a < b;
    else if constexpr (K == Order::LessEqual) return a <= b;
    else if constexpr (K == Order::Greater) return a > b;
    else return a >= b;
}

template <Order K>
Value realOrder(Value x, Value y, uint32_t type) {
    double tolerance = session.comparisonTolerance;
    switch (type) {
    case T_BOOL:
        return runDyad<uint8_t, uint8_t, uint8_t>(x, y, [](uint8_t a, uint8_t b) { return uint8_t(orderBytes<K>(a, b)); });
    case T_INT:
        return runDyad<int32_t, int32_t, uint8_t>(
            x, y, [](int32_t a, int32_t b) { return uint8_t(orderIntegers<K>(a, b)); });
    case T_FLOAT:
        return runDyad<double, double, uint8_t>(
            x, y, [tolerance](double a, double b) { return uint8_t(orderFloats<K>(a, b, tolerance)); });
    default: return nullptr;
    }
}

// A verb on real numbers applied to complex arguments: both are converted to floating first.
template <class RealVerb>
Value onReals(Value x, Value y, uint32_t type, RealVerb verb) {
    if (type != T_COMPLEX) return verb(x, y, type);
    TempScope scope;
    Value rx = realUnlessComplex(x), ry = realUnlessComplex(y);
    if (!rx || !ry) return nullptr;
    return scope.keep(verb(rx, ry, numericCommonType(rx, ry, T_BOOL)));
}

// The general path of a verb on reals, out of the line of the verb's direct cases.
template <class RealVerb>
[[gnu::noinline]] Value onRealsInGeneral(Value x, Value y, RealVerb verb) {
    return onReals(x, y, numericCommonType(x, y, T_BOOL), verb);
}

template <Order K>
Value order(Value x, Value y) {
    // Two rank-0 real atoms: booleans compare as integers do.
    if (x && y) switch (realAtomsType(x, y)) {
        case T_BOOL: case T_INT: return booleanAtomResult(orderIntegers<K>(integerAtom(x), integerAtom(y)));
        case T_FLOAT:
            return booleanAtomResult(orderFloats<K>(floatingAtom(x), floatingAtom(y), session.comparisonTolerance));
        default: break;
        }
    return onRealsInGeneral(x, y, realOrder<K>);
}

Value realLesser(Value x, Value y, uint32_t type) {
    switch (type) {
    case T_BOOL:
        return runDyad<uint8_t, uint8_t, uint8_t>(x, y, [](uint8_t a, uint8_t b) { return uint8_t(a & b); });
    case T_INT:
        return runDyad<int32_t, int32_t, int32_t>(x, y, [](int32_t a, int32_t b) { return a < b ? a : b; });
    case T_FLOAT: return runDyad<double, double, double>(x, y, floatLesser);
    default: return nullptr;
    }
}

// x >. y is -((-x) <. (-y)): booleans give integers, and an integer argument holding -2^31
// (whose negation is floating) gives a floating result.
Value realGreater(Value x, Value y, uint32_t type) {
    switch (type) {
    case T_BOOL:
        return runDyad<uint8_t, int32_t, int32_t>(x, y, [](int32_t a, int32_t b) { return a | b; });
    case T_INT:
        if (holdsMinimumInteger(x) || holdsMinimumInteger(y))
            return runDyad<int32_t, double, double>(x, y, floatGreater);
        return runDyad<int32_t, int32_t, int32_t>(x, y, [](int32_t a, int32_t b) { return a > b ? a : b; });
    case T_FLOAT: return runDyad<double, double, double>(x, y, floatGreater);
    default: return nullptr;
    }
}

// The tolerant equality of two atoms of one storage type (the common type of the pair).
struct AtomEquality {
    double tolerance;
    bool operator()(uint8_t a, uint8_t b) const { return a == b; }
    bool operator()(int32_t a, int32_t b) const { return a == b; }
    bool operator()(double a, double b) const { return tolerantEqualWith(a, b, tolerance); }
    bool operator()(Complex a, Complex b) const { return complexEqualWith(a, b, tolerance); }
    bool operator()(Value a, Value b) const { return matchValues(a, b); }
};

// Calls run(T{}) with T the storage type of the wider of the types of x and y, for the types
// that equality compares atom by atom; any other type gives otherwise().
template <class Run, class Otherwise>
auto byComparedType(Value x, Value y, Run run, Otherwise otherwise) {
    switch (x->type > y->type ? x->type : y->type) {
    case T_BOOL: case T_CHAR: return run(uint8_t{});
    case T_INT: return run(int32_t{});
    case T_FLOAT: return run(double{});
    case T_COMPLEX: return run(Complex{});
    case T_BOX: return run(Value{});
    default: return otherwise();
    }
}

// x = y (or x ~: y) atom by atom, after agreement; types that cannot be compared give 0s.
template <bool Negate>
[[gnu::noinline]] Value equalityInGeneral(Value x, Value y) {
    AtomEquality eq{session.comparisonTolerance};
    auto run = [&](auto atom) {
        using C = decltype(atom);
        return runDyad<C, C, uint8_t>(x, y, [&eq](C a, C b) { return uint8_t(eq(a, b) != Negate); });
    };
    // Empty arguments, or types that never match: every atom is 0 (1 for ~:).
    auto constant = [&]() -> Value {
        Agreement g;
        if (!agree(x, y, g)) return nullptr;
        Value z = allocArray(T_BOOL, g.longArg->count, g.longArg->rank, shapeData(g.longArg));
        if (z) std::memset(bytesOf(z), Negate ? 1 : 0, size_t(z->count));
        return z;
    };
    bool bothNumeric = isNumeric(x) && isNumeric(y);
    if (x->count != 0 && y->count != 0 && (x->type == y->type || bothNumeric))
        return byComparedType(x, y, run, constant);
    return constant();
}

template <bool Negate>
Value equality(Value x, Value y) {
    if (!x || !y) return nullptr;
    switch (realAtomsType(x, y)) {
    case T_BOOL: case T_INT: return booleanAtomResult((integerAtom(x) == integerAtom(y)) != Negate);
    case T_FLOAT:
        return booleanAtomResult(
            tolerantEqualWith(floatingAtom(x), floatingAtom(y), session.comparisonTolerance) != Negate);
    default: return equalityInGeneral<Negate>(x, y);
    }
}

// Arguments of the dyads of +: and *:, which must be boolean-valued.
Value booleanArgument(Value a) {
    if (a->type == T_BOOL || a->count == 0) return a;
    return convertOrDomain(T_BOOL, a);
}

template <class Op>
Value booleanDyad(Value x, Value y, Op op) {
    if (!x || !y) return nullptr;
    TempScope scope;
    Value bx = booleanArgument(x), by = booleanArgument(y);
    if (!bx || !by) return nullptr;
    return scope.keep(runDyad<uint8_t, uint8_t, uint8_t>(bx, by, op));
}

// Whether two arrays of one shape are equal atom by atom (tolerantly for floating and complex).
bool sameAtoms(Value x, Value y) {
    AtomEquality eq{session.comparisonTolerance};
    Agreement g{y, x->count, 1, true};
    bool differs = false;
    auto run = [&](auto atom) {
        using C = decltype(atom);
        auto unequal = [&eq](C a, C b) { return !eq(a, b); };
        withData<C>(x, [&](auto xp) { withData<C>(y, [&](auto yp) { differs = anyPairKernel<C>(xp, yp, g, unequal); }); });
        return !differs;
    };
    return byComparedType(x, y, run, [] { return false; });
}

}  // namespace

bool matchValues(Value x, Value y) {
    for (;;) {
        if (x == y) return true;
        if (x->count != y->count || x->rank != y->rank) return false;
        for (int32_t i = 0; i < x->rank; ++i)
            if (shapeData(x)[i] != shapeData(y)[i]) return false;
        if (x->count == 0) return true;
        if (x->type != y->type && !(isNumeric(x) && isNumeric(y))) return false;
        if (x->type != T_BOX) return sameAtoms(x, y);
        // Boxes are compared item by item up to the first difference (the same block matches at
        // once), so contents shared along many paths are not compared once per path.
        for (int32_t i = 0; i + 1 < x->count; ++i)
            if (!matchValues(boxesOf(x)[i], boxesOf(y)[i])) return false;
        x = boxesOf(x)[x->count - 1];
        y = boxesOf(y)[y->count - 1];
    }
}

Value match(Value x, Value y, Value) {
    if (!x || !y) return nullptr;
    return scalarBool(matchValues(x, y));
}

Value lessThan(Value x, Value y, Value) { return order<Order::Less>(x, y); }
Value lessEqual(Value x, Value y, Value) { return order<Order::LessEqual>(x, y); }
Value greaterThan(Value x, Value y, Value) { return order<Order::Greater>(x, y); }
Value greaterEqual(Value x, Value y, Value) { return order<Order::GreaterEqual>(x, y); }
Value equal(Value x, Value y, Value) { return equality<false>(x, y); }
Value notEqual(Value x, Value y, Value) { return equality<true>(x, y); }

Value lesserOf(Value x, Value y, Value) {
    if (x && y) switch (realAtomsType(x, y)) {
        case T_BOOL: return atomResult<T_BOOL>(uint8_t(integerAtom(x) & integerAtom(y)));
        case T_INT: {
            int32_t a = integerAtom(x), b = integerAtom(y);
            return atomResult<T_INT>(a < b ? a : b);
        }
        case T_FLOAT: return atomResult<T_FLOAT>(floatLesser(floatingAtom(x), floatingAtom(y)));
        default: break;
        }
    return onRealsInGeneral(x, y, realLesser);
}

Value greaterOf(Value x, Value y, Value) {
    if (x && y) switch (realAtomsType(x, y)) {
        case T_BOOL: return atomResult<T_INT>(integerAtom(x) | integerAtom(y));
        case T_INT: {
            int32_t a = integerAtom(x), b = integerAtom(y);
            // -2^31 makes the result floating: the general path computes it.
            if (a == INT32_MIN_VALUE || b == INT32_MIN_VALUE) break;
            return atomResult<T_INT>(a > b ? a : b);
        }
        case T_FLOAT: return atomResult<T_FLOAT>(floatGreater(floatingAtom(x), floatingAtom(y)));
        default: break;
        }
    return onRealsInGeneral(x, y, realGreater);
}

Value notOr(Value x, Value y, Value) {
    return booleanDyad(x, y, [](uint8_t a, uint8_t b) { return uint8_t(!(a | b)); });
}
Value notAnd(Value x, Value y, Value) {
    return booleanDyad(x, y, [](uint8_t a, uint8_t b) { return uint8_t(!(a & b)); });
}

// Floor: booleans and integers are their own floor; floating values take the tolerant floor
// and become integers when all fit; complex values take the complex floor.
Value floorVerb(Value y, Value) {
    double tolerance = session.comparisonTolerance;
    switch (numericMonadType(y, T_BOOL)) {
    case T_BOOL: case T_INT: return copyArray(y);
    case T_FLOAT:
        return runMonadDemoted<double, double>(y, [tolerance](double a) { return tolerantFloorWith(a, tolerance); });
    case T_COMPLEX:
        return runMonad<Complex, Complex, Complex>(y, [tolerance](Complex a) { return complexFloor(a, tolerance); });
    default: return nullptr;
    }
}

// Ceiling is - <. - y: booleans give integers; an integer argument holding -2^31 gives a
// floating result; a floating result stays floating unless every value lies in ±(2^31 - 1)
// (the negation of a floor of -2^31 is not an integer).
Value ceilingVerb(Value y, Value) {
    double tolerance = session.comparisonTolerance;
    switch (numericMonadType(y, T_BOOL)) {
    case T_BOOL: return runMonad<uint8_t, int32_t, int32_t>(y, [](int32_t a) { return a; });
    case T_INT:
        if (holdsMinimumInteger(y)) return runMonad<int32_t, double, double>(y, [](double a) { return a; });
        return copyArray(y);
    case T_FLOAT: {
        auto ceiling = [tolerance](double a) { return 0.0 - tolerantFloorWith(0.0 - a, tolerance); };
        bool onBound = false;
        Value z = runMonadFlagged<double, double, int32_t>(
            y, [&ceiling](double a, Flag& flag) { return clampToInt32(ceiling(a), flag); }, onBound);
        if (!z || !onBound) return z;
        auto outside = [&ceiling](double a) {
            double c = ceiling(a);
            return !((c >= -INT32_HIGH) & (c <= INT32_HIGH));
        };
        if (!anyAtom<double, double>(y, outside)) return z;
        return runMonad<double, double, double>(y, ceiling);
    }
    case T_COMPLEX:
        return runMonad<Complex, Complex, Complex>(y, [tolerance](Complex a) { return complexCeiling(a, tolerance); });
    default: return nullptr;
    }
}
