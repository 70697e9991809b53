// Display: the format monad's picture of a value printed as console lines, planes separated by
// blank lines (row_picture.cpp draws them); and a picture as one literal table (toTable), used
// for box contents.
#include "format/display.h"
#include "format/row_picture.h"
#include <cstring>
#include "arrays/workspace.h"
#include "functions/primitive_entries.h"
#include "core/errors.h"

namespace {

// Plane counts saturate here, far above anything that could be built or printed.
constexpr int64_t kCountCeiling = int64_t(1) << 40;

int64_t saturatedProduct(int64_t a, int64_t b) {
    if (a == 0 || b == 0) return 0;
    return a > kCountCeiling / b ? kCountCeiling : a * b;
}

// A literal array seen as planes of rows: the last axis is the row, the one before it the rows.
struct PlaneShape {
    int32_t rows;
    int32_t columns;
    int64_t planes;
};

PlaneShape planeShapeOf(Value t) {
    int32_t r = t->rank;
    const int32_t* s = shapeData(t);
    PlaneShape p{r < 2 ? 1 : s[r - 2], r < 1 ? 1 : s[r - 1], 1};
    for (int32_t i = 0; i < r - 2; ++i) p.planes = saturatedProduct(p.planes, s[i]);
    return p;
}

// All blank lines between the planes: the sum over i of s[0]*...*s[i], less one per axis.
int64_t totalBlankLines(Value t) {
    int32_t r = t->rank;
    const int32_t* s = shapeData(t);
    int64_t total = 0, product = 1;
    for (int32_t i = 0; i <= r - 3; ++i) {
        product = saturatedProduct(product, s[i]);
        total += product;
    }
    return r > 2 ? total - (r - 2) : 0;
}

// The number of console lines of t: the rows of every plane and the blank lines between them.
int64_t lineCount(Value t) {
    PlaneShape g = planeShapeOf(t);
    if (g.rows == 0 || g.planes == 0) return 0;
    return saturatedProduct(g.rows, g.planes) + totalBlankLines(t);
}

Value stackPlanes(Value t) {
    PlaneShape g = planeShapeOf(t);
    int64_t lines = lineCount(t);
    if (lines > INT32_MAX || lines * g.columns > INT32_MAX) return fail(E_LIMIT);
    int32_t shape[2] = {int32_t(lines), g.columns};
    Value z = allocArray(T_CHAR, int32_t(lines * g.columns), 2, shape);
    if (!z || z->count == 0) return z;
    char* out = charsOf(z);
    std::memset(out, ' ', size_t(z->count));
    size_t block = size_t(g.rows) * size_t(g.columns);
    const char* in = charsOf(t);
    for (int64_t k = 0; k < g.planes; ++k, in += block, out += block) {
        if (k > 0) out += size_t(blankLinesBefore(k, t->rank, shapeData(t))) * size_t(g.columns);
        std::memcpy(out, in, block);
    }
    return z;
}

}  // namespace

int32_t blankLinesBefore(int64_t k, int32_t rank, const int32_t* shape) {
    int32_t lines = 1;
    int64_t period = 1;
    for (int32_t j = 1; j <= rank - 3; ++j) {
        int64_t axis = shape[rank - 2 - j];
        if (axis == 0 || period > k / axis) break;
        period *= axis;
        if (k % period != 0) break;
        ++lines;
    }
    return lines;
}

Value displayValue(Value y) {
    if (!y) return nullptr;
    int32_t mark = tempMark();
    Value shown = printPictureRows(y) ? y : nullptr;
    releaseTo(mark);
    return shown;
}

Value toTable(Value t) {
    if (!t) return nullptr;
    if (t->rank == 2) return t;
    if (t->rank > 2) return stackPlanes(t);
    int32_t shape[2] = {1, t->rank == 0 ? 1 : t->count};
    Value z = allocArray(T_CHAR, t->count, 2, shape);
    if (z) std::memcpy(charsOf(z), charsOf(t), size_t(t->count));
    return z;
}

Value formatTable(Value y) {
    TempScope scope;
    return scope.keep(toTable(formatMonad(y, nullptr)));
}
