// Shared by the searching and sorting verbs: the index-of engine on array views (so callers can
// search a reshaped argument without copying it) and the gathering of items by position.
#pragma once
#include <cstdint>
#include "arrays/array.h"
#include "arrays/scratch.h"

// An array's type, shape and data, possibly with a shape other than the block's own.
struct NounView {
    uint32_t type;
    int32_t count;
    int32_t rank;
    const int32_t* shape;
    const char* data;
};
inline NounView viewOf(Value a) { return {a->type, a->count, a->rank, shapeData(a), dataOf(a)}; }

// The result of x i. y before it becomes a value: one index per cell of y over the frame
// (the first frameRank axes of y), or one index repeated when no atom had to be compared.
struct SearchOutcome {
    int32_t frameRank = 0;
    int32_t count = 0;
    bool uniform = true;
    int32_t fill = 0;
    ScratchArray<int32_t> indices;
    int32_t at(int32_t i) const { return uniform ? fill : indices[size_t(i)]; }
};

// x i. y into host memory; false (with the error signalled) when the frame cannot be counted
// in 32 bits or a comparison failed.
[[nodiscard]] bool searchItems(const NounView& x, const NounView& y, SearchOutcome& out);

// The items of a (a scalar being its own single item) at positions that are all within range,
// as an array of n items.
[[nodiscard]] Value gatherItems(Value a, const int32_t* positions, int32_t n);

// The least and greatest of n >= 1 integers (on wide registers where the processor has them).
void integerBounds(const int32_t* v, int32_t n, int32_t& low, int32_t& high);
