// Pieces of an argument for the adverbs and cut: runs of items copied into new arrays, and the
// assembly of the results a verb gives for each piece.
#pragma once
#include <vector>
#include "arrays/workspace.h"

// A new array of `length` items of y from item `start` (a scalar counts as a one-item list, so
// its pieces are lists).
[[nodiscard]] Value itemRange(Value y, int32_t start, int32_t length);
// A new array of y's items without the `length` items from `start`.
[[nodiscard]] Value itemsWithout(Value y, int32_t start, int32_t length);

struct Piece {
    int32_t start;
    int32_t length;
};

enum class PieceMode { Keep, Remove };

// u's monad applied to each piece (kept, or removed from y), the results assembled along a new
// leading axis. With no pieces u is applied once to y's items taken none at all, to learn the
// shape of the empty result, as the rank drivers do over an empty frame.
[[nodiscard]] Value applyToPieces(Value u, Value y, const std::vector<Piece>& pieces, PieceMode mode);

// The (start, length) rows of infix and outfix for a window k over n items: overlapping windows
// of k for k >= 0 (n + 1 empty ones for k = 0), consecutive pieces of |k| for k < 0.
std::vector<Piece> windowPieces(int32_t k, int32_t n);

// As applyToPieces, but with no pieces the result is the empty boolean list and u is not
// called (the opening of an empty list of boxed results), as cut gives.
[[nodiscard]] Value openedPieces(Value u, Value y, const std::vector<Piece>& pieces);
