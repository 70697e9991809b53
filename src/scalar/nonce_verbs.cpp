// c. and p.: present in the primitive table, not implemented in either valence.
#include "functions/primitive_entries.h"
#include "core/errors.h"

Value characteristicMonad(Value, Value) { return fail(E_NONCE); }
Value characteristicDyad(Value, Value, Value) { return fail(E_NONCE); }
Value polynomialMonad(Value, Value) { return fail(E_NONCE); }
Value polynomialDyad(Value, Value, Value) { return fail(E_NONCE); }
