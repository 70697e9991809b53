// Rank drivers: split arguments into cells at a rank, apply a cell function, assemble results.
#pragma once
#include "core/state.h"
#include "functions/function.h"

// Cell rank for a requested rank r on an argument of rank n (negative r counts from the end).
inline int32_t cellRankFor(int32_t r, int32_t n) {
    if (r >= 0) return r < n ? r : n;
    return n + r > 0 ? n + r : 0;
}

// More cells than the largest value has bytes, so more than any non-empty result could hold: such
// a frame only arises over an argument without atoms, where the cell function is called once for
// all the cells.
inline bool tooManyToVisit(int64_t cells) { return cells > session.maxValueBytes; }
// The empty result over a frame with a 0 axis: the frame followed by the shape of the one call's
// result, of its type.
[[nodiscard]] Value emptyOverFrame(int32_t frameRank, const int32_t* frame, Value sample);
// The same over a frame of too many cells to visit, whose one sample result must be
// empty ("limit error" otherwise); null when the sample is.
[[nodiscard]] Value resultOverHugeFrame(int32_t frameRank, const int32_t* frame, Value sample);

[[nodiscard]] Value monadAtRank(Value y, Value self, int32_t r, MonadFn cell);
[[nodiscard]] Value dyadAtRank(Value x, Value y, Value self, int32_t rl, int32_t rr, DyadFn cell);

// The calling convention of every verb entry: apply at rank when an argument has more axes.
#define APPLY_MONAD_AT_RANK(y, self, r, entry) \
    do { if ((r) < (y)->rank) return monadAtRank((y), (self), (r), (entry)); } while (0)
#define APPLY_DYAD_AT_RANK(x, y, self, rl, rr, entry)                 \
    do {                                                               \
        if ((rl) < (x)->rank || (rr) < (y)->rank)                      \
            return dyadAtRank((x), (y), (self), (rl), (rr), (entry));  \
    } while (0)
