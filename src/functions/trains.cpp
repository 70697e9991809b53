// Trains the parser forms from adjacent verbs or operators: the hook (u v), the fork (f g h),
// the curried operator (a conjunction with one operand), and the operator bidents and tridents.
// The fork runs f, then h, then g, and releases its two intermediate results. A gerund's train
// is built from its boxes' atomic representations. Fast path: the hook (# i.@#) of a boolean
// list reads the positions of its ones straight from the mask.
#include "functions/trains.h"
#include <algorithm>
#include <vector>
#include "host/representations.h"
#include "functions/operators.h"
#include "functions/rank.h"
#include "functions/primitive_ids.h"
#include "structural/structural.h"
#include "core/errors.h"

namespace {

FunctionBody& body(Value self) { return *bodyOf(self); }

// (# i.@#) of the primitives: the positions of the ones of a boolean list.
bool isMaskPositions(Value u, Value v) {
    if (!isPrimitive(u, pid::TALLY) || idOf(v) != pid::ATOP) return false;
    const FunctionBody& b = *bodyOf(v);
    return isPrimitive(b.f, pid::INTEGERS) && isPrimitive(b.g, pid::TALLY) && !b.h;
}

Value hookMonad(Value y, Value self) {
    TempScope scope;
    Value u = body(self).f, v = body(self).g;
    if (y->type == T_BOOL && y->rank == 1 && isMaskPositions(u, v)) return scope.keep(maskPositions(y));
    Value vy = bodyOf(v)->monad(y, v);
    if (!vy) return nullptr;
    return scope.keep(bodyOf(u)->dyad(y, vy, u));
}

Value hookDyad(Value x, Value y, Value self) {
    TempScope scope;
    Value u = body(self).f, v = body(self).g;
    Value vy = bodyOf(v)->monad(y, v);
    if (!vy) return nullptr;
    return scope.keep(bodyOf(u)->dyad(x, vy, u));
}

Value forkMonad(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, body(self).monadRank, forkMonad);
    TempScope scope;
    Value f = body(self).f, g = body(self).g, h = body(self).h;
    Value fy = bodyOf(f)->monad(y, f);
    if (!fy) return nullptr;
    Value hy = bodyOf(h)->monad(y, h);
    if (!hy) return nullptr;
    return scope.keep(bodyOf(g)->dyad(fy, hy, g));
}

Value forkDyad(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, body(self).leftRank, body(self).rightRank, forkDyad);
    TempScope scope;
    Value f = body(self).f, g = body(self).g, h = body(self).h;
    Value fxy = bodyOf(f)->dyad(x, y, f);
    if (!fxy) return nullptr;
    Value hxy = bodyOf(h)->dyad(x, y, h);
    if (!hxy) return nullptr;
    return scope.keep(bodyOf(g)->dyad(fxy, hxy, g));
}

bool isAdverb(Value a) { return a->type == T_ADVERB; }
bool isOperator(Value a) { return a->type == T_ADVERB || a->type == T_CONJ; }

// Curried operator: (k b) applied to w is w k b; (a k) applied to w is a k w.
Value curryApply(Value w, Value self) {
    Value a = body(self).f, b = body(self).g;
    return a->type == T_CONJ ? applyDyad(w, b, a) : applyDyad(a, w, b);
}

// Bidents: adverb-adverb (w a) b; adverb-conjunction (w a) b w; conjunction-adverb (u a v) b.
Value bidentAdverbs(Value w, Value self) { return applyMonad(applyMonad(w, body(self).f), body(self).g); }

Value bidentAdverbConj(Value w, Value self) { return applyDyad(applyMonad(w, body(self).f), w, body(self).g); }

Value bidentConjAdverb(Value u, Value v, Value self) {
    return applyMonad(applyDyad(u, v, body(self).f), body(self).g);
}

// Tridents, named by the classes of a b c (A adverb, N conjunction).
Value tridentAAA(Value w, Value self) {
    return applyMonad(applyMonad(applyMonad(w, body(self).f), body(self).g), body(self).h);
}

// The outer conjunction b joins a left and a right derivation, made in that order.
Value joinDerived(Value left, Value self, Value (*right)(Value u, Value v, Value self), Value u, Value v) {
    if (!left) return nullptr;
    return applyDyad(left, right(u, v, self), body(self).g);
}

Value rightAdverb(Value, Value v, Value self) { return applyMonad(v, body(self).h); }
Value rightConjunction(Value u, Value v, Value self) { return applyDyad(u, v, body(self).h); }

