// Take ({.), drop (}.), head, tail, behead, curtail and the leading-axis take. All axes of a
// take are done at once as one region copy, which moves whole runs of trailing axes by block
// copy; fill is written only when the result reaches beyond y.
#include <cstring>
#include "arrays/constructors.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "core/errors.h"
#include "structural/cells.h"
#include "structural/integer_argument.h"
#include "structural/structural.h"

namespace {

// y's shape as take sees it: a scalar y has `n` axes of length 1.
int32_t takeShape(Value y, int32_t n, int32_t* shape) {
    if (y->rank == 0) {
        for (int32_t a = 0; a < n; ++a) shape[a] = 1;
        return n;
    }
    std::memcpy(shape, shapeData(y), 4 * size_t(y->rank));
    return y->rank;
}

// Take of n signed amounts along the leading axes of y.
[[nodiscard]] Value takeAmounts(int32_t n, const int32_t* amounts, Value y) {
    // One amount along the leading axis of items, giving a result with atoms: item runs copied whole.
    if (n == 1 && y->rank >= 1 && amounts[0] != 0 && amounts[0] != INT32_MIN && y->count != 0)
        return takeLeading(amounts[0], y);
    if (n > MAX_RANK) return fail(E_LENGTH);
    int32_t source[MAX_RANK + 1];
    int32_t rank = takeShape(y, n, source);
    if (n > rank) return fail(E_LENGTH);
    int32_t target[MAX_RANK + 1] = {}, extent[MAX_RANK + 1], from[MAX_RANK + 1], to[MAX_RANK + 1];
    bool empty = false, padded = false;
    for (int32_t a = 0; a < rank; ++a) {
        int32_t s = source[a];
        if (a >= n) {
            target[a] = extent[a] = s;
            from[a] = to[a] = 0;
        } else {
            int32_t k = amounts[a];
            if (k == INT32_MIN) return fail(E_LIMIT);
            int32_t m = k < 0 ? -k : k;
            target[a] = m;
            extent[a] = m < s ? m : s;
            from[a] = k < 0 ? s - extent[a] : 0;
            to[a] = k < 0 ? m - extent[a] : 0;
            padded = padded || m > s;
            empty = empty || k == 0;
        }
        empty = empty || s == 0;
    }
    int32_t count = checkedProduct(rank, target);
    if (count < 0) return fail(E_LIMIT);
    if (empty) {
        Value z = allocArray(T_BOOL, count, rank, target);
        if (z) std::memset(dataOf(z), 0, size_t(count));
        return z;
    }
    Value z = allocArray(y->type, count, rank, target);
    if (!z) return nullptr;
    if (padded) fillAtoms(y->type, count, dataOf(z));
    copyRegion(storedElementSize(y->type), rank, extent, dataOf(y), source, from, dataOf(z), target, to);
    return z;
}

// Drop of n signed amounts, as the take that keeps what remains.
[[gnu::noinline, nodiscard]] Value dropAnyAmounts(int32_t n, const int32_t* amounts, Value y) {
    if (n > MAX_RANK) return fail(E_LENGTH);
    int32_t source[MAX_RANK + 1];
    int32_t rank = takeShape(y, n, source);
    if (n > rank) return fail(E_LENGTH);
    int32_t keep[MAX_RANK + 1];
    for (int32_t a = 0; a < n; ++a) {
        int64_t k = amounts[a], s = source[a];
        if (k > 0) keep[a] = k - s < 0 ? int32_t(k - s) : 0;
        else keep[a] = s + k >= 0 ? int32_t(s + k) : 0;
    }
    return takeAmounts(n, keep, y);
}

[[nodiscard]] Value partOfList(int32_t k, int32_t m, Value y);

// Drop of n signed amounts. One amount from a list, as in loop lines, is the take of what
// remains (never more atoms than the list has), which is the empty boolean list when nothing does.
[[nodiscard]] Value dropAmounts(int32_t n, const int32_t* amounts, Value y) {
    if (n != 1 || y->rank != 1) return dropAnyAmounts(n, amounts, y);
    int64_t k = amounts[0], s = y->count;
    int32_t keep = k > 0 ? (k < s ? int32_t(k - s) : 0) : (s + k >= 0 ? int32_t(s + k) : 0);
    return keep == 0 ? allocList(T_BOOL, 0) : partOfList(keep, keep < 0 ? -keep : keep, y);
}

// One item of y (the first or the last), "index error" when y has none.
[[nodiscard]] Value itemAt(Value y, bool last) {
    if (y->rank == 0) return copyArray(y);
    int32_t items = itemCount(y);
    if (items == 0) return fail(E_INDEX);
    int32_t atoms = atomsPerItem(y);
    Value z = allocArray(y->type, atoms, y->rank - 1, shapeData(y) + 1);
    if (!z) return nullptr;
    size_t itemBytes = size_t(atoms) * size_t(storedElementSize(y->type));
    std::memcpy(dataOf(z), dataOf(y) + (last ? size_t(items - 1) * itemBytes : 0), itemBytes);
    return z;
}

// Take or drop with the amounts x (a list, one per leading axis of y) converted to integers.
template <Value (*byAxis)(int32_t n, const int32_t* amounts, Value y)>
[[nodiscard]] Value byAmounts(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, 1, RANK_INFINITE, byAmounts<byAxis>);
    auto byInts = [y](const int32_t* ints, Value amounts) { return byAxis(amounts->count, ints, y); };
    // One boolean amount over a list without references, as in loop lines: the take or drop of a
    // list makes its result and nothing else.
    if (x->type == T_BOOL && x->rank == 0 && y->rank == 1 && !(y->type & REFERENCE_MASK))
        return withBooleanAtomForLeaf(x, byInts);
    return withIntegers(x, byInts);
}

}  // namespace

