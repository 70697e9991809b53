// Symbol tables: open-addressing hash tables of (name, value) held as workspace values.
#pragma once
#include <cstring>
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
// assignName for a caller that knows where the name's probe starts in the table (probeStart's
// slot), as for the names every call binds.
[[nodiscard]] Value assignNameAt(Value name, Value value, Value table, int32_t firstSlot);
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

// A local table notes in a spare word of its block which pairs of its slots have been filled since
// it was made or last emptied, so that releasing it visits only those. The word is the padding
// after a rank-1 header's one shape entry, before the data's 8-byte boundary: no figure counts it,
// and a table is made with it cleared (every new table block is cleared, and releaseBindings clears
// it before a table is kept for reuse).
static_assert(dataOffset(1) == int32_t(sizeof(ArrayHeader)) + 8, "a spare word after a rank-1 shape");
static_assert((LOCAL_TABLE_SIZE + 1) / 2 <= 32, "a bit for each pair of a local table's slots");
inline uint32_t& filledPairsOf(Value table) { return reinterpret_cast<uint32_t*>(table + 1)[1]; }

// Every store of a binding into an empty slot notes it, here or in assignName.
inline void noteFilled(Value table, int32_t slot) {
    if (table->count == LOCAL_TABLE_SIZE) filledPairsOf(table) |= 1u << (slot >> 1);
}

// Whether two name blocks spell the same name. A loop's assignment finds the very block it stored
// the last time. Names are a few letters: compared here rather than by a library call, which would
// make the lookups that compare them save registers for it. A block's data starts on an 8-byte
// boundary and fills whole double words, so a name of up to eight characters is read as one word,
// its bytes past the name (of no fixed content) shifted out (the bytes are in memory order, lowest
// first).
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "names are compared as little-endian words");
inline bool sameName(Value a, Value b) {
    if (a == b) return true;
    if (a->count != b->count) return false;
    const char *p = charsOf(a), *q = charsOf(b);
    int32_t n = a->count;
    if (n >= 1 && n <= 8) {
        uint64_t u, v;
        std::memcpy(&u, p, 8);
        std::memcpy(&v, q, 8);
        return ((u ^ v) << (64 - 8 * n)) == 0;
    }
    for (int32_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}
