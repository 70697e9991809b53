// Whole-array loops of the scalar verbs: templates over the element operation, the storage
// types of the two arguments and the type the operation computes in. The short argument is
// walked again for every repetition along the long one, never expanded into a copy; each loop
// body is a plain indexed loop the compiler can vectorise.
#pragma once
#include <cstddef>
#include <type_traits>
#include "arrays/workspace.h"
#include "core/errors.h"
#include "scalar/streamed_stores.h"
#include "scalar/wide_lanes.h"

namespace scalar {

// The element storage of each type code, and back.
template <class S> constexpr uint32_t typeCodeOf = 0;
template <> inline constexpr uint32_t typeCodeOf<uint8_t> = T_BOOL;
template <> inline constexpr uint32_t typeCodeOf<int32_t> = T_INT;
template <> inline constexpr uint32_t typeCodeOf<double> = T_FLOAT;
template <> inline constexpr uint32_t typeCodeOf<Complex> = T_COMPLEX;
template <> inline constexpr uint32_t typeCodeOf<Value> = T_BOX;

// Position of a storage type in the numeric order boolean < integer < floating < complex.
template <class S> constexpr int levelOf = -1;
template <> inline constexpr int levelOf<uint8_t> = 0;
template <> inline constexpr int levelOf<int32_t> = 1;
template <> inline constexpr int levelOf<double> = 2;
template <> inline constexpr int levelOf<Complex> = 3;

// Exact upward conversion of one atom to the type an operation computes in.
template <class C, class S>
inline C widen(S s) {
    if constexpr (std::is_same_v<C, S>) return s;
    else if constexpr (std::is_same_v<C, Complex>) return Complex{double(s), 0.0};
    else return C(s);
}

// How two arguments agree: the short one (smaller or equal rank, the left one on a tie) has a
// shape that ends the long one's shape; its atoms repeat `repeat` times along the long one.
struct Agreement {
    Value longArg;
    int32_t shortCount;
    int32_t repeat;
    bool shortIsLeft;
};

// Fills g, or signals "length error" and returns false.
[[nodiscard]] bool agree(Value x, Value y, Agreement& g);

// The type a scalar verb computes in: the largest of the arguments' types and minType, where an
// empty argument takes no part (both empty: minType, at least boolean). Nothing is converted:
// the loops below widen atoms as they read them. 0 for a null argument, or after "domain error"
// for a non-empty argument that is not numeric.
[[nodiscard]] uint32_t numericCommonType(Value x, Value y, uint32_t minType);
[[nodiscard]] uint32_t numericMonadType(Value y, uint32_t minType);
// A complex argument converted to floating ("domain error" when an imaginary part is not
// negligible); any other argument is returned as it is.
[[nodiscard]] Value realUnlessComplex(Value a);

// Calls f with the data of a typed as its own storage, for arguments whose type is at most S
// in the numeric order (or is S itself). An empty argument is handed over as S: no atom is read.
template <class S, class F>
inline void withData(Value a, F&& f) {
    if (a->count != 0 && a->type != typeCodeOf<S>) {
        switch (a->type) {
        case T_BOOL:
            if constexpr (levelOf<S> > 0) return f(static_cast<const uint8_t*>(bytesOf(a)));
            break;
        case T_INT:
            if constexpr (levelOf<S> > 1) return f(static_cast<const int32_t*>(intsOf(a)));
            break;
        case T_FLOAT:
            if constexpr (levelOf<S> > 2) return f(static_cast<const double*>(floatsOf(a)));
            break;
        default: break;
        }
    }
    f(static_cast<const S*>(dataAs<S>(a)));
}

// Calls an element operation; one that takes a further argument also reports through it (for
// instance a result that left the 32-bit range) by or-ing in a non-zero word. The flag is a
// 32-bit local of the loop, which keeps the loop vectorisable.
using Flag = uint32_t;

template <class Op, class... T>
inline auto callElement(Op& op, Flag& flag, T... atoms) {
    if constexpr (std::is_invocable_v<Op&, T..., Flag&>) return op(atoms..., flag);
    else return op(atoms...);
}

// z[k] = op(x atom, y atom) over the agreed arguments, in the compute type C; returns the
// operation's flag.
template <class C, bool Wide, class R, class A, class B, class Op>
[[gnu::always_inline]] inline bool dyadKernelBody(R* __restrict z, const A* __restrict x, const B* __restrict y,
                                                  const Agreement& g, Op& op) {
    const size_t ns = size_t(g.shortCount), rep = size_t(g.repeat);
    Flag flag = 0;
    if (ns == 0 || rep == 0) return false;
    if (ns == 1) {
        auto fill = [&](R* __restrict out, size_t first, size_t count) {
            Flag f = 0;
            if (g.shortIsLeft) {
                const C a = widen<C>(x[0]);
                for (size_t i = 0; i < count; ++i) out[i] = callElement(op, f, a, widen<C>(y[first + i]));
            } else {
                const C b = widen<C>(y[0]);
                for (size_t i = 0; i < count; ++i) out[i] = callElement(op, f, widen<C>(x[first + i]), b);
            }
            flag |= f;
        };
        if (streamsResult(z, rep)) fillStreamed<Wide>(z, rep, fill);
        else fill(z, 0, rep);
        return flag != 0;
    }
    if (rep == 1) {
        auto fill = [&](R* __restrict out, size_t first, size_t count) {
            Flag f = 0;
            for (size_t i = 0; i < count; ++i)
                out[i] = callElement(op, f, widen<C>(x[first + i]), widen<C>(y[first + i]));
            flag |= f;
        };
        if (streamsResult(z, ns)) fillStreamed<Wide>(z, ns, fill);
        else fill(z, 0, ns);
        return flag != 0;
    }
    for (size_t r = 0; r < rep; ++r) {
        R* __restrict zr = z + r * ns;
        Flag rowFlag = 0;
        if (g.shortIsLeft) {
            const B* __restrict yr = y + r * ns;
            for (size_t j = 0; j < ns; ++j) zr[j] = callElement(op, rowFlag, widen<C>(x[j]), widen<C>(yr[j]));
        } else {
            const A* __restrict xr = x + r * ns;
            for (size_t j = 0; j < ns; ++j) zr[j] = callElement(op, rowFlag, widen<C>(xr[j]), widen<C>(y[j]));
        }
        flag |= rowFlag;
    }
    return flag != 0;
}

// The same loops compiled for four-lane registers: the same operations in the same order (no
// fused multiply-add), so the same results, at up to twice the speed on long arguments.
template <class C, class R, class A, class B, class Op>
[[gnu::target("avx2")]] bool dyadKernelWide(R* __restrict z, const A* __restrict x, const B* __restrict y,
                                            const Agreement& g, Op& op) {
    return dyadKernelBody<C, true>(z, x, y, g, op);
}

template <class C, class R, class A, class B, class Op>
inline bool dyadKernel(R* __restrict z, const A* __restrict x, const B* __restrict y, const Agreement& g,
                       Op& op) {
    return haveWideLanes() ? dyadKernelWide<C>(z, x, y, g, op) : dyadKernelBody<C, false>(z, x, y, g, op);
}

// True when pred(x atom, y atom) holds for some pair; stops at the first.
template <class C, class A, class B, class Pred>
inline bool anyPairKernel(const A* x, const B* y, const Agreement& g, Pred& pred) {
    const size_t ns = size_t(g.shortCount), rep = size_t(g.repeat);
    for (size_t r = 0; r < rep; ++r) {
        const A* xr = g.shortIsLeft ? x : x + r * ns;
        const B* yr = g.shortIsLeft ? y + r * ns : y;
        bool hit = false;
        for (size_t j = 0; j < ns; ++j) hit |= pred(widen<C>(xr[j]), widen<C>(yr[j]));
        if (hit) return true;
    }
    return false;
}

// The dyad of an element operation: arguments of storage at most S, computed in C, results
// of storage R. Null after "length error", an allocation failure or an error the operation
// signalled. flag receives the operation's flag.
// One atom each: the result takes the shape of the argument of greater rank (the right one on a
// tie, as agreement chooses), every shape entry being 1; computed without agreement or loops.
template <class S, class C, class R, class Op>
[[nodiscard]] inline Value atomPairFlagged(Value x, Value y, Op& op, bool& flag) {
    Value longArg = x->rank > y->rank ? x : y;
    Value z = allocOneAtom<typeCodeOf<R>>(longArg->rank, shapeData(longArg));
    if (!z) return nullptr;
    Flag f = 0;
    withData<S>(x, [&](auto xp) {
        withData<S>(y, [&](auto yp) { dataAs<R>(z)[0] = callElement(op, f, widen<C>(xp[0]), widen<C>(yp[0])); });
    });
    flag = f != 0;
    return errorPending() ? nullptr : z;
}

template <class S, class C, class R, class Op>
[[nodiscard]] inline Value runDyadFlagged(Value x, Value y, Op op, bool& flag) {
    flag = false;
    if (x->count == 1 && y->count == 1) return atomPairFlagged<S, C, R>(x, y, op, flag);
    Agreement g;
    if (!agree(x, y, g)) return nullptr;
    Value z = allocArray(typeCodeOf<R>, g.longArg->count, g.longArg->rank, shapeData(g.longArg));
    if (!z) return nullptr;
    R* out = dataAs<R>(z);
    withData<S>(x, [&](auto xp) { withData<S>(y, [&](auto yp) { flag = dyadKernel<C>(out, xp, yp, g, op); }); });
    return errorPending() ? nullptr : z;
}

template <class S, class C, class R, class Op>
[[nodiscard]] inline Value runDyad(Value x, Value y, Op op) {
    bool flag;
    return runDyadFlagged<S, C, R>(x, y, op, flag);
}

// Whether pred holds for some pair of agreed atoms ("length error" leaves ok false).
template <class S, class C, class Pred>
[[nodiscard]] inline bool anyPair(Value x, Value y, Pred pred, bool& ok) {
    Agreement g;
    ok = agree(x, y, g);
    if (!ok) return false;
    bool hit = false;
    withData<S>(x, [&](auto xp) { withData<S>(y, [&](auto yp) { hit = anyPairKernel<C>(xp, yp, g, pred); }); });
    return hit;
}

// z[i] = op(y atom) in the compute type C; returns the operation's flag.
template <class C, class R, class A, class Op>
inline bool monadKernel(R* __restrict z, const A* __restrict y, size_t n, Op& op) {
    Flag flag = 0;
    for (size_t i = 0; i < n; ++i) z[i] = callElement(op, flag, widen<C>(y[i]));
    return flag != 0;
}

template <class S, class C, class R, class Op>
[[nodiscard]] inline Value runMonadFlagged(Value y, Op op, bool& flag) {
    flag = false;
    Value z = y->count == 1 ? allocOneAtom<typeCodeOf<R>>(y->rank, shapeData(y))
                            : allocArray(typeCodeOf<R>, y->count, y->rank, shapeData(y));
    if (!z) return nullptr;
    R* out = dataAs<R>(z);
    if (y->count == 1) {
        // One atom: no loop set-up.
        Flag f = 0;
        withData<S>(y, [&](auto yp) { out[0] = callElement(op, f, widen<C>(yp[0])); });
        flag = f != 0;
    } else {
        withData<S>(y, [&](auto yp) { flag = monadKernel<C>(out, yp, size_t(y->count), op); });
    }
    return errorPending() ? nullptr : z;
}

template <class S, class C, class R, class Op>
[[nodiscard]] inline Value runMonad(Value y, Op op) {
    bool flag;
    return runMonadFlagged<S, C, R>(y, op, flag);
}

// Whether pred holds for the atom of some position (the monadic anyPair).
template <class S, class C, class Pred>
[[nodiscard]] inline bool anyAtom(Value y, Pred pred) {
    bool hit = false;
    withData<S>(y, [&](auto yp) {
        for (int32_t i = 0; i < y->count && !hit; ++i) hit = pred(widen<C>(yp[i]));
    });
    return hit;
}

// Integer results computed in a wider form: op returns the exact result as a double (or as a
// 64-bit integer). The result is integer when every value fits in 32 bits; otherwise the same
// operation fills a floating array. This is demoteToInteger fused into the loop: the loop stores
// each value clamped into range and notes any value that lands on a bound, the only ones that
// may have been clamped; only then is the operation run again to see whether one really was.
constexpr double INT32_LOW = -2147483648.0;
constexpr double INT32_HIGH = 2147483647.0;
constexpr int32_t INT32_LOWEST = -2147483647 - 1;
constexpr int32_t INT32_HIGHEST = 2147483647;

template <class T>
inline bool outsideInt32(T v) {
    return !((v >= T(INT32_LOW)) & (v <= T(INT32_HIGH)));
}

// The value clamped into the 32-bit range (not-a-number gives the lowest integer); select
// forms only, so loops around it vectorise.
template <class T>
inline int32_t clampToInt32(T v, Flag& onBound) {
    T clamped = v >= T(INT32_LOW) ? v : T(INT32_LOW);
    clamped = clamped <= T(INT32_HIGH) ? clamped : T(INT32_HIGH);
    int32_t k = int32_t(clamped);
    onBound |= Flag((k == INT32_LOWEST) | (k == INT32_HIGHEST));
    return k;
}

template <class S, class C, class Op>
[[nodiscard]] inline Value runDyadDemoted(Value x, Value y, Op op) {
    bool onBound = false;
    Value z = runDyadFlagged<S, C, int32_t>(
        x, y, [&op](C a, C b, Flag& flag) { return clampToInt32(op(a, b), flag); }, onBound);
    if (!z || !onBound) return z;
    bool agreed = false;
    if (!anyPair<S, C>(x, y, [&op](C a, C b) { return outsideInt32(op(a, b)); }, agreed)) return z;
    return runDyad<S, C, double>(x, y, [&op](C a, C b) { return double(op(a, b)); });
}

template <class S, class C, class Op>
[[nodiscard]] inline Value runMonadDemoted(Value y, Op op) {
    bool onBound = false;
    Value z = runMonadFlagged<S, C, int32_t>(
        y, [&op](C a, Flag& flag) { return clampToInt32(op(a), flag); }, onBound);
    if (!z || !onBound) return z;
    if (!anyAtom<S, C>(y, [&op](C a) { return outsideInt32(op(a)); })) return z;
    return runMonad<S, C, double>(y, [&op](C a) { return double(op(a)); });
}

}  // namespace scalar