namespace {

// The first (or, for negative k, last) |k| atoms of a list that has at least that many.
[[nodiscard]] Value partOfList(int32_t k, int32_t m, Value y) {
    constexpr uint32_t kLeafNouns = T_BOOL | T_CHAR | T_INT | T_FLOAT | T_COMPLEX;
    size_t size = (y->type & kLeafNouns) ? leafElementBytes(y->type) : size_t(storedElementSize(y->type));
    const char* from = dataOf(y) + (k < 0 ? size_t(y->count - m) * size : 0);
    Value z = allocShortList(y->type, m);
    if (z) copyShortRun(listData(z), from, size_t(m) * size);
    return z;
}

// takeLeading of anything else: items of any shape, fill beyond y's own.
[[gnu::noinline, nodiscard]] Value takeLeadingItems(int32_t k, int32_t m, Value y) {
    int32_t items = itemCount(y);
    int64_t itemAtoms = m ? wideAtomsPerItem(y) : 0;
    int32_t shape[MAX_RANK + 1];
    int32_t rank = y->rank > 0 ? y->rank : 1;
    std::memcpy(shape + 1, shapeData(y) + 1, 4 * size_t(rank - 1));
    shape[0] = m;
    int64_t count = m * itemAtoms;
    if (count > INT32_MAX) return fail(E_LIMIT);
    Value z = allocArray(y->type, int32_t(count), rank, shape);
    if (!z) return nullptr;
    int32_t copied = m < items ? m : items;
    size_t itemBytes = size_t(itemAtoms) * size_t(storedElementSize(y->type));
    int32_t fillItems = m - copied;
    char* out = dataOf(z);
    const char* in = dataOf(y) + (k < 0 ? size_t(items - copied) * itemBytes : 0);
    char* copyTo = out + (k < 0 ? size_t(fillItems) * itemBytes : 0);
    char* fillTo = k < 0 ? out : out + size_t(copied) * itemBytes;
    std::memcpy(copyTo, in, size_t(copied) * itemBytes);
    fillAtoms(y->type, int32_t(fillItems * itemAtoms), fillTo);
    return z;
}

}  // namespace

Value takeLeading(int32_t k, Value y) {
    if (!y) return nullptr;
    if (k == INT32_MIN) return fail(E_LIMIT);
    int32_t m = k < 0 ? -k : k;
    return y->rank == 1 && m <= y->count ? partOfList(k, m, y) : takeLeadingItems(k, m, y);
}

Value take(Value x, Value y, Value self) { return byAmounts<takeAmounts>(x, y, self); }
Value drop(Value x, Value y, Value self) { return byAmounts<dropAmounts>(x, y, self); }

Value head(Value y, Value) { return itemAt(y, false); }
Value tail(Value y, Value) { return itemAt(y, true); }

Value behead(Value y, Value) {
    int32_t one = 1;
    return dropAmounts(1, &one, y);
}

Value curtail(Value y, Value) {
    int32_t minusOne = -1;
    return dropAmounts(1, &minusOne, y);
}
