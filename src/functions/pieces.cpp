// Item runs and per-piece application shared by the prefix, infix, suffix and outfix adverbs,
// key and cut. Pieces are copied with one block move each; no index arrays are built.
#include "functions/pieces.h"
#include <algorithm>
#include <cstring>
#include "arrays/constructors.h"
#include "functions/function.h"
#include "arrays/scratch.h"
#include "core/errors.h"
#include "functions/rank.h"
#include "structural/structural.h"

namespace {

// A y-typed array of `items` items with y's item shape (lists for a scalar y).
Value itemsShaped(Value y, int32_t items) {
    int32_t shape[MAX_RANK + 1];
    int32_t rank = y->rank == 0 ? 1 : y->rank;
    shape[0] = items;
    for (int32_t a = 1; a < y->rank; ++a) shape[a] = shapeData(y)[a];
    int64_t count = int64_t(items) * atomsPerItem(y);
    if (count > INT32_MAX) return fail(E_LIMIT);
    return allocArray(y->type, int32_t(count), rank, shape);
}

size_t itemBytes(Value y) { return size_t(atomsPerItem(y)) * size_t(storedElementSize(y->type)); }

}  // namespace

Value itemRange(Value y, int32_t start, int32_t length) {
    Value z = itemsShaped(y, length);
    if (z && length > 0) std::memcpy(dataOf(z), dataOf(y) + size_t(start) * itemBytes(y), size_t(length) * itemBytes(y));
    return z;
}

Value itemsWithout(Value y, int32_t start, int32_t length) {
    int32_t n = itemCount(y);
    Value z = itemsShaped(y, n - length);
    if (!z) return nullptr;
    size_t bytes = itemBytes(y);
    std::memcpy(dataOf(z), dataOf(y), size_t(start) * bytes);
    std::memcpy(dataOf(z) + size_t(start) * bytes, dataOf(y) + size_t(start + length) * bytes,
                size_t(n - start - length) * bytes);
    return z;
}

Piece PieceSeries::operator[](int32_t i) const {
    int64_t from = i * startStep;
    int64_t length = std::min<int64_t>(firstLength + i * lengthStep, items - from);
    return {int32_t(from), int32_t(length)};
}

PieceSeries prefixPieces(int32_t n) { return {n, 0, 1, 1, n}; }

PieceSeries suffixPieces(int32_t n) { return {n, 1, n, -1, n}; }

PieceSeries windowPieces(int32_t k, int32_t n) {
    if (k < 0) {
        int64_t m = -int64_t(k);
        return {int32_t((n + m - 1) / m), m, m, 0, n};
    }
    // n + 1 empty windows of n = 2^31 - 1 items pass every count; count -1 says so.
    int64_t count = std::max<int64_t>(0, int64_t(n) - k + 1);
    return {count > INT32_MAX ? -1 : int32_t(count), 1, k, 0, n};
}

namespace {

Value pieceOf(Value y, Piece p, PieceMode mode) {
    return mode == PieceMode::Keep ? itemRange(y, p.start, p.length) : itemsWithout(y, p.start, p.length);
}

// The piece of the series with the most items: the series grow or shrink steadily, so it is
// the first or the last.
Piece longestPiece(const PieceSeries& pieces, PieceMode mode) {
    Piece first = pieces[0], last = pieces[pieces.count - 1];
    bool lastLonger = mode == PieceMode::Keep ? last.length > first.length : last.length < first.length;
    return lastLonger ? last : first;
}

}  // namespace

namespace {

// u's monad applied to the n pieces that piece(i) makes, the results assembled along a new axis.
template <class MakePiece>
[[nodiscard]] Value applyToEach(Value u, int32_t n, MakePiece piece) {
    TempScope scope;
    ScratchArray<Value> results;
    if (!results.allocate(size_t(n))) return nullptr;
    for (int32_t i = 0; i < n; ++i) {
        Value p = piece(i);
        if (!(results[size_t(i)] = p ? bodyOf(u)->monad(p, u) : nullptr)) return nullptr;
    }
    return scope.keep(assembleCells(1, &n, results.data(), n));
}

}  // namespace

Value applyToPieces(Value u, Value y, const PieceSeries& pieces, PieceMode mode) {
    TempScope scope;
    int32_t n = pieces.count;
    if (n < 0) return fail(E_LIMIT);
    if (n == 0) {
        Value sample = bodyOf(u)->monad(itemRange(y, 0, 0), u);
        return sample ? scope.keep(emptyOverFrame(1, &n, sample)) : nullptr;
    }
    if (y->count == 0 && tooManyToVisit(n)) {
        Value piece = pieceOf(y, longestPiece(pieces, mode), mode);
        return scope.keep(resultOverHugeFrame(1, &n, piece ? bodyOf(u)->monad(piece, u) : nullptr));
    }
    return applyToEach(u, n, [&](int32_t i) { return pieceOf(y, pieces[i], mode); });
}

Value openedPieces(Value u, Value y, const ScratchArray<Piece>& pieces) {
    if (pieces.empty()) return allocList(T_BOOL, 0);
    return applyToEach(u, int32_t(pieces.size()), [&](int32_t i) {
        return itemRange(y, pieces[size_t(i)].start, pieces[size_t(i)].length);
    });
}
