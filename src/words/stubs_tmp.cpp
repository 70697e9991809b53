// Temporary placeholders, replaced by the real word formation, parser and symbol tables.
#include "words/word_formation.h"
#include "words/parser.h"
#include "words/symbols.h"
#include "functions/primitive_entries.h"
#include "arrays/workspace.h"
#include "session/errors.h"
Value formWords(Value) { return fail(E_NONCE); }
Value parseSentence(Value) { return fail(E_NONCE); }
Value newSymbolTable(int32_t capacity) { return allocList(T_SYMTAB, capacity); }
Value selfMonad(Value, Value) { return fail(E_NONCE); }
Value selfDyad(Value, Value, Value) { return fail(E_NONCE); }
Value executeMonad(Value, Value) { return fail(E_NONCE); }
Value executeDyad(Value, Value, Value) { return fail(E_NONCE); }
Value wordsMonad(Value, Value) { return fail(E_NONCE); }
