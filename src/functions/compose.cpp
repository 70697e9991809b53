// The composition conjunctions & @ &: @: &. :. [. ]. .. .: and the helpers that let other code
// build derived functions without parsing. A composing entry calls its operands' entries
// directly; each operand applies its own rank. Fast path: u@v and u&v test their own rank once
// and then run both operands on the whole argument when it already fits.
#include "functions/operators.h"
#include "functions/inverse.h"
#include "functions/primitive_entries.h"
#include "functions/primitives.h"
#include "functions/rank.h"
#include "functions/trains.h"
#include "arrays/constructors.h"
#include "core/errors.h"

namespace {

FunctionBody& body(Value self) { return *bodyOf(self); }

Value monadOf(Value fn, Value y) { return bodyOf(fn)->monad(y, fn); }
Value dyadOf(Value fn, Value x, Value y) { return bodyOf(fn)->dyad(x, y, fn); }

// u (v y) and u (x v y): the shared bodies of @, @:, and the verb-verb &.
Value monadAtop(Value y, Value self) {
    TempScope scope;
    Value u = body(self).f, v = body(self).g;
    Value t = monadOf(v, y);
    if (!t) return nullptr;
    return scope.keep(monadOf(u, t));
}

Value dyadAtop(Value x, Value y, Value self) {
    TempScope scope;
    Value u = body(self).f, v = body(self).g;
    Value t = dyadOf(v, x, y);
    if (!t) return nullptr;
    return scope.keep(monadOf(u, t));
}

// (v x) u (v y)
Value dyadAppose(Value x, Value y, Value self) {
    TempScope scope;
    Value u = body(self).f, v = body(self).g;
    Value vx = monadOf(v, x);
    if (!vx) return nullptr;
    Value vy = monadOf(v, y);
    if (!vy) return nullptr;
    return scope.keep(dyadOf(u, vx, vy));
}

Value atopMonad(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, body(self).monadRank, atopMonad);
    return monadAtop(y, self);
}

Value atopDyad(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, body(self).leftRank, body(self).rightRank, atopDyad);
    return dyadAtop(x, y, self);
}

Value composeDyad(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, body(self).leftRank, body(self).rightRank, composeDyad);
    return dyadAppose(x, y, self);
}

// m&v y is m v y; u&n y is y u n.
Value bondLeftMonad(Value y, Value self) { return dyadOf(body(self).g, body(self).f, y); }
Value bondRightMonad(Value y, Value self) { return dyadOf(body(self).f, y, body(self).g); }

// u&.v: the inverse of v (after fixing v) is found when the verb is applied; the work is then
// vi@(u&v), whose ranks are those of the under verb.
Value underVerb(Value self, const FixedForApplication& v) {
    Value vi = inverseOf(v.value());
    if (!vi) return nullptr;
    return atop(vi, compose(body(self).f, body(self).g));
}

Value underMonad(Value y, Value self) {
    TempScope scope;
    FixedForApplication v(body(self).g);
    return scope.keep(applyMonad(y, underVerb(self, v)));
}

Value underDyad(Value x, Value y, Value self) {
    TempScope scope;
    FixedForApplication v(body(self).g);
    return scope.keep(applyDyad(x, y, underVerb(self, v)));
}

Value obverseMonad(Value y, Value self) {
    TempScope scope;
    return scope.keep(monadOf(body(self).f, y));
}

Value obverseDyad(Value x, Value y, Value self) {
    TempScope scope;
    return scope.keep(dyadOf(body(self).f, x, y));
}

Value derivedVerb(uint8_t id, MonadFn monad, DyadFn dyad, Value u, Value v, int32_t m, int32_t l, int32_t r) {
    return makeFunction(id, T_VERB, monad, dyad, u, v, nullptr, m, l, r);
}

bool bothVerbs(Value u, Value v) { return isVerb(u) && isVerb(v); }

// The fork (u h (u&v)) of the even and odd parts, h being -:@:+ or -:@:-.
Value partsFork(Value u, Value v, uint8_t combine) {
    if (!bothVerbs(u, v)) return fail(E_DOMAIN);
    Value h = at(prim(pid::HALVE), prim(combine));
    return makeFork(u, h, compose(u, v));
}

}  // namespace

Value prim(uint8_t id) { return primitiveValue(id); }

Value conj(uint8_t id, Value u, Value v) { return applyDyad(u, v, primitiveValue(id)); }

Value adverb(uint8_t id, Value u) { return applyMonad(u, primitiveValue(id)); }

bool isPrimitive(Value fn, uint8_t id) {
    if (!fn || !isFunction(fn)) return false;
    const FunctionBody& b = *bodyOf(fn);
    return b.id == id && !b.f && !b.g && !b.h;
}

Value composeConj(Value u, Value v, Value) {
    bool uVerb = isVerb(u), vVerb = isVerb(v);
    if (uVerb && vVerb) {
        int32_t r = monadicRankOf(v);
        return derivedVerb(pid::COMPOSE, atopMonad, composeDyad, u, v, r, r, r);
    }
    if (isNoun(u) && vVerb) return derivedVerb(pid::COMPOSE, bondLeftMonad, nullptr, u, v, 127, 127, 127);
    if (uVerb && isNoun(v)) return derivedVerb(pid::COMPOSE, bondRightMonad, nullptr, u, v, 127, 127, 127);
    return fail(E_DOMAIN);
}

Value atopConj(Value u, Value v, Value) {
    if (!bothVerbs(u, v)) return fail(E_DOMAIN);
    const FunctionBody& b = *bodyOf(v);
    return derivedVerb(pid::ATOP, atopMonad, atopDyad, u, v, b.monadRank, b.leftRank, b.rightRank);
}

Value atConj(Value u, Value v, Value) {
    if (!bothVerbs(u, v)) return fail(E_DOMAIN);
    return derivedVerb(pid::AT, monadAtop, dyadAtop, u, v, 127, 127, 127);
}

Value apposeConj(Value u, Value v, Value) {
    if (!bothVerbs(u, v)) return fail(E_DOMAIN);
    return derivedVerb(pid::APPOSE, monadAtop, dyadAppose, u, v, 127, 127, 127);
}

Value underConj(Value u, Value v, Value) {
    if (!bothVerbs(u, v)) return fail(E_DOMAIN);
    int32_t r = monadicRankOf(v);
    return derivedVerb(pid::UNDER, underMonad, underDyad, u, v, r, r, r);
}

Value obverseConj(Value u, Value v, Value) {
    if (!bothVerbs(u, v)) return fail(E_DOMAIN);
    const FunctionBody& b = *bodyOf(u);
    return derivedVerb(pid::OBVERSE, obverseMonad, obverseDyad, u, v, b.monadRank, b.leftRank, b.rightRank);
}

Value leftConj(Value u, Value, Value) { return u; }
Value rightConj(Value, Value v, Value) { return v; }

Value evenConj(Value u, Value v, Value) { return partsFork(u, v, pid::PLUS); }
Value oddConj(Value u, Value v, Value) { return partsFork(u, v, pid::MINUS); }
