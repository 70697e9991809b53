// Services of family 2 (workspace files) whose bodies are not linked in yet: each answers
// "nonce error".
#include "host/foreign_services.h"
#include "session/errors.h"

namespace {
// Neither argument is read, so the error comes before any check of type, rank or count, and an
// empty y fails too.
Value notYetMonad(Value, Value) { return fail(E_NONCE); }
Value notYetDyad(Value, Value, Value) { return fail(E_NONCE); }
}  // namespace

// Unlike services that apply the ranks of self, these bodies pass self on unused: a y of many
// cells fails once, as a whole, not cell by cell.
Value workspaceFileClasses(Value x, Value y, Value self) { return notYetDyad(x, y, self); }
Value workspaceFileNames(Value y, Value self) { return notYetMonad(y, self); }
Value workspaceFileCreate(Value y, Value self) { return notYetMonad(y, self); }
Value workspaceFileSave(Value x, Value y, Value self) { return notYetDyad(x, y, self); }
Value workspaceFileNonce(Value y, Value self) { return notYetMonad(y, self); }
Value workspaceFileNonceDyad(Value x, Value y, Value self) { return notYetDyad(x, y, self); }
// No file is opened and no name assigned before the error, so a failed load leaves the session's
// definitions as they were.
Value workspaceFileLoadAll(Value y, Value self) { return notYetMonad(y, self); }
Value workspaceFileLoad(Value x, Value y, Value self) { return notYetDyad(x, y, self); }
Value workspaceFileLoadAllNew(Value y, Value self) { return notYetMonad(y, self); }
Value workspaceFileLoadNew(Value x, Value y, Value self) { return notYetDyad(x, y, self); }
Value workspaceFileErase(Value x, Value y, Value self) { return notYetDyad(x, y, self); }
