// Transpose (|:) in its monadic, open and boxed forms, and the general axis-map transpose.
// Fast path: the exchange of a table's two axes is a direct matrix transpose.
#include <cstring>
#include "arrays/constructors.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "core/errors.h"
#include "structural/cells.h"
#include "structural/integer_argument.h"
#include "structural/structural.h"

namespace {

// Every table fits in cache (a value is at most 65520 bytes), so a plain loop writing the
// result in order is as fast as a tiled one.
template <typename T>
void transposeTable(const T* in, T* out, int32_t rows, int32_t cols) {
    for (int32_t j = 0; j < cols; ++j) {
        const T* column = in + j;
        for (int32_t i = 0; i < rows; ++i) *out++ = column[size_t(i) * size_t(cols)];
    }
}

[[nodiscard]] Value tableTranspose(Value y) {
    int32_t rows = shapeData(y)[0], cols = shapeData(y)[1];
    int32_t shape[2] = {cols, rows};
    Value z = allocArray(y->type, y->count, 2, shape);
    if (!z) return nullptr;
    dispatchBySize(storedElementSize(y->type), [&](auto tag) {
        using T = decltype(tag);
        transposeTable(reinterpret_cast<const T*>(dataOf(y)), reinterpret_cast<T*>(dataOf(z)), rows, cols);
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
    return withIntegers(map, [y](Value m) {
        if (m->count != y->rank) return fail(E_LENGTH);
        bool covered[MAX_RANK + 1] = {};
        int32_t largest = -1;
        for (int32_t a = 0; a < m->count; ++a) {
            int32_t j = intsOf(m)[a];
            if (j < 0 || j >= y->rank) return fail(E_INDEX);
            covered[j] = true;
            largest = j > largest ? j : largest;
        }
        for (int32_t j = 0; j <= largest; ++j)
            if (!covered[j]) return fail(E_INDEX);
        return transposeByMap(intsOf(m), y);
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
