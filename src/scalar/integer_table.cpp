// The table x u/ y of integer + - * without the floating detour: when the largest magnitudes
// of x and y bound every result within 32 bits, the definition's floating results would all
// demote to exactly these integers, so the table is computed in 32-bit arithmetic, one
// vectorised row per atom of x (on wide registers where the processor has them).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "arrays/constructors.h"
#include "functions/primitive_ids.h"
#include "scalar/atomic.h"
#include "scalar/wide_lanes.h"

namespace {

int64_t largestMagnitude(const int32_t* v, int32_t n) {
    int64_t m = 0;
    for (int32_t i = 0; i < n; ++i) m = std::max(m, std::abs(int64_t(v[i])));
    return m;
}

template <class Op>
[[gnu::always_inline]] inline void fillTable(const int32_t* x, int32_t nx, const int32_t* __restrict y, int32_t ny, int32_t* __restrict z, Op op) {
    for (int32_t i = 0; i < nx; ++i, z += ny) {
        int32_t xi = x[i];
        for (int32_t j = 0; j < ny; ++j) z[j] = op(xi, y[j]);
    }
}

enum class TableOp { Plus, Minus, Times };

template <TableOp op>
[[gnu::always_inline]] inline void table(const int32_t* x, int32_t nx, const int32_t* y, int32_t ny, int32_t* z) {
    fillTable(x, nx, y, ny, z, [](int32_t a, int32_t b) {
        return op == TableOp::Plus ? a + b : op == TableOp::Minus ? a - b : a * b;
    });
}

template <TableOp op>
[[gnu::target("avx2")]] void wideTable(const int32_t* x, int32_t nx, const int32_t* y, int32_t ny, int32_t* z) {
    table<op>(x, nx, y, ny, z);
}

template <TableOp op>
void anyTable(const int32_t* x, int32_t nx, const int32_t* y, int32_t ny, int32_t* z) {
    if (haveWideLanes()) wideTable<op>(x, nx, y, ny, z);
    else table<op>(x, nx, y, ny, z);
}

}  // namespace

Value integerTable(uint8_t id, Value x, Value y) {
    if (id != pid::PLUS && id != pid::MINUS && id != pid::TIMES) return nullptr;
    if (x->type != T_INT || y->type != T_INT || x->rank + y->rank > MAX_RANK) return nullptr;
    int64_t count = int64_t(x->count) * y->count;
    if (count == 0 || count > INT32_MAX) return nullptr;
    int64_t mx = largestMagnitude(intsOf(x), x->count), my = largestMagnitude(intsOf(y), y->count);
    int64_t bound = id == pid::TIMES ? mx * my : mx + my;
    if (bound > INT32_MAX) return nullptr;
    int32_t shape[2 * MAX_RANK + 2];
    std::memcpy(shape, shapeData(x), 4 * size_t(x->rank));
    std::memcpy(shape + x->rank, shapeData(y), 4 * size_t(y->rank));
    Value z = allocArray(T_INT, int32_t(count), x->rank + y->rank, shape);
    if (!z) return nullptr;
    const int32_t *px = intsOf(x), *py = intsOf(y);
    int32_t* pz = intsOf(z);
    switch (id) {
    case pid::PLUS: anyTable<TableOp::Plus>(px, x->count, py, y->count, pz); break;
    case pid::MINUS: anyTable<TableOp::Minus>(px, x->count, py, y->count, pz); break;
    default: anyTable<TableOp::Times>(px, x->count, py, y->count, pz); break;
    }
    return z;
}
