// u/"1 for u a scalar primitive, without a call of the insert per row: the results for the
// rank-1 cells (rows along the last axis) of a boolean, integer or floating array, exactly as
// the insert gives each row and the rank driver assembles them. Fast paths: +/ sums the rows
// in one pass (integers on wide registers where the processor has them; eight floating rows
// side by side, summed from the right as the insert sums);
// the other primitives combine whole columns, one application per column instead of one per
// atom.
#include "functions/row_insert.h"
#include <cstdint>
#include <vector>
#include "arrays/scratch.h"
#include "functions/operators.h"
#include "scalar/wide_lanes.h"

namespace {

// The frame of the rows: every axis but the last.
Value rowFrame(uint32_t type, Value y) {
    return allocArray(type, y->count / shapeData(y)[y->rank - 1], y->rank - 1, shapeData(y));
}

// The exact sum of each row, and whether every sum fits in 32 bits.
template <class T>
[[gnu::always_inline]] inline bool rowSums(const T* atoms, int32_t rows, int32_t n, int64_t* sums) {
    bool fits = true;
    for (int32_t r = 0; r < rows; ++r) {
        const T* row = atoms + size_t(r) * n;
        int64_t s = 0;
        for (int32_t i = 0; i < n; ++i) s += row[i];
        sums[r] = s;
        fits &= s >= INT32_MIN && s <= INT32_MAX;
    }
    return fits;
}

template <class T>
[[gnu::target("avx2")]] bool wideRowSums(const T* atoms, int32_t rows, int32_t n, int64_t* sums) {
    return rowSums(atoms, rows, n, sums);
}

// Integer and boolean rows are summed exactly; each row's sum is an integer when it fits in 32
// bits and floating otherwise, and one floating row makes the assembled result floating.
template <class T>
Value exactRowSums(Value y, const T* atoms, int32_t rows, int32_t n) {
    ScratchArray<int64_t> sums;
    if (!sums.allocate(size_t(rows))) return nullptr;
    bool fits = haveWideLanes() ? wideRowSums(atoms, rows, n, sums.data()) : rowSums(atoms, rows, n, sums.data());
    Value z = rowFrame(fits ? T_INT : T_FLOAT, y);
    if (!z) return nullptr;
    for (int32_t r = 0; r < rows; ++r) {
        if (fits) intsOf(z)[r] = int32_t(sums[size_t(r)]);
        else floatsOf(z)[r] = double(sums[size_t(r)]);
    }
    return z;
}

// Floating rows: acc = last atom, then acc = atom i + acc for i from the second-last down to the
// first, the order in which the insert combines items; a group of rows shares each step.
Value floatRowSums(Value y, int32_t rows, int32_t n) {
    Value z = rowFrame(T_FLOAT, y);
    if (!z) return nullptr;
    const double* atoms = floatsOf(y);
    double* out = floatsOf(z);
    constexpr int32_t kGroup = 8;
    int32_t r = 0;
    for (; r + kGroup <= rows; r += kGroup) {
        const double* base = atoms + size_t(r) * n;
        double acc[kGroup];
        for (int32_t g = 0; g < kGroup; ++g) acc[g] = base[size_t(g) * n + n - 1];
        for (int32_t i = n - 2; i >= 0; --i)
            for (int32_t g = 0; g < kGroup; ++g) acc[g] = base[size_t(g) * n + i] + acc[g];
        for (int32_t g = 0; g < kGroup; ++g) out[r + g] = acc[g];
    }
    for (; r < rows; ++r) {
        const double* row = atoms + size_t(r) * n;
        double acc = row[n - 1];
        for (int32_t i = n - 2; i >= 0; --i) acc = row[i] + acc;
        out[r] = acc;
    }
    return z;
}

Value sumRows(Value y, int32_t rows, int32_t n) {
    switch (y->type) {
    case T_BOOL: return exactRowSums(y, bytesOf(y), rows, n);
    case T_INT: return exactRowSums(y, intsOf(y), rows, n);
    default: return floatRowSums(y, rows, n);
    }
}

// Primitives whose results combine column by column exactly as row by row: their result type
// follows from the argument types alone (maximum, minimum, the comparisons), or, where an
// integer result can overflow into floating (+ - *), every integer value that a row keeps is
// exact in floating, so a row computed in floating because another row overflowed has the
// same values.
bool combinesByColumns(Value f) {
    static constexpr uint8_t kIds[] = {pid::MINUS, pid::TIMES, pid::FLOOR, pid::CEILING, pid::EQUAL, pid::NOT_EQUAL,
                                       pid::BOX, pid::OPEN, pid::DECREMENT, pid::INCREMENT};
    for (uint8_t id : kIds)
        if (isPrimitive(f, id)) return true;
    return false;
}

// Column i of y's rows into the column array (shaped as the frame).
template <class T>
void copyColumn(T* __restrict to, const T* __restrict from, int32_t i, int32_t rows, int32_t n) {
    for (int32_t r = 0; r < rows; ++r) to[r] = from[size_t(r) * n + i];
}

void loadColumn(Value column, Value y, int32_t i, int32_t rows, int32_t n) {
    switch (y->type) {
    case T_BOOL: return copyColumn(bytesOf(column), bytesOf(y), i, rows, n);
    case T_INT: return copyColumn(intsOf(column), intsOf(y), i, rows, n);
    default: return copyColumn(floatsOf(column), floatsOf(y), i, rows, n);
    }
}

// acc = column n-1, then acc = column i f acc for i from n-2 down to 0: row r of acc goes
// through the same steps as the insert of row r.
Value combineColumns(Value f, Value y, int32_t rows, int32_t n) {
    TempScope scope;
    Value acc = rowFrame(y->type, y), column = rowFrame(y->type, y);
    if (!acc || !column) return nullptr;
    loadColumn(acc, y, n - 1, rows, n);
    DyadFn dyad = bodyOf(f)->dyad;
    int32_t loopMark = tempMark();
    for (int32_t i = n - 2; i >= 0; --i) {
        loadColumn(column, y, i, rows, n);
        Value z = dyad(column, acc, f);
        if (z == column) z = copyArray(z);
        if (!z) return nullptr;
        acc = keepResult(z, loopMark);
    }
    return scope.keep(acc);
}

}  // namespace

bool isPrimitiveInsert(Value u) {
    if (!isVerb(u) || idOf(u) != pid::INSERT) return false;
    Value f = bodyOf(u)->f;
    return isVerb(f) && (idOf(f) == pid::PLUS || combinesByColumns(f));
}

Value insertRows(Value u, Value y) {
    if (y->rank < 2 || y->count == 0 || !(y->type & (T_BOOL | T_INT | T_FLOAT))) return nullptr;
    int32_t n = shapeData(y)[y->rank - 1], rows = y->count / n;
    if (n < 2) return nullptr;
    Value f = bodyOf(u)->f;
    return idOf(f) == pid::PLUS ? sumRows(y, rows, n) : combineColumns(f, y, rows, n);
}
