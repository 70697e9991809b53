// Gerunds: tie u`v builds a boxed list of atomic representations; evoke m`:n turns one back into
// verbs applied side by side (0), inserted between items (3) or formed into a train (6); agenda
// m@.v applies the verb that v selects. The functions of a gerund are converted once, when the
// derived verb is made, and kept in h in the gerund's shape.
#include <algorithm>
#include "arrays/scratch.h"
#include "arrays/constructors.h"
#include "functions/gerund.h"
#include "functions/identity.h"
#include "functions/operators.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "functions/trains.h"
#include "host/representations.h"
#include "core/errors.h"
#include "structural/structural.h"

namespace {

FunctionBody& body(Value self) { return *bodyOf(self); }

// The values that the boxes of m represent, in a boxed array of m's shape; whether they must
// be verbs is for the user of the gerund to decide.
Value gerundFunctions(Value m) {
    TempScope scope;
    Value z = allocArray(T_BOX, m->count, m->rank, shapeData(m));
    if (!z) return scope.keep(nullptr);
    for (int32_t i = 0; i < m->count; ++i) {
        Value fn = atomicToValue(boxesOf(m)[i]);
        if (!fn) return scope.keep(nullptr);
        boxesOf(z)[i] = fn;
    }
    return scope.keep(z);
}

// The checks every gerund operand meets: a noun, not empty, boxed.
[[nodiscard]] bool isUsableGerund(Value m) {
    if (!isNoun(m)) return signalError(E_DOMAIN), false;
    if (m->count == 0) return signalError(E_LENGTH), false;
    if (m->type != T_BOX) return signalError(E_DOMAIN), false;
    return true;
}

// The train of a list of verbs, grouped from the right: forks of three, a hook at the left
// when two remain.
Value trainOf(Value functions) {
    const Value* f = boxesOf(functions);
    for (int32_t i = 0; i < functions->count; ++i)
        if (!isVerb(f[i])) return fail(E_DOMAIN);
    int32_t left = functions->count - 1;
    Value train = f[left];
    for (; train && left >= 2; left -= 2) train = makeFork(f[left - 2], f[left - 1], train);
    if (train && left == 1) train = makeHook(f[0], train);
    return train;
}

// ---- Tie ----

// A verb becomes its boxed atomic representation; a noun (a gerund already) stays as it is.
Value gerundPart(Value w) {
    if (isNoun(w)) return w;
    if (!isVerb(w)) return fail(E_DOMAIN);
    Value rep = atomicRep(w);
    return rep ? scalarBox(rep) : nullptr;
}

// ---- Evoke ----

// m`:0: every verb applied to the arguments, the results laminated in m's shape.
Value evokeAll(Value x, Value y, Value self) {
    TempScope scope;
    Value functions = body(self).h;
    ScratchArray<Value> results;
    if (!results.allocate(size_t(functions->count))) return scope.keep(nullptr);
    for (int32_t i = 0; i < functions->count; ++i) {
        Value fn = boxesOf(functions)[i];
        results[size_t(i)] = x ? bodyOf(fn)->dyad(x, y, fn) : bodyOf(fn)->monad(y, fn);
        if (!results[size_t(i)]) return scope.keep(nullptr);
    }
    return scope.keep(assembleCells(functions->rank, shapeData(functions), results.data(), functions->count));
}

Value evokeMonad(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, body(self).monadRank, evokeMonad);
    return evokeAll(nullptr, y, self);
}

Value evokeDyad(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, body(self).leftRank, body(self).rightRank, evokeDyad);
    return evokeAll(x, y, self);
}

// Item i of y as a new array (a copy of y when y is a scalar).
Value itemOf(Value y, int32_t i) {
    if (y->rank == 0) return copyArray(y);
    int32_t atoms = atomsPerItem(y);
    Value z = allocArray(y->type, atoms, y->rank - 1, shapeData(y) + 1);
    if (z) copyElements(y->type, atoms, dataOf(z), dataOf(y) + size_t(i) * atoms * storedElementSize(y->type));
    return z;
}

// m`:3: the verbs inserted between the items of y from the right, verb (i mod k) between item i
// and what follows it, the items reused cyclically while verbs remain.
Value insertMonad(Value y, Value self) {
    TempScope scope;
    Value functions = body(self).h;
    const Value* verbs = boxesOf(functions);
    int32_t k = functions->count, n = itemCount(y);
    if (n == 0) {
        FixedForApplication fixed(verbs[0]);
        return scope.keep(applyMonad(y, identityOf(fixed.value())));
    }
    if (k == 1 && n == 1) return scope.keep(itemOf(y, 0));
    int32_t last = std::max(k, n - 1);
    Value acc = itemOf(y, last % n);
    for (int32_t i = last - 1; acc && i >= 0; --i) {
        Value item = itemOf(y, i % n), verb = verbs[i % k];
        acc = item ? bodyOf(verb)->dyad(item, acc, verb) : nullptr;
        if (acc) acc = keepResult(acc, scope.mark());
    }
    return scope.keep(acc);
}

