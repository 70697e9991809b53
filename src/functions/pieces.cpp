// Item runs and per-piece application shared by the prefix, infix, suffix and outfix adverbs,
// key and cut. Pieces are copied with one block move each; no index arrays are built.
#include "functions/pieces.h"
#include <cstring>
#include "arrays/constructors.h"
#include "functions/function.h"
#include "core/errors.h"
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

Value applyToPieces(Value u, Value y, const std::vector<Piece>& pieces, PieceMode mode) {
    TempScope scope;
    MonadFn monad = bodyOf(u)->monad;
    int32_t n = int32_t(pieces.size());
    if (n == 0) {
        Value sample = monad(itemRange(y, 0, 0), u);
        if (!sample) return nullptr;
        int32_t shape[MAX_RANK + 1];
        if (sample->rank + 1 > MAX_RANK) return fail(E_LIMIT);
        shape[0] = 0;
        std::memcpy(shape + 1, shapeData(sample), 4 * size_t(sample->rank));
        return scope.keep(allocArray(sample->type, 0, sample->rank + 1, shape));
    }
    std::vector<Value> results(size_t(n), nullptr);
    for (int32_t i = 0; i < n; ++i) {
        const Piece& p = pieces[size_t(i)];
        Value piece = mode == PieceMode::Keep ? itemRange(y, p.start, p.length) : itemsWithout(y, p.start, p.length);
        Value z = piece ? monad(piece, u) : nullptr;
        if (!z) return nullptr;
        results[size_t(i)] = z;
    }
    return scope.keep(assembleCells(1, &n, results.data(), n));
}

std::vector<Piece> windowPieces(int32_t k, int32_t n) {
    std::vector<Piece> pieces;
    int64_t m = k < 0 ? -int64_t(k) : k;
    int64_t rows = k < 0 ? (n + m - 1) / m : std::max<int64_t>(0, n - int64_t(k) + 1);
    int64_t step = k < 0 ? m : 1;
    pieces.reserve(size_t(rows));
    for (int64_t i = 0; i < rows; ++i) {
        int64_t start = i * step;
        int64_t length = i == rows - 1 ? std::min<int64_t>(m, n - start) : m;
        pieces.push_back({int32_t(start), int32_t(length)});
    }
    return pieces;
}

Value openedPieces(Value u, Value y, const std::vector<Piece>& pieces) {
    if (pieces.empty()) return allocList(T_BOOL, 0);
    return applyToPieces(u, y, pieces, PieceMode::Keep);
}
