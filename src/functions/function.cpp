/*
 * Makes function values by allocating a block, then filling its body.
 */
#include "functions/function.h"
#include "core/errors.h"

Value makeFunction(uint8_t id, uint32_t type, MonadFn monad, DyadFn dyad, Value f, Value g, Value h,
                   int32_t monadRank, int32_t leftRank, int32_t rightRank) {
    Value fn = allocFunctionBlock(type);
    // A failed allocation skips the fill and returns null to the caller.
    if (fn) fillFunctionBody(fn, id, monad, dyad, f, g, h, monadRank, leftRank, rightRank);
    return fn;
}

// Replaces a null entry, so either valence can be called without a null test.
Value valenceErrorMonad(Value, Value) { return fail(E_DOMAIN); }
Value valenceErrorDyad(Value, Value, Value) { return fail(E_DOMAIN); }
