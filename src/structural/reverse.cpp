// Reverse and rotate (|.). Both move whole items: reverse one block copy per item, rotate two
// block copies in all.
#include <algorithm>
#include <cstring>
#include "arrays/constructors.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "core/errors.h"
#include "structural/cells.h"
#include "structural/structural.h"

namespace {

// T stands for an item's size, not its type: the bits are moved unread, so a row of two 4-byte
// integers travels as one uint64_t.
template <class T>
void reverseAtoms(Value z, Value y, int32_t n) {
    const T* from = dataAs<T>(y);
    std::reverse_copy(from, from + n, dataAs<T>(z));
}

}  // namespace

Value reverse(Value y, Value) {
    if (y->rank == 0) return copyArray(y);
    Value z = allocLike(y);
    if (!z) return nullptr;
    int32_t items = itemCount(y);
    // Leaving here also guards the division below, since an array with no items has no atoms
    // either.
    if (y->count == 0) return z;
    size_t itemBytes = size_t(y->count / items) * size_t(storedElementSize(y->type));
    // Items of one atom (lists): a typed reversed copy rather than a block copy per atom.
    switch (itemBytes) {
    case 1: reverseAtoms<uint8_t>(z, y, items); return z;
    case 4: reverseAtoms<uint32_t>(z, y, items); return z;
    case 8: reverseAtoms<uint64_t>(z, y, items); return z;
    case 16: reverseAtoms<Complex>(z, y, items); return z;
    default: break;
    }
    // Wider items: with 3 items, result item 0 comes from item 2, and item 1 stays in place.
    for (int32_t i = 0; i < items; ++i)
        std::memcpy(dataOf(z) + size_t(i) * itemBytes, dataOf(y) + size_t(items - 1 - i) * itemBytes, itemBytes);
    return z;
}

Value rotate(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, 0, RANK_INFINITE, rotate);
    TempScope scope;
    int32_t k;
    if (!scalarIntArg(x, k)) return scope.keep(nullptr);
    int32_t items = itemCount(y);
    // Must come before the remainder below, which is undefined for zero items.
    if (y->rank == 0 || items == 0) return scope.keep(copyArray(y));
    // The remainder takes the sign of k, so a negative one is shifted into 0 to items - 1: for 5
    // items, k = -1 gives 4 and k = 7 gives 2.
    int32_t first = k % items;
    if (first < 0) first += items;
    Value z = allocLike(y);
    if (!z) return scope.keep(nullptr);
    size_t itemBytes = size_t(atomsPerItem(y)) * size_t(storedElementSize(y->type));
    size_t head = size_t(items - first) * itemBytes;
    // With 5 items and first = 2, items 2, 3, 4 are copied first, then 0, 1 after them.
    std::memcpy(dataOf(z), dataOf(y) + size_t(first) * itemBytes, head);
    std::memcpy(dataOf(z) + head, dataOf(y), size_t(first) * itemBytes);
    return scope.keep(z);
}
