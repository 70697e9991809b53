// Structural operations shared across subsystems (shape, joining, selection, boxing).
#pragma once
#include <vector>
#include "arrays/scratch.h"
#include "arrays/workspace.h"

// An array of the given shape (an integer list) whose atoms are y's repeated cyclically.
[[nodiscard]] Value reshapeAtoms(Value shape, Value y);
// The first (k >= 0) or last |k| items of y, padded with fill items.
[[nodiscard]] Value takeLeading(int32_t k, Value y);
// The cells of y addressed by ravel positions over its first k axes.
[[nodiscard]] Value selectCells(Value positions, Value y, int32_t k);
// x as integer indices made non-negative against an axis of length n ("index error" outside).
[[nodiscard]] Value normalizeIndices(int32_t n, Value x);
[[nodiscard]] Value generalTranspose(Value map, Value y);
// mask # y for a boolean list mask of y's item count: the items of y at the ones of the mask.
[[nodiscard]] Value compressItems(Value mask, Value y);
// (# i.@#) mask for a boolean list: the integer list of the positions of its ones.
[[nodiscard]] Value maskPositions(Value mask);
// The ravel of a scalar, y itself otherwise.
[[nodiscard]] Value atLeastList(Value y);

// The results of a verb applied cell by cell, assembled over the frame by the padding and type
// rules of open: the array that opening a boxed array of frame shape holding `cells` gives.
// A frame of rank 0 gives its one cell itself.
[[nodiscard]] Value assembleCells(int32_t frameRank, const int32_t* frameShape, const Value* cells, int32_t n);
// Copies contents (already of the destination's type) into the top-left corner of a cell of
// the given shape; contents of lower rank sit at index 0 of the leading axes they lack.
void placeCell(int32_t cellRank, const int32_t* cellShape, Value contents, char* destination);

// (n, n-1, ..., 1) #. d with the arithmetic of #., for the Lehmer digits of an anagram index: d
// holds the digits at positions first ... first + d.size() - 1 and every other digit is 0, so n
// may exceed any list a value can hold.
[[nodiscard]] Value descendingBaseValue(int64_t n, int64_t first, const ScratchArray<int32_t>& digits);