Value evoke(Value m, Value n) {
    if (!isNoun(n)) return fail(E_DOMAIN);
    TempScope scope;
    Value kind = asIntegers(n);
    if (!kind) return scope.keep(nullptr);
    if (kind->rank != 0) return scope.keep(fail(E_RANK));
    if (!isUsableGerund(m)) return scope.keep(nullptr);
    Value functions = gerundFunctions(m);
    if (!functions) return scope.keep(nullptr);
    int32_t ranks[3] = {0, 0, 0};
    for (int32_t i = 0; i < functions->count; ++i) {
        Value fn = boxesOf(functions)[i];
        if (!isVerb(fn)) return scope.keep(fail(E_DOMAIN));
        ranks[0] = std::max(ranks[0], monadicRankOf(fn));
        ranks[1] = std::max(ranks[1], leftRankOf(fn));
        ranks[2] = std::max(ranks[2], rightRankOf(fn));
    }
    switch (intsOf(kind)[0]) {
    case 0:
        if (m->rank == 0) return scope.keep(boxesOf(functions)[0]);
        return scope.keep(makeFunction(pid::EVOKE, T_VERB, evokeMonad, evokeDyad, m, n, functions, ranks[0],
                                       ranks[1], ranks[2]));
    case 3:
        if (m->rank > 1) return scope.keep(fail(E_RANK));
        return scope.keep(makeFunction(pid::EVOKE, T_VERB, insertMonad, nullptr, m, n, functions, 127, 0, 0));
    case 6:
        if (m->rank > 1) return scope.keep(fail(E_RANK));
        return scope.keep(trainOf(functions));
    default: return scope.keep(fail(E_DOMAIN));
    }
}

// ---- Agenda ----

// The verb of the gerund that the index k selects (as k { m selects a box).
Value selectedVerb(Value k, Value self) {
    Value chosen = applyDyad(k, body(self).h, prim(pid::FROM));
    if (!chosen) return nullptr;
    if (chosen->count != 1) return fail(E_RANK);
    Value fn = boxesOf(chosen)[0];
    return isVerb(fn) ? fn : fail(E_DOMAIN);
}

Value agendaMonad(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, body(self).monadRank, agendaMonad);
    TempScope scope;
    Value v = body(self).g;
    Value k = bodyOf(v)->monad(y, v);
    Value fn = k ? selectedVerb(k, self) : nullptr;
    return scope.keep(fn ? bodyOf(fn)->monad(y, fn) : nullptr);
}

Value agendaDyad(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, body(self).leftRank, body(self).rightRank, agendaDyad);
    TempScope scope;
    Value v = body(self).g;
    Value k = bodyOf(v)->dyad(x, y, v);
    Value fn = k ? selectedVerb(k, self) : nullptr;
    return scope.keep(fn ? bodyOf(fn)->dyad(x, y, fn) : nullptr);
}

}  // namespace

Value tieConj(Value u, Value v, Value) {
    if (!u || !v) return nullptr;
    TempScope scope;
    Value left = gerundPart(u), right = left ? gerundPart(v) : nullptr;
    return scope.keep(right ? applyDyad(left, right, prim(pid::APPEND)) : nullptr);
}

Value evokeConj(Value m, Value n, Value) {
    if (!m || !n) return nullptr;
    return evoke(m, n);
}

Value agendaConj(Value m, Value v, Value) {
    if (!m || !v) return nullptr;
    if (!isNoun(m) || !isVerb(v)) return fail(E_DOMAIN);
    if (!isUsableGerund(m)) return nullptr;
    TempScope scope;
    Value functions = gerundFunctions(m);
    if (!functions) return scope.keep(nullptr);
    return scope.keep(makeFunction(pid::AGENDA, T_VERB, agendaMonad, agendaDyad, m, v, functions, monadicRankOf(v),
                                   leftRankOf(v), rightRankOf(v)));
}

Value gerundTrain(Value m) {
    if (!m) return nullptr;
    if (!isNoun(m)) return fail(E_DOMAIN);
    if (m->rank > 1) return fail(E_RANK);
    if (m->count == 0) return fail(E_LENGTH);
    if (m->type != T_BOX) return fail(E_DOMAIN);
    TempScope scope;
    Value functions = gerundFunctions(m);
    return scope.keep(functions ? trainOf(functions) : nullptr);
}
