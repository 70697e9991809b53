// The adverbs that apply a verb to pieces of its argument: \ (prefix, infix), \. (suffix,
// outfix), /. (oblique, key) and } (amend, merge). Pieces are copied as item runs; no index
// tables or boxed intermediates are built. Fast path: the scans of +/ <./ >./ that give the
// same results in one pass (functions/prefix_scan.cpp).
#include <algorithm>
#include <cstring>
#include <vector>
#include "functions/gerund.h"
#include "functions/operators.h"
#include "functions/pieces.h"
#include "functions/prefix_scan.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "functions/trains.h"
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "arrays/scratch.h"
#include "core/errors.h"
#include "core/state.h"
#include "structural/cells.h"
#include "structural/structural.h"

namespace {

Value operandOf(Value self) { return bodyOf(self)->f; }

// Infix (Keep) and outfix (Remove): the verb on each run of k items of y, or on y without it.
template <PieceMode mode>
Value windowDyad(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, 0, 127, windowDyad<mode>);
    int32_t k;
    if (!scalarIntArg(x, k)) return nullptr;
    return applyToPieces(operandOf(self), y, windowPieces(k, itemCount(y)), mode);
}

Value prefixMonad(Value y, Value self) {
    Value scan = prefixScan(operandOf(self), y);
    if (scan || errorPending()) return scan;
    return applyToPieces(operandOf(self), y, prefixPieces(itemCount(y)), PieceMode::Keep);
}

Value suffixMonad(Value y, Value self) {
    return applyToPieces(operandOf(self), y, suffixPieces(itemCount(y)), PieceMode::Keep);
}

// The oblique lines of y taken as a table of cells of rank (rank y) - 2: line d holds the cells
// (i, j) with i + j = d, in increasing i.
Value obliqueMonad(Value y, Value self) {
    TempScope scope;
    Value u = operandOf(self);
    int32_t rows = y->rank >= 2 ? shapeData(y)[0] : 1;
    int32_t cols = y->rank >= 2 ? shapeData(y)[1] : y->rank == 1 ? shapeData(y)[0] : 1;
    int32_t cellRank = y->rank > 2 ? y->rank - 2 : 0;
    const int32_t* cellShape = shapeData(y) + (y->rank - cellRank);
    int64_t lineCount = rows && cols ? int64_t(rows) + cols - 1 : 0;
    if (lineCount > INT32_MAX) return fail(E_LIMIT);
    int32_t lines = int32_t(lineCount);
    if (lines == 0) {
        Value sample = bodyOf(u)->monad(constants.zero, u);
        if (!sample) return nullptr;
        int32_t shape[MAX_RANK + 1] = {0};
        std::memcpy(shape + 1, shapeData(sample), 4 * size_t(sample->rank));
        return scope.keep(allocArray(sample->type, 0, sample->rank + 1, shape));
    }
    int32_t cellAtoms = productOf(cellRank, cellShape);
    size_t cellBytes = size_t(cellAtoms) * storedElementSize(y->type);
    int32_t shape[MAX_RANK + 1];
    std::memcpy(shape + 1, cellShape, 4 * size_t(cellRank));
    // More lines than any non-empty result could hold, over cells without atoms: the longest
    // line stands for all.
    if (y->count == 0 && tooManyToVisit(lines)) {
        shape[0] = std::min(rows, cols);
        Value line = allocArray(y->type, 0, cellRank + 1, shape);
        return scope.keep(resultOverHugeFrame(1, &lines, line ? bodyOf(u)->monad(line, u) : nullptr));
    }
    ScratchArray<Value> results;
    if (!results.allocate(size_t(lines))) return nullptr;
    for (int32_t d = 0; d < lines; ++d) {
        int32_t first = std::max(0, d - cols + 1), last = std::min(d, rows - 1);
        shape[0] = last - first + 1;
        Value line = allocArray(y->type, shape[0] * cellAtoms, cellRank + 1, shape);
        if (!line) return nullptr;
        for (int32_t i = first; i <= last; ++i)
            std::memcpy(dataOf(line) + size_t(i - first) * cellBytes,
                        dataOf(y) + (size_t(i) * cols + (d - i)) * cellBytes, cellBytes);
        if (!(results[size_t(d)] = bodyOf(u)->monad(line, u))) return nullptr;
    }
    return scope.keep(assembleCells(1, &lines, results.data(), lines));
}

