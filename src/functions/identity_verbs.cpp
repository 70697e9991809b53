// [ and ]: each returns a fresh copy of one argument, never the argument itself, because the
// rank drivers reuse one cell array for every cell.
#include "functions/primitive_entries.h"
#include "arrays/workspace.h"

Value identityLeft(Value y, Value) { return copyArray(y); }
Value leftArgument(Value x, Value, Value) { return copyArray(x); }
Value identityRight(Value y, Value) { return copyArray(y); }
Value rightArgument(Value, Value y, Value) { return copyArray(y); }
