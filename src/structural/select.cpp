// From ({ dyad) with index arrays and with boxed per-axis selections, catalogue ({ monad), and
// the shared index normalisation and cell selection. Fast paths: unboxed indices are checked and
// gathered in one pass; single-atom cells are gathered by a typed loop, larger cells by block copy.
#include <algorithm>
#include <cstring>
#include "arrays/constructors.h"
#include "arrays/scratch.h"
#include "arrays/convert.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "core/errors.h"
#include "structural/cells.h"
#include "structural/integer_argument.h"
#include "structural/structural.h"

namespace {

template <typename T>
bool gatherAtoms(const int32_t* positions, int32_t n, int32_t limit, const T* in, T* out) {
    for (int32_t i = 0; i < n; ++i) {
        int32_t p = positions[i];
        if (p < 0) p += limit;
        if (uint32_t(p) >= uint32_t(limit)) return false;
        out[i] = in[p];
    }
    return true;
}

// The cells of y at the given positions over its first k axes (negative positions count from the
// end), in an array of shape (positionShape, the axes of y after the first k).
[[nodiscard]] Value gatherCells(const int32_t* positions, int32_t n, int32_t positionRank, const int32_t* positionShape, Value y,
                  int32_t k) {
    int32_t cellRank = y->rank - k;
    int32_t rank = positionRank + cellRank;
    if (rank > MAX_RANK) return fail(E_LIMIT);
    int32_t shape[2 * MAX_RANK + 2];
    std::memcpy(shape, positionShape, 4 * size_t(positionRank));
    std::memcpy(shape + positionRank, shapeData(y) + k, 4 * size_t(cellRank));
    int32_t limit = checkedProduct(k, shapeData(y));
    int32_t cellAtoms = checkedProduct(cellRank, shapeData(y) + k);
    int64_t atoms = int64_t(n) * cellAtoms;
    if (atoms > INT32_MAX) return fail(E_LIMIT);
    Value z = allocArray(y->type, int32_t(atoms), rank, shape);
    if (!z) return nullptr;
    int32_t size = storedElementSize(y->type);
    bool ok = true;
    if (cellAtoms == 1) {
        dispatchBySize(size, [&](auto tag) {
            using T = decltype(tag);
            ok = gatherAtoms(positions, n, limit, reinterpret_cast<const T*>(dataOf(y)), reinterpret_cast<T*>(dataOf(z)));
        });
    } else {
        size_t cellBytes = size_t(cellAtoms) * size_t(size);
        for (int32_t i = 0; i < n && ok; ++i) {
            int32_t p = positions[i];
            if (p < 0) p += limit;
            ok = uint32_t(p) < uint32_t(limit);
            if (ok) std::memcpy(dataOf(z) + size_t(i) * cellBytes, dataOf(y) + size_t(p) * cellBytes, cellBytes);
        }
    }
    return ok ? z : fail(E_INDEX);
}

// The indices one item of a boxed selection gives for an axis of length s: its values (an
// index list of any shape), or for a boxed item the complement of its contents. A complement
// is kept as its sorted excluded indices and listed only when atoms are gathered, so its size
// is bounded by the result's.
struct AxisSelection {
    Value indices = nullptr;
    int32_t length = 0;
    ScratchArray<int32_t> excluded;
    int32_t rank() const { return indices ? indices->rank : 1; }
    int64_t count() const { return indices ? indices->count : length - int64_t(excluded.size()); }
    // The indices not excluded, ascending; false after "ws full".
    [[nodiscard]] bool complement(ScratchArray<int32_t>& kept) const {
        if (!kept.allocate(size_t(count()))) return false;
        size_t next = 0, at = 0;
        for (int32_t i = 0; i < length; ++i) {
            if (next < excluded.size() && excluded[next] == i) ++next;
            else kept[at++] = i;
        }
        return true;
    }
};

[[nodiscard]] bool selectAxis(Value item, int32_t s, AxisSelection& axis) {
    if (item->type != T_BOX) return (axis.indices = normalizeIndices(s, item)) != nullptr;
    Value excluded = normalizeIndices(s, openValue(item, nullptr));
    if (!excluded) return false;
    axis.length = s;
    ScratchArray<int32_t>& e = axis.excluded;
    if (!e.allocate(size_t(excluded->count))) return false;
    std::copy(intsOf(excluded), intsOf(excluded) + excluded->count, e.begin());
    std::sort(e.begin(), e.end());
    e.shrink(size_t(std::unique(e.begin(), e.end()) - e.begin()));
    return true;
}

// The item `i` of a selection's contents, opened: a box's contents or an atom.
[[nodiscard]] Value selectionItem(Value contents, int32_t i) {
    if (contents->type == T_BOX) return boxesOf(contents)[i];
    Value atom = allocScalar(contents->type);
    if (atom) std::memcpy(dataOf(atom), dataOf(contents) + size_t(i) * storedElementSize(contents->type),
                          size_t(storedElementSize(contents->type)));
    return atom;
}

// One boxed selection (a boxed scalar x) applied to y.
[[nodiscard]] Value fromBoxed(Value x, Value y) {
    Value contents = boxesOf(x)[0];
    if (contents->rank > 1) return fail(E_RANK);
    int32_t k = itemCount(contents);
    if (k > y->rank) return fail(E_LENGTH);
    if (y->rank == 0) return copyArray(y);
    AxisSelection axes[MAX_RANK];  // k of them, k at most the rank
    int32_t shape[2 * MAX_RANK + 2], rank = 0;
    int64_t combinations = 1;
    for (int32_t a = 0; a < k; ++a) {
        AxisSelection& axis = axes[size_t(a)];
        Value item = selectionItem(contents, a);
        if (!item || !selectAxis(item, shapeData(y)[a], axis)) return nullptr;
        if (rank + axis.rank() > MAX_RANK) return fail(E_LIMIT);
        if (axis.indices) std::memcpy(shape + rank, shapeData(axis.indices), 4 * size_t(axis.rank()));
        else shape[rank] = int32_t(axis.count());
        rank += axis.rank();
        combinations = std::min(combinations * axis.count(), int64_t(INT32_MAX) + 1);
    }
    // A selection without atoms is only a shape: nothing is listed or gathered.
    int32_t cellRank = y->rank - k;
    int32_t cellAtoms = checkedProduct(cellRank, shapeData(y) + k);
    if (combinations == 0 || cellAtoms == 0) {
        if (rank + cellRank > MAX_RANK) return fail(E_LIMIT);
        std::memcpy(shape + rank, shapeData(y) + k, 4 * size_t(cellRank));
        return allocArray(y->type, 0, rank + cellRank, shape);
    }
    if (cellAtoms < 0 || combinations * cellAtoms > INT32_MAX ||
        !fitsValueLimit(arrayBytes(y->type, int32_t(combinations * cellAtoms), 0)))
        return fail(E_LIMIT);
    // Every list is now no longer than the result. Ravel positions of every combination
    // (odometer, last axis fastest), by mixed radix over axes whose product fits, as cells have atoms.
    ScratchArray<int32_t> complements[MAX_RANK];
    const int32_t* lists[MAX_RANK];
    for (int32_t a = 0; a < k; ++a) {
        const AxisSelection& axis = axes[size_t(a)];
        if (!axis.indices && !axis.complement(complements[size_t(a)])) return nullptr;
        lists[size_t(a)] = axis.indices ? intsOf(axis.indices) : complements[size_t(a)].data();
    }
    ScratchArray<int32_t> positions;
    if (!positions.allocate(size_t(combinations))) return nullptr;
    int32_t index[MAX_RANK + 1] = {};
    for (int64_t c = 0; c < combinations; ++c) {
        int32_t p = 0;
        for (int32_t a = 0; a < k; ++a) p = p * shapeData(y)[a] + lists[size_t(a)][index[a]];
        positions[size_t(c)] = p;
        for (int32_t a = k - 1; a >= 0 && ++index[a] == axes[size_t(a)].count(); --a) index[a] = 0;
    }
    return gatherCells(positions.data(), int32_t(combinations), rank, shape, y, k);
}

// The type of a catalogue's lists: the join of its non-empty contents (boolean if none).
uint32_t catalogueType(Value y) {
    uint32_t t = 0;
    for (int32_t i = 0; i < y->count; ++i) {
        Value c = boxesOf(y)[i];
        if (c->count == 0) continue;
        t = t ? joinType(t, c->type) : c->type;
        if (!t) {
            signalError(E_DOMAIN);
            return 0;
        }
    }
    return t ? t : T_BOOL;
}

}  // namespace