// x u/. y: u applied to the items of y that share an item of x, groups in order of first
// occurrence in x, items within a group in their order in y.
Value keyDyad(Value x, Value y, Value self) {
    TempScope scope;
    int32_t n = itemCount(x);
    if (n != itemCount(y)) return fail(E_LENGTH);
    Value c = applyDyad(x, x, prim(pid::INTEGERS));
    if (!c) return nullptr;
    if (c->type != T_INT || c->count != n) return fail(E_DOMAIN);
    const int32_t* first = intsOf(c);
    ScratchArray<int32_t> order;
    ScratchArray<Piece> pieces;
    if (!order.allocate(size_t(n))) return scope.keep(nullptr);
    for (int32_t i = 0; i < n; ++i) order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [first](int32_t a, int32_t b) { return first[a] < first[b]; });
    Value sorted = itemRange(y, 0, n);
    if (!sorted) return nullptr;
    size_t bytes = size_t(atomsPerItem(y)) * storedElementSize(y->type);
    for (int32_t i = 0; i < n; ++i)
        std::memcpy(dataOf(sorted) + size_t(i) * bytes, dataOf(y) + size_t(order[size_t(i)]) * bytes, bytes);
    for (int32_t i = 0; i < n; ++i) {
        if ((i == 0 || first[order[size_t(i)]] != first[order[size_t(i - 1)]]) && !pieces.push({i, 0}))
            return scope.keep(nullptr);
        ++pieces[pieces.size() - 1].length;
    }
    return scope.keep(openedPieces(operandOf(self), sorted, pieces));
}

// Indices as integers made non-negative against a length n; "index error" outside -n .. n-1.
Value normalisedIndices(Value i, int32_t n) {
    Value k = asIntegers(i);
    if (!k) return nullptr;
    Value z = allocShaped(T_INT, k);
    if (!z) return nullptr;
    for (int32_t j = 0; j < k->count; ++j) {
        int32_t v = intsOf(k)[j];
        if (v < -n || v >= n) return fail(E_INDEX);
        intsOf(z)[j] = v < 0 ? v + n : v;
    }
    return z;
}

// x u} y: a copy of y with the atoms at the ravel positions x u y replaced by the atoms of x.
Value amendDyad(Value x, Value y, Value self) {
    TempScope scope;
    if (x->type != y->type && !(isNumeric(x) && isNumeric(y))) return fail(E_DOMAIN);
    Value u = operandOf(self);
    Value i = normalisedIndices(bodyOf(u)->dyad(x, y, u), y->count);
    if (!i) return nullptr;
    if (x->rank > i->rank) return fail(E_RANK);
    if (std::memcmp(shapeData(x), shapeData(i) + (i->rank - x->rank), 4 * size_t(x->rank)) != 0)
        return fail(E_LENGTH);
    uint32_t t = joinType(x->type, y->type);
    Value cx = x->type == t ? x : convertOrDomain(t, x);
    Value z = cx ? convertOrDomain(t, y) : nullptr;
    if (!z) return nullptr;
    if (z == y && !(z = copyArray(y))) return nullptr;
    int32_t size = storedElementSize(t);
    for (int32_t j = 0; j < i->count && cx->count; ++j)
        std::memcpy(dataOf(z) + size_t(intsOf(i)[j]) * size, dataOf(cx) + size_t(j % cx->count) * size, size_t(size));
    return scope.keep(z);
}

// u} y: atom j of the result is atom j of item (u y)[j] of y.
Value mergeMonad(Value y, Value self) {
    TempScope scope;
    Value u = operandOf(self);
    int32_t n = itemCount(y), c = atomsPerItem(y);
    Value i = normalisedIndices(bodyOf(u)->monad(y, u), n);
    if (!i) return nullptr;
    int32_t itemRank = y->rank ? y->rank - 1 : 0;
    if (i->rank != itemRank) return fail(E_RANK);
    if (std::memcmp(shapeData(i), shapeData(y) + (y->rank - itemRank), 4 * size_t(itemRank)) != 0)
        return fail(E_LENGTH);
    Value z = allocArray(y->type, c, itemRank, shapeData(i));
    if (!z) return nullptr;
    int32_t size = storedElementSize(y->type);
    for (int32_t j = 0; j < c; ++j)
        std::memcpy(dataOf(z) + size_t(j) * size, dataOf(y) + (size_t(intsOf(i)[j]) * c + j) * size, size_t(size));
    return scope.keep(z);
}

Value pieceVerb(uint8_t id, MonadFn monad, DyadFn dyad, Value u, int32_t leftRank) {
    if (!isVerb(u)) return fail(E_DOMAIN);
    return makeFunction(id, T_VERB, monad, dyad, u, nullptr, nullptr, 127, leftRank, 127);
}

}  // namespace

Value prefixAdverb(Value u, Value) {
    if (isNoun(u)) return gerundTrain(u);
    return pieceVerb(pid::PREFIX, prefixMonad, windowDyad<PieceMode::Keep>, u, 0);
}

Value suffixAdverb(Value u, Value) { return pieceVerb(pid::SUFFIX, suffixMonad, windowDyad<PieceMode::Remove>, u, 0); }

Value obliqueAdverb(Value u, Value) { return pieceVerb(pid::OBLIQUE, obliqueMonad, keyDyad, u, 127); }

Value amendAdverb(Value u, Value) {
    if (isNoun(u) && !(u = constantVerb(u))) return nullptr;
    return pieceVerb(pid::AMEND, mergeMonad, amendDyad, u, 127);
}
