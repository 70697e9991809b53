// Rank drivers: split arguments into cells, apply a cell function, assemble the results.
// One cell array per argument is reused for every cell (a cell is copied in only when it
// changes), and results are assembled directly by the opening rules, with no boxed intermediate.
#include "functions/rank.h"
#include <cstring>
#include "arrays/constructors.h"
#include "arrays/scratch.h"
#include "core/errors.h"
#include "core/state.h"
#include "structural/cells.h"
#include "structural/structural.h"

namespace {

// The cell a driver passes for an argument without atoms: boolean zeros of the cell's shape.
[[nodiscard]] Value fillCell(int32_t rank, const int32_t* shape) {
    // One byte per boolean atom, so the atom count is also the byte size to clear.
    int32_t count = productOf(rank, shape);
    Value cell = allocArray(T_BOOL, count, rank, shape);
    if (cell) std::memset(dataOf(cell), 0, size_t(count));
    return cell;
}

// A cell function must not hand back the reused cell array; if one does, keep a copy instead.
[[nodiscard]] Value detach(Value result, Value cellArray) { return result == cellArray ? copyArray(result) : result; }

// Pairs an argument with the one array its cells are copied into. `loaded` is the index of the
// cell now in that array, -1 before the first copy; the driver sets `cellBytes` once it knows the
// allocation succeeded.
struct CellSource {
    Value arg;
    Value cell;
    size_t cellBytes;
    int32_t loaded = -1;

    // False when the cell array had to be replaced and could not be.
    [[nodiscard]] bool load(int32_t index) {
        if (index == loaded) return true;
        // This may put a different array in `cell`, so the drivers read the field again after a
        // load instead of holding the earlier pointer.
        if (!(cell = refillableCell(cell))) return false;
        std::memcpy(dataOf(cell), dataOf(arg) + size_t(index) * cellBytes, cellBytes);
        loaded = index;
        return true;
    }
};

// Allocates without filling: the cell's shape is the last `cellRank` axes, so an argument of shape
// 2 3 4 at cell rank 1 gives a list of 4.
[[nodiscard]] Value cellArrayFor(Value arg, int32_t cellRank) {
    const int32_t* shape = shapeData(arg) + (arg->rank - cellRank);
    return allocArray(arg->type, productOf(cellRank, shape), cellRank, shape);
}

}  // namespace

Value emptyOverFrame(int32_t frameRank, const int32_t* frame, Value sample) {
    int32_t rank = frameRank + sample->rank;
    // Checked before the copies below, which rely on the combined rank fitting the buffer. A frame
    // 0 3 with a sample of shape 2 yields shape 0 3 2.
    if (rank > MAX_RANK) return fail(E_LIMIT);
    int32_t shape[2 * MAX_RANK + 2];
    std::memcpy(shape, frame, 4 * size_t(frameRank));
    std::memcpy(shape + frameRank, shapeData(sample), 4 * size_t(sample->rank));
    return allocArray(sample->type, 0, rank, shape);
}

Value resultOverHugeFrame(int32_t frameRank, const int32_t* frame, Value sample) {
    if (!sample) return nullptr;
    if (sample->count != 0) return fail(E_LIMIT);
    return emptyOverFrame(frameRank, frame, sample);
}

// Shape 2 3 4 with r = 1 gives k = 1, frame 2 3 and six cells of 4 atoms; r = -1 gives k = 2,
// frame 2 and two cells of shape 3 4.
Value monadAtRank(Value y, Value self, int32_t r, MonadFn cell) {
    TempScope scope;
    if (!y) return nullptr;
    int32_t k = cellRankFor(r, y->rank), frameRank = y->rank - k;
    const int32_t* shape = shapeData(y);
    int32_t cells = checkedProduct(frameRank, shape);
    if (cells < 0) return scope.keep(fail(E_LIMIT));
    // With a 0 in the frame there is no cell to visit, so one call on a fill cell supplies the
    // result's type and trailing shape.
    if (cells == 0) {
        Value fill = fillCell(k, shape + frameRank);
        Value sample = fill ? cell(fill, self) : nullptr;
        if (!sample) return scope.keep(nullptr);
        return scope.keep(emptyOverFrame(frameRank, shape, sample));
    }
    CellSource source{y, cellArrayFor(y, k), 0};
    if (!source.cell) return scope.keep(nullptr);
    source.cellBytes = size_t(source.cell->count) * size_t(storedElementSize(y->type));
    // The cell goes in without a load, because an argument with this many cells has no atoms to
    // copy.
    if (tooManyToVisit(cells)) return scope.keep(resultOverHugeFrame(frameRank, shape, cell(source.cell, self)));
    ScratchArray<Value> results;
    if (!results.allocate(size_t(cells))) return scope.keep(nullptr);
    for (int32_t i = 0; i < cells; ++i) {
        if (!source.load(i)) return scope.keep(nullptr);
        // Results wait here until assembly while the cell array is refilled on the next pass, so a
        // result sharing that array would be overwritten.
        Value z = detach(cell(source.cell, self), source.cell);
        if (!z) return scope.keep(nullptr);
        results[size_t(i)] = z;
    }
    return scope.keep(assembleCells(frameRank, shape, results.data(), cells));
}