Value normalizeIndices(int32_t n, Value x) {
    if (!x) return nullptr;
    Value indices = asIntegers(x);
    if (!indices) return nullptr;
    Value z = allocLike(indices);
    if (!z) return nullptr;
    for (int32_t i = 0; i < indices->count; ++i) {
        int32_t v = intsOf(indices)[i];
        if (v < 0) v += n;
        if (v < 0 || v >= n) return fail(E_INDEX);
        intsOf(z)[i] = v;
    }
    return z;
}

Value selectCells(Value positions, Value y, int32_t k) {
    if (!positions || !y) return nullptr;
    return withIntegers(positions,
                        [y, k](const int32_t* ints, Value p) { return gatherCells(ints, p->count, p->rank, shapeData(p), y, k); });
}

Value from(Value x, Value y, Value self) {
    TempScope scope;
    if (x->type == T_BOX) {
        APPLY_DYAD_AT_RANK(x, y, self, 0, RANK_INFINITE, from);
        return scope.keep(fromBoxed(x, y));
    }
    Value indices = asIntegers(x);
    if (!indices) return scope.keep(nullptr);
    int32_t k = y->rank > 0 ? 1 : 0;
    return scope.keep(gatherCells(intsOf(indices), indices->count, indices->rank, shapeData(indices), y, k));
}

