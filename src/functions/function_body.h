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
    // Where a name reference found its value when it was made, as hints that its application
    // checks (see symbols.cpp); 0 (unknown) in every other function, whose body is made cleared.
    // One more than the slot where the name's probe starts in a local table:
    uint8_t referenceLocalProbe;
    // One more than the global slot that bound the name:
    int32_t referenceGlobalSlot;
};
static_assert(sizeof(FunctionBody) <= 64, "storedElementSize reserves 64 bytes for a function body");

inline FunctionBody* bodyOf(Value fn) { return dataAs<FunctionBody>(fn); }