Value tridentANA(Value u, Value v, Value self) {
    return joinDerived(applyMonad(u, body(self).f), self, rightAdverb, u, v);
}

Value tridentANN(Value u, Value v, Value self) {
    return joinDerived(applyMonad(u, body(self).f), self, rightConjunction, u, v);
}

Value tridentNAA(Value u, Value v, Value self) {
    return applyMonad(applyMonad(applyDyad(u, v, body(self).f), body(self).g), body(self).h);
}

Value tridentNNA(Value u, Value v, Value self) {
    return joinDerived(applyDyad(u, v, body(self).f), self, rightAdverb, u, v);
}

Value tridentNNN(Value u, Value v, Value self) {
    return joinDerived(applyDyad(u, v, body(self).f), self, rightConjunction, u, v);
}

Value operatorTrain(uint8_t id, uint32_t type, MonadFn monad, DyadFn dyad, Value a, Value b, Value c) {
    return makeFunction(id, type, monad, dyad, a, b, c, 0, 0, 0);
}

}  // namespace

Value makeHook(Value f, Value g) {
    if (!f || !g) return nullptr;
    if (!isVerb(f) || !isVerb(g)) return fail(E_DOMAIN);
    return makeFunction(pid::HOOK, T_VERB, hookMonad, hookDyad, f, g, nullptr, 127, 127, 127);
}

Value makeFork(Value f, Value g, Value h) {
    if (!f || !g || !h) return nullptr;
    if (!isVerb(f) || !isVerb(g) || !isVerb(h)) return fail(E_DOMAIN);
    const FunctionBody &bf = *bodyOf(f), &bh = *bodyOf(h);
    return makeFunction(pid::FORK, T_VERB, forkMonad, forkDyad, f, g, h, std::max(bf.monadRank, bh.monadRank),
                        std::max(bf.leftRank, bh.leftRank), std::max(bf.rightRank, bh.rightRank));
}

Value makeCurry(Value a, Value b) {
    if (!a || !b) return nullptr;
    bool conjFirst = a->type == T_CONJ && b->type != T_CONJ && (isNoun(b) || isVerb(b));
    bool conjSecond = b->type == T_CONJ && a->type != T_CONJ && (isNoun(a) || isVerb(a));
    if (!conjFirst && !conjSecond) return fail(E_DOMAIN);
    return operatorTrain(pid::CURRY, T_ADVERB, curryApply, nullptr, a, b, nullptr);
}

Value makeBident(Value a, Value b) {
    if (!a || !b) return nullptr;
    if (!isOperator(a) || !isOperator(b)) return fail(E_DOMAIN);
    if (isAdverb(a) && isAdverb(b)) return operatorTrain(pid::BIDENT, T_ADVERB, bidentAdverbs, nullptr, a, b, nullptr);
    if (isAdverb(a)) return operatorTrain(pid::BIDENT, T_ADVERB, bidentAdverbConj, nullptr, a, b, nullptr);
    if (isAdverb(b)) return operatorTrain(pid::BIDENT, T_CONJ, nullptr, bidentConjAdverb, a, b, nullptr);
    return fail(E_DOMAIN);
}

Value makeTrident(Value a, Value b, Value c) {
    if (!a || !b || !c) return nullptr;
    if (!isOperator(a) || !isOperator(b) || !isOperator(c)) return fail(E_DOMAIN);
    int shape = (isAdverb(a) ? 4 : 0) | (isAdverb(b) ? 2 : 0) | (isAdverb(c) ? 1 : 0);
    switch (shape) {
    case 7: return operatorTrain(pid::TRIDENT, T_ADVERB, tridentAAA, nullptr, a, b, c);
    case 5: return operatorTrain(pid::TRIDENT, T_CONJ, nullptr, tridentANA, a, b, c);
    case 4: return operatorTrain(pid::TRIDENT, T_CONJ, nullptr, tridentANN, a, b, c);
    case 3: return operatorTrain(pid::TRIDENT, T_CONJ, nullptr, tridentNAA, a, b, c);
    case 1: return operatorTrain(pid::TRIDENT, T_CONJ, nullptr, tridentNNA, a, b, c);
    case 0: return operatorTrain(pid::TRIDENT, T_CONJ, nullptr, tridentNNN, a, b, c);
    default: return fail(E_DOMAIN);  // A A N and N A N
    }
}