Value catalogue(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, 1, catalogue);
    if (y->type != T_BOX || y->count == 0) return box(y, self);
    TempScope scope;
    uint32_t t = catalogueType(y);
    if (!t) return scope.keep(nullptr);
    int32_t m = y->count;
    ScratchArray<Value> parts;
    ScratchArray<int32_t> index;
    if (!parts.allocate(size_t(m)) || !index.allocate(size_t(m), 0)) return scope.keep(nullptr);
    int32_t shape[MAX_RANK + 1], rank = 0;
    for (int32_t i = 0; i < m; ++i) {
        Value c = boxesOf(y)[i];
        if (c->type != t && c->count && !(c = convertOrDomain(t, c))) return scope.keep(nullptr);
        parts[size_t(i)] = c;
        if (rank + c->rank > MAX_RANK) return scope.keep(fail(E_LIMIT));
        std::memcpy(shape + rank, shapeData(c), 4 * size_t(c->rank));
        rank += c->rank;
    }
    int32_t total = checkedProduct(rank, shape);
    if (total < 0) return scope.keep(fail(E_LIMIT));
    Value z = allocArray(T_BOX, total, rank, shape);
    if (!z) return scope.keep(nullptr);
    size_t size = size_t(storedElementSize(t));
    for (int32_t j = 0; j < total; ++j) {
        Value list = allocList(t, m);
        if (!list) return scope.keep(nullptr);
        for (int32_t i = 0; i < m; ++i)
            std::memcpy(dataOf(list) + size_t(i) * size, dataOf(parts[size_t(i)]) + size_t(index[size_t(i)]) * size, size);
        boxesOf(z)[j] = list;
        for (int32_t i = m - 1; i >= 0 && ++index[size_t(i)] == parts[size_t(i)]->count; --i) index[size_t(i)] = 0;
    }
    return scope.keep(z);
}
