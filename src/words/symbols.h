// Symbol tables: open-addressing hash tables of (name, value) held as workspace values.
#pragma once
#include "arrays/array.h"

constexpr int32_t GLOBAL_TABLE_SIZE = 523;
constexpr int32_t LOCAL_TABLE_SIZE = 61;

[[nodiscard]] Value newSymbolTable(int32_t capacity);
// Releases every name and value the table binds, in slot order, and empties it.
void releaseBindings(Value table);
Value lookupIn(Value name, Value table);
// The slot binding the name in the table, or -1; the slot found last for the same name block is
// tried first.
int32_t bindingSlot(Value name, Value table);
Value lookupName(Value name);
// The functions of the named applications running now, outermost first (at most
// MAX_RECURSION_DEPTH + 1); returns their number.
int32_t runningFunctions(Value* out);
[[nodiscard]] Value lookupOrValueError(Value name);
// The mark value on success, null on failure.
[[nodiscard]] Value assignName(Value name, Value value, Value table);
// True if the table still binds the name afterwards.
bool eraseName(Value name, Value table, bool keepConstant);
[[nodiscard]] Value nameFromText(Value y);
[[nodiscard]] Value nameReference(Value name);
[[nodiscard]] Value nameClass(Value y);
[[nodiscard]] Value eraseNames(Value y);
[[nodiscard]] Value nameList(Value classes);
[[nodiscard]] Value nameListStarting(Value letters, Value classes);

// The probe start and step of a name's hash in a table of the given capacity.
struct ProbeStart {
    int32_t slot;
    int32_t step;
};
ProbeStart probeStart(Value name, int32_t capacity);
