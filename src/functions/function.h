// Function values (verbs, adverbs, conjunctions) and the two calls that apply them.
#pragma once
#include "arrays/workspace.h"
#include "functions/function_body.h"

[[nodiscard]] Value makeFunction(uint8_t id, uint32_t type, MonadFn monad, DyadFn dyad, Value f, Value g,
                                 Value h, int32_t monadRank, int32_t leftRank, int32_t rightRank);

Value valenceErrorMonad(Value y, Value self);
Value valenceErrorDyad(Value x, Value y, Value self);

// Writes the body of a fresh function block (allocFunctionBlock's): makeFunction's work once the
// block is made. A missing valence is the domain error.
inline void fillFunctionBody(Value fn, uint8_t id, MonadFn monad, DyadFn dyad, Value f, Value g, Value h,
                             int32_t monadRank, int32_t leftRank, int32_t rightRank) {
    FunctionBody* body = functionAtomBody(fn);
    body->monad = monad ? monad : valenceErrorMonad;
    body->dyad = dyad ? dyad : valenceErrorDyad;
    body->f = f;
    body->g = g;
    body->h = h;
    body->monadRank = monadRank;
    body->leftRank = leftRank;
    body->rightRank = rightRank;
    body->id = id;
}

[[nodiscard]] inline Value applyMonad(Value y, Value fn) {
    if (!y || !fn) return nullptr;
    return bodyOf(fn)->monad(y, fn);
}

[[nodiscard]] inline Value applyDyad(Value x, Value y, Value fn) {
    if (!x || !y || !fn) return nullptr;
    return bodyOf(fn)->dyad(x, y, fn);
}

inline int32_t monadicRankOf(Value fn) { return bodyOf(fn)->monadRank; }
inline int32_t leftRankOf(Value fn) { return bodyOf(fn)->leftRank; }
inline int32_t rightRankOf(Value fn) { return bodyOf(fn)->rightRank; }
inline uint8_t idOf(Value fn) { return bodyOf(fn)->id; }

