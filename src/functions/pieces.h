// Pieces of an argument for the adverbs and cut: runs of items copied into new arrays, and the
// assembly of the results a verb gives for each piece.
#pragma once
#include <vector>
#include "arrays/scratch.h"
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

// The pieces of the prefix, suffix, infix and outfix adverbs, described rather than listed so
// that no host memory grows with their number: piece i starts at i * startStep and is
// firstLength + i * lengthStep items long, cut short at the end of the `items` items.
struct PieceSeries {
    int32_t count;
    int64_t startStep;
    int64_t firstLength;
    int64_t lengthStep;
    int32_t items;

    Piece operator[](int32_t i) const;
};

PieceSeries prefixPieces(int32_t n);
PieceSeries suffixPieces(int32_t n);
// The windows of infix and outfix for k over n items: overlapping windows of k for k >= 0
// (n + 1 empty ones for k = 0), consecutive pieces of |k| for k < 0. A count of -1 stands for
// more windows than a count can hold.
PieceSeries windowPieces(int32_t k, int32_t n);

// u's monad applied to each piece (kept, or removed from y), the results assembled along a new
// leading axis. With no pieces u is applied once to y's items taken none at all, to learn the
// shape of the empty result, as the rank drivers do over an empty frame; and with more pieces
// than any non-empty result could hold (which only an argument without atoms has), once to the
// longest piece, whose result must then be empty.
[[nodiscard]] Value applyToPieces(Value u, Value y, const PieceSeries& pieces, PieceMode mode);

// u applied to each of the listed pieces (kept); with no pieces the result is the empty boolean
// list and u is not called (the opening of an empty list of boxed results), as cut and key give.
[[nodiscard]] Value openedPieces(Value u, Value y, const ScratchArray<Piece>& pieces);
