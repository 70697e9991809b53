// Boxing: box, open (and the assembly of cell results it shares with the rank drivers), raze,
// link, raze-in and the constant verbs. Fast paths: open copies a content that fills its cell as
// one block; raze of contents that agree in type and item shape is one allocation and one copy
// per content.
#include <cstring>
#include "arrays/scratch.h"
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "functions/function.h"
#include "functions/primitive_entries.h"
#include "functions/primitives.h"
#include "core/errors.h"
#include "core/state.h"
#include "structural/cells.h"
#include "structural/structural.h"

namespace {

bool sameShape(Value a, int32_t rank, const int32_t* shape) {
    return a->rank == rank && std::memcmp(shapeData(a), shape, 4 * size_t(rank)) == 0;
}

// The type of the assembled result: the join of the contents that have atoms (boolean if none).
uint32_t assembledType(const Value* cells, int32_t n) {
    uint32_t t = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (cells[i]->count == 0) continue;
        t = t ? joinType(t, cells[i]->type) : cells[i]->type;
        if (!t) {
            signalError(E_DOMAIN);
            return 0;
        }
    }
    return t ? t : T_BOOL;
}

// The largest rank, and per axis (aligned on the right) the largest length; axes a content
// does not reach count as 1.
int32_t assembledCellShape(const Value* cells, int32_t n, int32_t* cellShape) {
    int32_t r = 0;
    for (int32_t i = 0; i < n; ++i) r = cells[i]->rank > r ? cells[i]->rank : r;
    for (int32_t j = 0; j < r; ++j) cellShape[j] = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t q = cells[i]->rank, lead = r - q;
        for (int32_t j = 0; j < r; ++j) {
            int32_t length = j < lead ? 1 : shapeData(cells[i])[j - lead];
            if (length > cellShape[j]) cellShape[j] = length;
        }
    }
    return r;
}

}  // namespace

void placeCell(int32_t cellRank, const int32_t* cellShape, Value contents, char* destination) {
    int32_t padded[MAX_RANK + 1];
    int32_t lead = cellRank - contents->rank;
    for (int32_t j = 0; j < cellRank; ++j) padded[j] = j < lead ? 1 : shapeData(contents)[j - lead];
    copyRegion(storedElementSize(contents->type), cellRank, padded, dataOf(contents), padded, nullptr, destination,
               cellShape, nullptr);
}

Value assembleCells(int32_t frameRank, const int32_t* frameShape, const Value* cells, int32_t n) {
    if (frameRank == 0) return cells[0];
    if (n == 0) return allocArray(T_BOOL, 0, frameRank, frameShape);
    TempScope scope;
    uint32_t t = assembledType(cells, n);
    if (!t) return scope.keep(nullptr);
    int32_t shape[2 * MAX_RANK + 2];
    int32_t r = assembledCellShape(cells, n, shape + frameRank);
    std::memcpy(shape, frameShape, 4 * size_t(frameRank));
    int32_t cellAtoms = checkedProduct(r, shape + frameRank);
    if (cellAtoms < 0 || int64_t(cellAtoms) * n > INT32_MAX) return scope.keep(fail(E_LIMIT));
    if (frameRank + r > MAX_RANK) return scope.keep(fail(E_LIMIT));
    Value z = allocArray(t, cellAtoms * n, frameRank + r, shape);
    if (!z) return scope.keep(nullptr);
    size_t cellBytes = size_t(cellAtoms) * size_t(storedElementSize(t));
    const int32_t* cellShape = shape + frameRank;
    for (int32_t i = 0; i < n; ++i) {
        char* destination = dataOf(z) + size_t(i) * cellBytes;
        Value c = cells[i];
        if (c->count == 0) {
            fillAtoms(t, cellAtoms, destination);
            continue;
        }
        if (c->type != t && !(c = convertOrDomain(t, c))) return scope.keep(nullptr);
        if (sameShape(c, r, cellShape)) {
            std::memcpy(destination, dataOf(c), cellBytes);
            continue;
        }
        fillAtoms(t, cellAtoms, destination);
        placeCell(r, cellShape, c, destination);
    }
    return scope.keep(z);
}

Value box(Value y, Value) { return scalarBox(copyArray(y)); }

Value openValue(Value y, Value) {
    if (y->type != T_BOX) return copyArray(y);
    if (y->count == 0) return allocArray(T_BOOL, 0, y->rank, shapeData(y));
    return assembleCells(y->rank, shapeData(y), boxesOf(y), y->count);
}

namespace {

// Copies a short run inline (word by word), a long one with memcpy: raze moves many small contents.
inline void copyRun(char* dst, const char* src, size_t bytes) {
    if (bytes > 64) {
        std::memcpy(dst, src, bytes);
        return;
    }
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) std::memcpy(dst + i, src + i, 16);
    if (i + 8 <= bytes) {
        std::memcpy(dst + i, src + i, 8);
        i += 8;
    }
    for (; i < bytes; ++i) dst[i] = src[i];
}

