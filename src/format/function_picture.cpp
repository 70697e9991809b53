// Pictures of functions: a function is shown as the framed picture of its boxed representation.
#include "format/display.h"
#include "session/errors.h"

// Functions have no boxed representation yet, so they cannot be pictured.
Value functionPicture(Value) { return fail(E_NONCE); }
