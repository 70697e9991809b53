// Boxing: box, open (and the assembly of cell results it shares with the rank drivers), raze,
// link, raze-in and the constant verbs. Fast paths: open copies a content that fills its cell as
// one block; raze of contents that agree in type and item shape is one allocation and one copy
// per content.
#include <cstring>
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "functions/primitive_entries.h"
#include "session/errors.h"
#include "session/state.h"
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