// Raze in one allocation when every content has the first one's type and, for a largest rank r
// above 1, rank r or r-1 with the common item shape. Null (nothing signalled) otherwise.
[[nodiscard]] Value razeDirect(Value y) {
    const Value* contents = boxesOf(y);
    int32_t n = y->count;
    uint32_t t = contents[0]->type;
    int32_t r = 0;
    int64_t atoms = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (contents[i]->type != t) return nullptr;
        r = contents[i]->rank > r ? contents[i]->rank : r;
        atoms += contents[i]->count;
    }
    // Scalars and lists: every atom is an item. Otherwise the item shape comes from a content of rank r.
    int64_t items = atoms;
    int32_t shape[MAX_RANK + 1];
    if (r > 1) {
        const int32_t* itemShape = nullptr;
        for (int32_t i = 0; i < n && !itemShape; ++i)
            if (contents[i]->rank == r) itemShape = shapeData(contents[i]) + 1;
        items = 0;
        for (int32_t i = 0; i < n; ++i) {
            Value c = contents[i];
            bool whole = c->rank == r;
            if (c->rank < r - 1 || std::memcmp(shapeData(c) + (whole ? 1 : 0), itemShape, 4 * size_t(r - 1)) != 0)
                return nullptr;
            items += whole ? shapeData(c)[0] : 1;
        }
        std::memcpy(shape + 1, itemShape, 4 * size_t(r - 1));
    }
    if (items > INT32_MAX || atoms > INT32_MAX) return fail(E_LIMIT);
    shape[0] = int32_t(items);
    Value z = allocArray(t, int32_t(atoms), r > 1 ? r : 1, shape);
    if (!z) return nullptr;
    char* out = dataOf(z);
    size_t size = size_t(storedElementSize(t));
    for (int32_t i = 0; i < n; ++i) {
        size_t bytes = size_t(contents[i]->count) * size;
        copyRun(out, dataOf(contents[i]), bytes);
        out += bytes;
    }
    return z;
}

[[nodiscard]] Value razeByAppending(Value y) {
    Value z = boxesOf(y)[0];
    for (int32_t i = 1; i < y->count && z; ++i) {
        int32_t mark = tempMark();
        z = keepResult(append(z, boxesOf(y)[i], nullptr), mark);
    }
    return z ? atLeastList(z) : nullptr;
}

}  // namespace

Value raze(Value y, Value) {
    if (y->type != T_BOX || y->count == 0) return ravel(y, nullptr);
    TempScope scope;
    Value z = razeDirect(y);
    if (!z && !errorPending()) z = razeByAppending(y);
    return scope.keep(z);
}

Value linkVerb(Value x, Value y, Value) {
    TempScope scope;
    Value left = box(x, nullptr);
    Value right = y->type == T_BOX && y->count ? y : box(y, nullptr);
    if (!left || !right) return scope.keep(nullptr);
    return scope.keep(append(left, right, nullptr));
}

// Membership is the dyad of e., reached through the primitive table.
Value razeIn(Value y, Value) {
    TempScope scope;
    Value all = raze(y, nullptr);
    Value membership = primitiveValue(0xc5);
    if (!all || !membership) return scope.keep(nullptr);
    int32_t n = y->count;
    if (n == 0) {
        int32_t shape[MAX_RANK + 1];
        std::memcpy(shape, shapeData(y), 4 * size_t(y->rank));
        shape[y->rank] = all->count;
        return scope.keep(allocArray(T_BOOL, 0, y->rank + 1, shape));
    }
    ScratchArray<Value> rows;
    if (!rows.allocate(size_t(n))) return scope.keep(nullptr);
    for (int32_t i = 0; i < n; ++i) {
        Value contents = y->type == T_BOX ? boxesOf(y)[i] : selectCells(scalarInt(i), ravel(y, nullptr), 1);
        Value row = applyDyad(all, contents, membership);
        if (!row) return scope.keep(nullptr);
        rows[size_t(i)] = row;
    }
    return scope.keep(assembleCells(y->rank, shapeData(y), rows.data(), n));
}

Value zeroMonad(Value y, Value) { return y ? scalarBool(false) : nullptr; }
Value zeroDyad(Value x, Value y, Value) { return x && y ? scalarBool(false) : nullptr; }
Value oneMonad(Value y, Value) { return y ? scalarBool(true) : nullptr; }
Value oneDyad(Value x, Value y, Value) { return x && y ? scalarBool(true) : nullptr; }
Value infinityMonad(Value y, Value) { return y ? scalarFloat(session.infinity) : nullptr; }
Value infinityDyad(Value x, Value y, Value) { return x && y ? scalarFloat(session.infinity) : nullptr; }
