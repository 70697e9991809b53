// Shape and reshape ($), tally and copy (#). Fast paths: reshape fills its result by copying
// whole runs of y's atoms (doubling the filled prefix), copy moves each repetition of an item
// as one block, and a boolean list as x selects items straight from its bytes (compress.cpp).
#include <cstring>
#include "arrays/constructors.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "core/errors.h"
#include "structural/cells.h"
#include "structural/integer_argument.h"
#include "structural/structural.h"

namespace {

// An array of the given shape filled cyclically with y's atoms.
[[nodiscard]] Value reshapeTo(int32_t rank, const int32_t* shape, Value y) {
    for (int32_t a = 0; a < rank; ++a)
        if (shape[a] < 0) return fail(E_DOMAIN);
    int32_t n = checkedProduct(rank, shape);
    if (n < 0) return fail(E_LIMIT);
    if (y->count == 0 && n != 0) return fail(E_LENGTH);
    Value z = allocArray(y->type, n, rank, shape);
    if (!z || n == 0) return z;
    size_t size = size_t(storedElementSize(y->type));
    char* out = dataOf(z);
    if (y->count == 1) {
        fillElements(y->type, n, out, dataOf(y));
        return z;
    }
    size_t total = size_t(n) * size;
    size_t filled = size_t(y->count < n ? y->count : n) * size;
    std::memcpy(out, dataOf(y), filled);
    // The filled prefix is always a whole number of copies of y, so doubling it continues the cycle.
    while (filled < total) {
        size_t step = filled < total - filled ? filled : total - filled;
        std::memcpy(out + filled, out, step);
        filled += step;
    }
    return z;
}

}  // namespace

Value reshapeAtoms(Value shape, Value y) {
    if (!shape || !y) return nullptr;
    return withIntegers(shape, [y](const int32_t* ints, Value lengths) {
        if (lengths->count > MAX_RANK) return fail(E_LIMIT);
        return reshapeTo(lengths->count, ints, y);
    });
}

Value shapeOf(Value y, Value) {
    Value z = allocList(T_INT, y->rank);
    if (z) std::memcpy(intsOf(z), shapeData(y), 4 * size_t(y->rank));
    return z;
}

Value reshape(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, 1, RANK_INFINITE, reshape);
    return withIntegers(x, [y](const int32_t* ints, Value lengths) {
        int32_t itemAxes = y->rank > 0 ? y->rank - 1 : 0;
        int32_t rank = lengths->count + itemAxes;
        if (rank > MAX_RANK) return fail(E_LIMIT);
        int32_t shape[2 * MAX_RANK + 2];
        std::memcpy(shape, ints, 4 * size_t(lengths->count));
        std::memcpy(shape + lengths->count, shapeData(y) + 1, 4 * size_t(itemAxes));
        return reshapeTo(rank, shape, y);
    });
}

Value tally(Value y, Value) { return scalarInt(itemCount(y)); }

namespace {

// One count over a list, as in loop lines: the result is a list, each atom an item.
[[nodiscard]] Value copyList(int32_t times, Value y) {
    if (times < 0) return fail(E_DOMAIN);
    int64_t total = int64_t(times) * y->count;
    if (total > INT32_MAX) return fail(E_LIMIT);
    Value z = allocList(y->type, int32_t(total));
    if (!z || total == 0) return z;
    size_t itemBytes = size_t(storedElementSize(y->type));
    if (times == 1) {
        copyShortRun(dataOf(z), dataOf(y), size_t(y->count) * itemBytes);
        return z;
    }
    char* out = dataOf(z);
    for (int32_t j = 0; j < y->count; ++j, out += size_t(times) * itemBytes)
        fillElements(y->type, times, out, dataOf(y) + size_t(j) * itemBytes);
    return z;
}

// copyList of a count of 0 or 1 over a list without references.
[[nodiscard]] Value copyLeafList(int32_t times, Value y) {
    size_t bytes = size_t(y->count) * leafElementBytes(y->type);
    const char* data = dataOf(y);
    Value z = allocShortList(y->type, times ? y->count : 0);
    if (z && times) copyShortRun(listData(z), data, bytes);
    return z;
}

// The items of y, each repeated as often as its count says (one count for every item when the
// counts are a scalar). Kept apart from copyList, whose short path needs none of its shape space.
[[gnu::noinline, nodiscard]] Value copyAnyItems(const int32_t* repeat, Value counts, Value y) {
    int32_t repeatCount = counts->count;
    for (int32_t j = 0; j < repeatCount; ++j)
        if (repeat[j] < 0) return fail(E_DOMAIN);
    int32_t items = itemCount(y);
    bool scalarCount = counts->rank == 0;
    if (!scalarCount && y->rank > 0 && repeatCount != items) return fail(E_LENGTH);
    int64_t total = 0;
    if (scalarCount) total = int64_t(repeat[0]) * (y->rank == 0 ? 1 : items);
    else
        for (int32_t j = 0; j < repeatCount; ++j) total += repeat[j];
    if (total > INT32_MAX) return fail(E_LIMIT);
    if (y->rank == 0) {
        int32_t length = int32_t(total);
        return reshapeTo(1, &length, y);
    }
    int32_t shape[MAX_RANK + 1];
    std::memcpy(shape, shapeData(y), 4 * size_t(y->rank));
    shape[0] = int32_t(total);
    int64_t itemAtoms = total ? wideAtomsPerItem(y) : 0;
    int64_t atoms = total * itemAtoms;
    if (atoms > INT32_MAX) return fail(E_LIMIT);
    Value z = allocArray(y->type, int32_t(atoms), y->rank, shape);
    if (!z) return nullptr;
    size_t itemBytes = size_t(itemAtoms) * size_t(storedElementSize(y->type));
    char* out = dataOf(z);
    const char* in = dataOf(y);
    for (int32_t j = 0; j < items && atoms; ++j) {
        int32_t times = scalarCount ? repeat[0] : repeat[j];
        for (int32_t t = 0; t < times; ++t, out += itemBytes) std::memcpy(out, in + size_t(j) * itemBytes, itemBytes);
    }
    return z;
}

[[nodiscard]] Value copyItems(const int32_t* repeat, Value counts, Value y) {
    return counts->rank == 0 && y->rank == 1 ? copyList(repeat[0], y) : copyAnyItems(repeat, counts, y);
}

}  // namespace

Value copy(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, 1, RANK_INFINITE, copy);
    if (x->type == T_BOOL && x->rank == 1 && y->rank > 0 && x->count == itemCount(y)) return compressItems(x, y);
    // One boolean count over a list without references, as in loop lines: copyLeafList makes
    // its result and nothing else.
    if (x->type == T_BOOL && x->rank == 0 && y->rank == 1 && !(y->type & REFERENCE_MASK))
        return withBooleanAtomForLeaf(x, [y](const int32_t* repeat, Value) { return copyLeafList(repeat[0], y); });
    return withIntegers(x, [y](const int32_t* repeat, Value counts) { return copyItems(repeat, counts, y); });
}
