// Power u^:n and u^:v: a verb applied a given number of times, or while a verb asks for it.
// The noun powers are served in ascending order from one run of iterates (the inverse for the
// negative ones), and a run stops early at a fixed point, so u^:_ iterates to convergence.
#include <algorithm>
#include <cstdlib>
#include "arrays/constructors.h"
#include "arrays/scratch.h"
#include "functions/inverse.h"
#include "functions/operators.h"
#include "functions/primitive_entries.h"
#include "scalar/atomic.h"
#include "core/errors.h"
#include "core/state.h"
#include "structural/structural.h"

namespace {

constexpr int32_t kPowerLimit = 2147483647;

FunctionBody& body(Value self) { return *bodyOf(self); }

// An interrupt ends an iteration that would otherwise run on.
[[nodiscard]] bool interrupted() {
    if (session.quitRequestCount == 0) return false;
    signalError(E_BREAK);
    return true;
}

// One step of an iteration: u applied to the current value (with x on the left for the dyad).
using Step = Value (*)(Value x, Value current, Value u);
Value monadStep(Value, Value current, Value u) { return bodyOf(u)->monad(current, u); }
Value dyadStep(Value x, Value current, Value u) { return bodyOf(u)->dyad(x, current, u); }

// The inverse of u, taken after fixing the names inside u.
[[nodiscard]] Value inverseOfFixed(Value u) { return inverseOf(fixFunction(u)); }

// Positions of the powers to be served by one run of iterates, in the order the run reaches
// them: the non-negative powers ascending, or the negative ones from _1 downwards. False
// after "ws full".
[[nodiscard]] bool runOrder(Value powers, bool negative, ScratchArray<int32_t>& order) {
    const int32_t* p = intsOf(powers);
    int32_t n = 0;
    for (int32_t i = 0; i < powers->count; ++i) n += (p[i] < 0) == negative;
    if (!order.reserve(size_t(n))) return false;
    for (int32_t i = 0; i < powers->count; ++i)
        if ((p[i] < 0) == negative) (void)order.push(i);
    std::stable_sort(order.begin(), order.end(), [p](int32_t a, int32_t b) {
        return std::llabs(int64_t(p[a])) < std::llabs(int64_t(p[b]));
    });
    return true;
}

// The iterates stored for the powers, each holding a reference of its own so that the steps
// of a run release their temporaries without walking what is already stored; the references
// are given back when the result has been assembled (or the run has failed).
class StoredIterates {
public:
    StoredIterates() = default;
    ~StoredIterates() {
        for (Value v : slots_) release(v);
    }
    // A slot for each of n powers, all empty; false after "ws full".
    [[nodiscard]] bool allocate(int32_t n) { return slots_.allocate(size_t(n), nullptr); }
    StoredIterates(const StoredIterates&) = delete;
    StoredIterates& operator=(const StoredIterates&) = delete;
    void store(int32_t slot, Value v) { slots_[size_t(slot)] = retain(v); }
    const Value* data() const { return slots_.data(); }
private:
    ScratchArray<Value> slots_;
};

// The iteration has reached a fixed point when the new value matches the old one. A value that
// holds an indeterminate never matches itself, so identical bits count as a fixed point too:
// iterating further would only repeat it, and u^:_ would otherwise never end.
bool reachedFixedPoint(Value next, Value previous) {
    if (matchValues(next, previous)) return true;
    if (next->type != previous->type || next->rank != previous->rank || next->count != previous->count) return false;
    if (std::memcmp(shapeData(next), shapeData(previous), 4 * size_t(next->rank)) != 0) return false;
    if (next->type & ~(T_BOOL | T_CHAR | T_INT | T_FLOAT | T_COMPLEX)) return false;
    return std::memcmp(dataOf(next), dataOf(previous), size_t(next->count) * storedElementSize(next->type)) == 0;
}

// Iterates u from y, storing the iterate for each power in order. A repeated value is a fixed
// point and serves every power still waiting. Each step releases its temporaries, keeping the
// current value.
[[nodiscard]] bool runIterates(Value x, Value y, Value u, Step step, Value powers, const ScratchArray<int32_t>& order,
                               StoredIterates& stored) {
    const int32_t* p = intsOf(powers);
    int32_t mark = tempMark();
    size_t next = 0;
    Value current = copyArray(y);
    if (!current) return false;
    for (int64_t count = 0; next < order.size(); ++count) {
        if (count > 0) {
            if (interrupted()) return false;
            Value previous = current;
            if (!(current = step(x, previous, u))) return false;
            if (reachedFixedPoint(current, previous)) {
                while (next < order.size()) stored.store(order[next++], current);
                break;
            }
        }
        while (next < order.size() && std::llabs(int64_t(p[order[next]])) == count)
            stored.store(order[next++], current);
        if (!(current = keepResult(current, mark))) return false;
    }
    return true;
}

// The iterates for every power of h, arranged in the shape of the powers.
Value iterates(Value x, Value y, Value self, Step step) {
    TempScope scope;
    Value u = body(self).f, powers = body(self).h;
    StoredIterates stored;
    ScratchArray<int32_t> ascending, descending;
    if (!stored.allocate(powers->count) || !runOrder(powers, false, ascending) || !runOrder(powers, true, descending))
        return scope.keep(nullptr);
    if (!ascending.empty() && !runIterates(x, y, u, step, powers, ascending, stored)) return scope.keep(nullptr);
    if (!descending.empty()) {
        FixedForApplication fixed(u);
        Value inverse = inverseOf(fixed.value());
        if (!inverse || !runIterates(x, y, inverse, step, powers, descending, stored)) return scope.keep(nullptr);
    }
    return scope.keep(assembleCells(powers->rank, shapeData(powers), stored.data(), powers->count));
}

Value powerMonad(Value y, Value self) { return iterates(nullptr, y, self, monadStep); }

Value powerDyad(Value x, Value y, Value self) {
    Value powers = body(self).h;
    for (int32_t i = 0; i < powers->count; ++i)
        if (intsOf(powers)[i] < 0) return fail(E_DOMAIN);
    return iterates(x, y, self, dyadStep);
}

// u^:_1 for a named u: the inverse of what the name holds at each application.
Value namedInverseMonad(Value y, Value self) {
    TempScope scope;
    FixedForApplication fixed(body(self).f);
    return scope.keep(applyMonad(y, inverseOf(fixed.value())));
}

// u^:_1 is the inverse itself, used monadically: a copy whose dyad is a domain error.
Value monadOnly(Value inverse) {
    Value z = inverse ? copyArray(inverse) : nullptr;
    if (z) bodyOf(z)->dyad = valenceErrorDyad;
    return z;
}

// u^:n for a verb u and a noun n.
Value powerOfNoun(Value u, Value n) {
    TempScope scope;
    Value powers = integerArgument(kPowerLimit, n);
    if (!powers) return scope.keep(nullptr);
    if (powers->rank == 0 && intsOf(powers)[0] == -1) {
        if (isNamedReference(u))
            return scope.keep(makeFunction(pid::POWER, T_VERB, namedInverseMonad, nullptr, u, n, nullptr, 127, 127, 127));
        return scope.keep(monadOnly(inverseOfFixed(u)));
    }
    return scope.keep(makeFunction(pid::POWER, T_VERB, powerMonad, powerDyad, u, n, powers, 127, 127, 127));
}

bool isBooleanOne(Value n) { return n->type == T_BOOL && n->rank == 0 && bytesOf(n)[0] == 1; }

// u^:v: apply u (or u^:(v y)) while v asks for it and the value still changes.
Value conditionalMonad(Value y, Value self) {
    TempScope scope;
    Value u = body(self).f, v = body(self).g;
    Value current = copyArray(y);
    while (current) {
        if (interrupted()) return scope.keep(nullptr);
        Value n = bodyOf(v)->monad(current, v);
        if (!n) return scope.keep(nullptr);
        Value next = applyMonad(current, isBooleanOne(n) ? u : powerOfNoun(u, n));
        if (!next) return scope.keep(nullptr);
        if (reachedFixedPoint(next, current)) return scope.keep(next);
        current = keepResult(next, scope.mark());
    }
    return scope.keep(nullptr);
}

Value conditionalDyad(Value x, Value y, Value self);

[[nodiscard]] Value conditionalPower(Value u, Value v) {
    if (!u || !v) return nullptr;
    return makeFunction(pid::POWER, T_VERB, conditionalMonad, conditionalDyad, u, v, nullptr, 127, 127, 127);
}

// x u^:v y is (x&u)^:(x&v) y.
Value conditionalDyad(Value x, Value y, Value self) {
    TempScope scope;
    Value u = body(self).f, v = body(self).g;
    Value bound = conditionalPower(compose(x, u), compose(x, v));
    return scope.keep(bound ? conditionalMonad(y, bound) : nullptr);
}

}  // namespace

Value powerConj(Value u, Value v, Value) {
    if (!u || !v) return nullptr;
    if (!isVerb(u)) return fail(E_DOMAIN);
    if (isVerb(v)) return conditionalPower(u, v);
    if (!isNoun(v)) return fail(E_DOMAIN);
    return powerOfNoun(u, v);
}
