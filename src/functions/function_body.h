// The element of every verb, adverb and conjunction value.
#pragma once
#include "arrays/array.h"

using MonadFn = Value (*)(Value y, Value self);
using DyadFn = Value (*)(Value x, Value y, Value self);

struct FunctionBody {
    MonadFn monad;
    DyadFn dyad;
    Value f;
    Value g;
    Value h;
    int32_t monadRank;
    int32_t leftRank;
    int32_t rightRank;
    uint8_t id;
};
static_assert(sizeof(FunctionBody) <= 64, "storedElementSize reserves 64 bytes for a function body");

inline FunctionBody* bodyOf(Value fn) { return dataAs<FunctionBody>(fn); }