Value dyadAtRank(Value x, Value y, Value self, int32_t rl, int32_t rr, DyadFn cell) {
    TempScope scope;
    if (!x || !y) return nullptr;
    int32_t kx = cellRankFor(rl, x->rank), fx = x->rank - kx;
    int32_t ky = cellRankFor(rr, y->rank), fy = y->rank - ky;
    bool xShort = fx <= fy;
    int32_t shortLength = xShort ? fx : fy, longLength = xShort ? fy : fx;
    const int32_t* longShape = shapeData(xShort ? y : x);
    const int32_t* shortShape = shapeData(xShort ? x : y);
    // The shorter frame must match the trailing axes of the longer one: frames 3 and 2 3 agree,
    // frames 2 and 2 3 give a length error.
    for (int32_t i = 0; i < shortLength; ++i)
        if (shortShape[i] != longShape[longLength - shortLength + i]) return scope.keep(fail(E_LENGTH));
    int32_t outer = checkedProduct(longLength - shortLength, longShape);
    int32_t common = checkedProduct(shortLength, longShape + (longLength - shortLength));
    // Multiplied in 64 bits, since two factors that each fit can overflow together; the 32-bit
    // `total` below depends on this check.
    if (outer < 0 || common < 0 || int64_t(outer) * common > INT32_MAX) return scope.keep(fail(E_LIMIT));

    if (outer == 0 || common == 0) {
        // One argument can still have atoms when the other has none. It then contributes its real
        // first cell to the sample call, and the empty one contributes zeros.
        Value cx = x->count ? cellArrayFor(x, kx) : fillCell(kx, shapeData(x) + fx);
        Value cy = y->count ? cellArrayFor(y, ky) : fillCell(ky, shapeData(y) + fy);
        if (!cx || !cy) return scope.keep(nullptr);
        if (x->count) std::memcpy(dataOf(cx), dataOf(x), size_t(cx->count) * storedElementSize(x->type));
        if (y->count) std::memcpy(dataOf(cy), dataOf(y), size_t(cy->count) * storedElementSize(y->type));
        Value sample = cell(cx, cy, self);
        if (!sample) return scope.keep(nullptr);
        return scope.keep(emptyOverFrame(longLength, longShape, sample));
    }

    CellSource sx{x, cellArrayFor(x, kx), 0};
    CellSource sy{y, cellArrayFor(y, ky), 0};
    if (!sx.cell || !sy.cell) return scope.keep(nullptr);
    sx.cellBytes = size_t(sx.cell->count) * size_t(storedElementSize(x->type));
    sy.cellBytes = size_t(sy.cell->count) * size_t(storedElementSize(y->type));
    // References, not copies: a load through them must update the `sx.cell` and `sy.cell` that are
    // passed to the cell function in x, y order.
    CellSource& longSource = xShort ? sy : sx;
    CellSource& shortSource = xShort ? sx : sy;
    int32_t total = outer * common;
    if (tooManyToVisit(total)) {
        if (!sx.load(0) || !sy.load(0)) return scope.keep(nullptr);
        return scope.keep(resultOverHugeFrame(longLength, longShape, cell(sx.cell, sy.cell, self)));
    }
    ScratchArray<Value> results;
    if (!results.allocate(size_t(total))) return scope.keep(nullptr);
    for (int32_t i = 0; i < total; ++i) {
        // With frames 3 and 2 3, `common` is 3 and `total` 6: the long side loads cells 0 to 5
        // while the short side loads 0 1 2 0 1 2. When `common` is 1 the short cell is copied once
        // and stays loaded.
        if (!longSource.load(i) || !shortSource.load(i % common)) return scope.keep(nullptr);
        Value z = cell(sx.cell, sy.cell, self);
        // The function may hand back either argument's array, so both are checked; a null result
        // passes through to the test below.
        z = detach(detach(z, sx.cell), sy.cell);
        if (!z) return scope.keep(nullptr);
        results[size_t(i)] = z;
    }
    return scope.keep(assembleCells(longLength, longShape, results.data(), total));
}
