// Temporary placeholders, replaced by the real word formation, parser and symbol tables.
#include "words/word_formation.h"
#include "words/parser.h"
#include "words/symbols.h"
#include "functions/primitive_entries.h"
#include "arrays/workspace.h"
#include "session/errors.h"
#include "functions/trains.h"
Value makeHook(Value, Value) { return fail(E_NONCE); }
Value makeFork(Value, Value, Value) { return fail(E_NONCE); }
Value makeCurry(Value, Value) { return fail(E_NONCE); }
Value makeBident(Value, Value) { return fail(E_NONCE); }
Value makeTrident(Value, Value, Value) { return fail(E_NONCE); }
