// Temporary placeholders, replaced by the real word formation, parser and symbol tables.
#include "words/word_formation.h"
#include "words/parser.h"
#include "words/symbols.h"
#include "functions/primitive_entries.h"
#include "arrays/workspace.h"
#include "session/errors.h"
#include "functions/rank.h"
Value monadAtRank(Value, Value, int32_t, MonadFn) { return fail(E_NONCE); }
Value dyadAtRank(Value, Value, Value, int32_t, int32_t, DyadFn) { return fail(E_NONCE); }
Value openValue(Value y, Value) { return y->rank == 0 ? boxesOf(y)[0] : y; }
#include "functions/trains.h"
Value makeHook(Value, Value) { return fail(E_NONCE); }
Value makeFork(Value, Value, Value) { return fail(E_NONCE); }
Value makeCurry(Value, Value) { return fail(E_NONCE); }
Value makeBident(Value, Value) { return fail(E_NONCE); }
Value makeTrident(Value, Value, Value) { return fail(E_NONCE); }
