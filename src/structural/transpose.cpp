// Transpose (|:) in its monadic, open and boxed forms, and the general axis-map transpose.
// Fast path: the exchange of a table's two axes is a direct matrix transpose.
#include <algorithm>
#include <cstring>
#include "arrays/constructors.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "core/errors.h"
#include "scalar/wide_lanes.h"
#include "structural/cells.h"
#include "structural/integer_argument.h"
#include "structural/structural.h"

namespace {

// A plain loop writing the result in order: for tables of one- and sixteen-byte atoms, and for
// all of them on processors without the wide registers.
template <typename T>
void transposeTable(const T* in, T* out, int32_t rows, int32_t cols) {
    for (int32_t j = 0; j < cols; ++j) {
        const T* column = in + j;
        for (int32_t i = 0; i < rows; ++i) *out++ = column[size_t(i) * size_t(cols)];
    }
}

using Lanes32 = uint32_t __attribute__((vector_size(32)));
using Lanes64 = uint64_t __attribute__((vector_size(32)));

// An 8 by 8 square of four-byte atoms, its rows `inStride` atoms apart, written transposed to
// rows `outStride` apart: pairs of rows interleaved by one atom, then by two, then by four.
[[gnu::always_inline]] inline void squareTranspose(const uint32_t* in, size_t inStride, uint32_t* out, size_t outStride) {
    Lanes32 r[8], t[8], s[8];
    for (int k = 0; k < 8; ++k) r[k] = loadLanes<Lanes32>(in + size_t(k) * inStride);
    for (int k = 0; k < 8; k += 2) {
        t[k] = __builtin_shufflevector(r[k], r[k + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[k + 1] = __builtin_shufflevector(r[k], r[k + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    for (int k = 0; k < 8; k += 4)
        for (int h = 0; h < 2; ++h) {
            s[k + 2 * h] = __builtin_shufflevector(t[k + h], t[k + h + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            s[k + 2 * h + 1] = __builtin_shufflevector(t[k + h], t[k + h + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        }
    for (int k = 0; k < 4; ++k) {
        storeLanes(out + size_t(k) * outStride, __builtin_shufflevector(s[k], s[k + 4], 0, 1, 2, 3, 8, 9, 10, 11));
        storeLanes(out + size_t(k + 4) * outStride, __builtin_shufflevector(s[k], s[k + 4], 4, 5, 6, 7, 12, 13, 14, 15));
    }
}

// A 4 by 4 square of eight-byte atoms, the same way: by one atom, then by two.
[[gnu::always_inline]] inline void squareTranspose(const uint64_t* in, size_t inStride, uint64_t* out, size_t outStride) {
    Lanes64 r0 = loadLanes<Lanes64>(in), r1 = loadLanes<Lanes64>(in + inStride);
    Lanes64 r2 = loadLanes<Lanes64>(in + 2 * inStride), r3 = loadLanes<Lanes64>(in + 3 * inStride);
    Lanes64 t0 = __builtin_shufflevector(r0, r1, 0, 4, 2, 6), t1 = __builtin_shufflevector(r0, r1, 1, 5, 3, 7);
    Lanes64 t2 = __builtin_shufflevector(r2, r3, 0, 4, 2, 6), t3 = __builtin_shufflevector(r2, r3, 1, 5, 3, 7);
    storeLanes(out, __builtin_shufflevector(t0, t2, 0, 1, 4, 5));
    storeLanes(out + outStride, __builtin_shufflevector(t1, t3, 0, 1, 4, 5));
    storeLanes(out + 2 * outStride, __builtin_shufflevector(t0, t2, 2, 3, 6, 7));
    storeLanes(out + 3 * outStride, __builtin_shufflevector(t1, t3, 2, 3, 6, 7));
}

// Four- and eight-byte atoms with the wide registers: squares of a register's width, taken tile
// by tile of 64 by 64 atoms so that the rows a tile reads and writes stay in the nearest cache
// while it is done; the rows and columns beyond the last whole square one atom at a time. A plain
// loop reads a column of lines for every line it writes, and once the table outgrows that cache
// it reads each line from further away once for every atom of it.
template <typename T>
[[gnu::target("avx2")]] void wideTransposeTable(const T* in, T* out, int32_t rows, int32_t cols) {
    constexpr int32_t kSquare = int32_t(32 / sizeof(T)), kTile = 64;
    int32_t wholeRows = rows - rows % kSquare, wholeCols = cols - cols % kSquare;
    for (int32_t i0 = 0; i0 < wholeRows; i0 += kTile)
        for (int32_t j0 = 0; j0 < wholeCols; j0 += kTile) {
            int32_t i1 = std::min(wholeRows, i0 + kTile), j1 = std::min(wholeCols, j0 + kTile);
            for (int32_t i = i0; i < i1; i += kSquare)
                for (int32_t j = j0; j < j1; j += kSquare)
                    squareTranspose(in + size_t(i) * size_t(cols) + size_t(j), size_t(cols),
                                    out + size_t(j) * size_t(rows) + size_t(i), size_t(rows));
        }
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = i < wholeRows ? wholeCols : 0; j < cols; ++j)
            out[size_t(j) * size_t(rows) + size_t(i)] = in[size_t(i) * size_t(cols) + size_t(j)];
}

[[nodiscard]] Value tableTranspose(Value y) {
    int32_t rows = shapeData(y)[0], cols = shapeData(y)[1];
    int32_t shape[2] = {cols, rows};
    Value z = allocArray(y->type, y->count, 2, shape);
    if (!z) return nullptr;
    dispatchBySize(storedElementSize(y->type), [&](auto tag) {
        using T = decltype(tag);
        const T* in = reinterpret_cast<const T*>(dataOf(y));
        T* out = reinterpret_cast<T*>(dataOf(z));
        if constexpr (sizeof(T) == 4 || sizeof(T) == 8) {
            if (haveWideLanes()) return wideTransposeTable(in, out, rows, cols);
        }
        transposeTable(in, out, rows, cols);
    });
    return z;
}

// Gathers y's atoms into z: result axis j advances y's ravel position by stride[j].
template <typename T>
void gatherByStrides(const T* in, T* out, int32_t rank, const int32_t* shape, const int64_t* stride) {
    int32_t index[MAX_RANK + 1] = {};
    int32_t last = rank - 1, lastLength = shape[last];
    int64_t lastStride = stride[last];
    int64_t base = 0;
    for (;;) {
        const T* p = in + base;
        for (int32_t i = 0; i < lastLength; ++i, p += lastStride) *out++ = *p;
        int32_t a = last - 1;
        while (a >= 0 && ++index[a] == shape[a]) {
            base -= int64_t(shape[a] - 1) * stride[a];
            index[a--] = 0;
        }
        if (a < 0) return;
        base += stride[a];
    }
}

// The transpose by an axis map already checked: map[a] is the result axis of y's axis a.
[[nodiscard]] Value transposeByMap(const int32_t* map, Value y) {
    int32_t n = y->rank;
    if (n == 0) return copyArray(y);
    if (n == 2 && map[0] == 1 && map[1] == 0) return tableTranspose(y);
    int32_t rank = 0;
    for (int32_t a = 0; a < n; ++a) rank = map[a] + 1 > rank ? map[a] + 1 : rank;
    int32_t shape[MAX_RANK + 1];
    int64_t stride[MAX_RANK + 1] = {};
    for (int32_t j = 0; j < rank; ++j) shape[j] = -1;
    int64_t s = 1;
    for (int32_t a = n - 1; a >= 0; --a) {
        int32_t j = map[a], length = shapeData(y)[a];
        if (shape[j] < 0 || length < shape[j]) shape[j] = length;
        stride[j] += s;
        s *= length;
    }
    int32_t count = checkedProduct(rank, shape);
    Value z = allocArray(y->type, count, rank, shape);
    if (!z || count == 0) return z;
    dispatchBySize(storedElementSize(y->type), [&](auto tag) {
        using T = decltype(tag);
        gatherByStrides(reinterpret_cast<const T*>(dataOf(y)), reinterpret_cast<T*>(dataOf(z)), rank, shape, stride);
    });
    return z;
}

// Collects named axes (possibly negative) into `named`, in order; "index error" outside the
// range or for an axis named twice.
bool nameAxes(Value axes, int32_t n, bool* used, int32_t* named, int32_t& count) {
    Value list = asIntegers(axes);
    if (!list) return false;
    for (int32_t i = 0; i < list->count; ++i) {
        int32_t a = intsOf(list)[i];
        if (a < -n || a >= n) {
            signalError(E_INDEX);
            return false;
        }
        if (a < 0) a += n;
        if (used[a]) {
            signalError(E_INDEX);
            return false;
        }
        used[a] = true;
        named[count++] = a;
    }
    return true;
}

}  // namespace

Value generalTranspose(Value map, Value y) {
    if (!map || !y) return nullptr;
    return withIntegers(map, [y](const int32_t* axes, Value m) {
        if (m->count != y->rank) return fail(E_LENGTH);
        bool covered[MAX_RANK + 1] = {};
        int32_t largest = -1;
        for (int32_t a = 0; a < m->count; ++a) {
            int32_t j = axes[a];
            if (j < 0 || j >= y->rank) return fail(E_INDEX);
            covered[j] = true;
            largest = j > largest ? j : largest;
        }
        for (int32_t j = 0; j <= largest; ++j)
            if (!covered[j]) return fail(E_INDEX);
        return transposeByMap(axes, y);
    });
}

Value transpose(Value y, Value) {
    int32_t map[MAX_RANK + 1];
    for (int32_t a = 0; a < y->rank; ++a) map[a] = y->rank - 1 - a;
    return transposeByMap(map, y);
}

Value transposeAxes(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, 1, RANK_INFINITE, transposeAxes);
    TempScope scope;
    int32_t n = y->rank;
    bool used[MAX_RANK + 1] = {};
    int32_t named[MAX_RANK + 1], groupOf[MAX_RANK + 1];
    int32_t count = 0, groups = 0;
    if (x->type == T_BOX) {
        for (int32_t b = 0; b < x->count; ++b) {
            int32_t before = count;
            if (!nameAxes(boxesOf(x)[b], n, used, named, count)) return scope.keep(nullptr);
            for (int32_t i = before; i < count; ++i) groupOf[i] = groups;
            if (count > before) ++groups;
        }
    } else {
        if (!nameAxes(x, n, used, named, count)) return scope.keep(nullptr);
        for (int32_t i = 0; i < count; ++i) groupOf[i] = i;
        groups = count;
    }
    int32_t map[MAX_RANK + 1];
    int32_t unnamed = 0;
    for (int32_t a = 0; a < n; ++a)
        if (!used[a]) map[a] = unnamed++;
    for (int32_t i = 0; i < count; ++i) map[named[i]] = unnamed + groupOf[i];
    return scope.keep(transposeByMap(map, y));
}
