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
// bodyOf without reading the rank: every function is an atom (allocFunctionBlock makes each of
// them in a block of rank 0, and a copy keeps the rank), so its body is at the data offset of
// rank 0.
inline FunctionBody* functionAtomBody(Value fn) {
    return reinterpret_cast<FunctionBody*>(reinterpret_cast<char*>(fn) + dataOffset(0));
}
