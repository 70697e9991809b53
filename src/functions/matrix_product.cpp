// The matrix product of boolean, integer and floating lists and tables. Every result atom is
// summed from the right as the insert sums it: acc = a[i;n-1] * b[n-1;j], then
// acc = a[i;k] * b[k;j] + acc for k from n-2 down to 0, with the product of an exact 0 and
// anything taken as 0 (so that 0 times infinity is 0). Fast path: when no operand is infinite
// or NaN that zero rule can change only the sign of a zero, so a register-blocked kernel of plain
// products runs, and only the result atoms that came out zero are summed again with the rule.
#include "functions/matrix_product.h"
#include <cmath>
#include <algorithm>
#include <cstring>
#include "arrays/constructors.h"
#include "arrays/scratch.h"
#include "core/errors.h"
#include "core/state.h"
#include "scalar/wide_lanes.h"

namespace {

// Exactly 0 times anything is 0, so that 0 times infinity is 0.
inline double product(double a, double b) { return a == 0 || b == 0 ? 0 : a * b; }

// The operands as row-major doubles: a is rows x inner, b is inner x cols.
struct Operands {
    const double* a;
    const double* b;
    int32_t rows, inner, cols;
};

// Result atom (i, j) by the definition.
double definedAtom(const Operands& m, int32_t i, int32_t j) {
    const double* ai = m.a + size_t(i) * m.inner;
    double acc = product(ai[m.inner - 1], m.b[size_t(m.inner - 1) * m.cols + j]);
    for (int32_t k = m.inner - 2; k >= 0; --k) acc = product(ai[k], m.b[size_t(k) * m.cols + j]) + acc;
    return acc;
}

using Pair = double __attribute__((vector_size(16)));
using Quad = double __attribute__((vector_size(32)));

// R rows of 2L result columns in registers, from the products for k from kEnd-1 down to kBegin:
// started by the product of row kEnd-1 when `start`, else added onto the sums already in out.
// The rows of a are n apart and those of out c apart; row k of b's strip is at
// b + (k - kBegin) * bStride. Each step of k loads the strip's row once for R rows.
template <class V, int R, bool start>
[[gnu::always_inline]] inline void plainStrip(const double* a, int32_t n, const double* b, size_t bStride,
                                              int32_t kBegin, int32_t kEnd, double* out, int32_t c) {
    constexpr int L = lanes<V>;
    V acc[R][2];
    int32_t k = kEnd - 1;
    const double* bk = b + size_t(k - kBegin) * bStride;
    V b0 = loadLanes<V>(bk), b1 = loadLanes<V>(bk + L);
#pragma GCC unroll 4
    for (int r = 0; r < R; ++r) {
        if constexpr (start) {
            V s = splat<V>(a[size_t(r) * n + k]);
            acc[r][0] = s * b0;
            acc[r][1] = s * b1;
        } else {
            V s = splat<V>(a[size_t(r) * n + k]);
            acc[r][0] = s * b0 + loadLanes<V>(out + size_t(r) * c);
            acc[r][1] = s * b1 + loadLanes<V>(out + size_t(r) * c + L);
        }
    }
    for (--k; k >= kBegin; --k) {
        bk = b + size_t(k - kBegin) * bStride;
        b0 = loadLanes<V>(bk);
        b1 = loadLanes<V>(bk + L);
#pragma GCC unroll 4
        for (int r = 0; r < R; ++r) {
            V s = splat<V>(a[size_t(r) * n + k]);
            acc[r][0] = s * b0 + acc[r][0];
            acc[r][1] = s * b1 + acc[r][1];
        }
    }
#pragma GCC unroll 4
    for (int r = 0; r < R; ++r) {
        storeLanes(out + size_t(r) * c, acc[r][0]);
        storeLanes(out + size_t(r) * c + L, acc[r][1]);
    }
}

// Rows i .. i+R-1 of the result with plain products, 2L columns at a time in registers (each
// step of k loads them from b once for R rows), the last columns one by one.
template <class V, int R>
[[gnu::always_inline]] inline void plainRows(const Operands& m, int32_t i, double* out) {
    constexpr int L = lanes<V>;
    const int32_t n = m.inner, c = m.cols;
    const double* a = m.a + size_t(i) * n;
    int32_t j = 0;
    for (; j + 2 * L <= c; j += 2 * L) plainStrip<V, R, true>(a, n, m.b + j, size_t(c), 0, n, out + j, c);
    for (; j < c; ++j)
        for (int r = 0; r < R; ++r) {
            const double* ar = a + size_t(r) * n;
            double acc = ar[n - 1] * m.b[size_t(n - 1) * c + j];
            for (int32_t k = n - 2; k >= 0; --k) acc = ar[k] * m.b[size_t(k) * c + j] + acc;
            out[size_t(r) * c + j] = acc;
        }
}

// The columns past the last whole strip, one by one over all of k.
void plainLastColumns(const Operands& m, int32_t firstColumn, double* out) {
    const int32_t n = m.inner, c = m.cols;
    for (int32_t r = 0; r < m.rows; ++r)
        for (int32_t j = firstColumn; j < c; ++j) {
            const double* ar = m.a + size_t(r) * n;
            double acc = ar[n - 1] * m.b[size_t(n - 1) * c + j];
            for (int32_t k = n - 2; k >= 0; --k) acc = ar[k] * m.b[size_t(k) * c + j] + acc;
            out[size_t(r) * c + j] = acc;
        }
}

// Rows i .. i+R-1 of the result over the strips of one panel.
template <class V, int R, bool start>
[[gnu::always_inline]] inline void plainRowStrips(const Operands& m, const double* b, size_t bStride, size_t stripStep,
                                                  int32_t j0, int32_t width, int32_t kBegin, int32_t kEnd, int32_t i,
                                                  double* out) {
    constexpr int32_t S = 2 * lanes<V>;
    for (int32_t j = 0; j < width; j += S)
        plainStrip<V, R, start>(m.a + size_t(i) * m.inner, m.inner, b + size_t(j / S) * stripStep, bStride, kBegin,
                                kEnd, out + size_t(i) * m.cols + j0 + j, m.cols);
}

// Strips of b's columns j0 .. j0+width-1 (a whole number of strips), rows kBegin .. kEnd-1,
// for every row of the result, four rows at a time.
template <class V>
[[gnu::always_inline]] inline void plainPanel(const Operands& m, const double* b, size_t bStride, size_t stripStep,
                                              int32_t j0, int32_t width, int32_t kBegin, int32_t kEnd, double* out) {
    int32_t i = 0;
    if (kEnd == m.inner) {
        for (; i + 4 <= m.rows; i += 4) plainRowStrips<V, 4, true>(m, b, bStride, stripStep, j0, width, kBegin, kEnd, i, out);
        for (; i < m.rows; ++i) plainRowStrips<V, 1, true>(m, b, bStride, stripStep, j0, width, kBegin, kEnd, i, out);
    } else {
        for (; i + 4 <= m.rows; i += 4) plainRowStrips<V, 4, false>(m, b, bStride, stripStep, j0, width, kBegin, kEnd, i, out);
        for (; i < m.rows; ++i) plainRowStrips<V, 1, false>(m, b, bStride, stripStep, j0, width, kBegin, kEnd, i, out);
    }
}

// The block of b that one panel holds: kPanelRows rows of kPanelColumns columns (256 KB), so
// that it stays in the second-level cache while every row of a passes over it.
constexpr int32_t kPanelRows = 256, kPanelColumns = 128;

// The product by plain products. A b that fits one panel is read in place, a row block at a
// time over all columns; a larger one is
// copied panel by panel, strip after strip, and the panels of one set of columns are taken
// from the last rows of b to the first, each adding onto the sums of the one before: every
// result atom is still summed from k = n-1 down to 0 in order. False after "ws full".
template <class V>
[[gnu::always_inline]] inline bool plainProduct(const Operands& m, double* out) {
    constexpr int32_t S = 2 * lanes<V>;
    const int32_t n = m.inner, c = m.cols, stripColumns = c - c % S;
    if (size_t(n) * c <= size_t(kPanelRows) * kPanelColumns) {
        int32_t i = 0;
        for (; i + 4 <= m.rows; i += 4) plainRows<V, 4>(m, i, out + size_t(i) * m.cols);
        for (; i < m.rows; ++i) plainRows<V, 1>(m, i, out + size_t(i) * m.cols);
        return true;
    }
    ScratchArray<double> panel;
    if (!panel.allocate(size_t(kPanelRows) * kPanelColumns)) return false;
    for (int32_t j0 = 0; j0 < stripColumns; j0 += kPanelColumns) {
        int32_t width = std::min(kPanelColumns, stripColumns - j0);
        for (int32_t kEnd = n; kEnd > 0; kEnd -= kPanelRows) {
            int32_t kBegin = std::max(0, kEnd - kPanelRows), depth = kEnd - kBegin;
            for (int32_t j = 0; j < width; j += S)
                for (int32_t k = kBegin; k < kEnd; ++k)
                    std::memcpy(panel.data() + size_t(j / S) * depth * S + size_t(k - kBegin) * S,
                                m.b + size_t(k) * c + j0 + j, sizeof(double) * S);
            plainPanel<V>(m, panel.data(), S, size_t(depth) * S, j0, width, kBegin, kEnd, out);
        }
    }
    plainLastColumns(m, stripColumns, out);
    return true;
}

// The same kernel on four-lane registers, for processors that have them.
[[gnu::target("avx2")]] bool plainProductWide(const Operands& m, double* out) { return plainProduct<Quad>(m, out); }

bool anyZero(const double* v, size_t n) {
    size_t i = 0;
    long zero = 0;
    for (; i + 2 <= n; i += 2) {
        auto eq = loadLanes<Pair>(v + i) == splat<Pair>(0);
        zero |= eq[0] | eq[1];
    }
    for (; i < n; ++i) zero |= v[i] == 0;
    return zero != 0;
}

// The whole product into out (rows x cols), by the definition's values: plain products give
// the same sums up to the sign of zero (a zero factor makes +0 or -0 where the rule makes +0,
// and sums that are equal as numbers round alike unless they are zero), so every zero is
// summed again by the definition. False after "ws full".
[[nodiscard]] bool finiteProduct(const Operands& m, double* out) {
    if (!(haveWideLanes() ? plainProductWide(m, out) : plainProduct<Pair>(m, out))) return false;
    if (!anyZero(out, size_t(m.rows) * m.cols)) return true;
    for (int32_t r = 0; r < m.rows; ++r)
        for (int32_t j = 0; j < m.cols; ++j)
            if (out[size_t(r) * m.cols + j] == 0) out[size_t(r) * m.cols + j] = definedAtom(m, r, j);
    return true;
}

void definedProduct(const Operands& m, double* out) {
    for (int32_t i = 0; i < m.rows; ++i)
        for (int32_t j = 0; j < m.cols; ++j) out[size_t(i) * m.cols + j] = definedAtom(m, i, j);
}

// True when every atom is finite: x * 0 is 0 for a finite x and NaN otherwise.
bool allFinite(const double* v, int32_t n) {
    Pair s0 = splat<Pair>(0), s1 = splat<Pair>(0);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += loadLanes<Pair>(v + i) * splat<Pair>(0);
        s1 += loadLanes<Pair>(v + i + 2) * splat<Pair>(0);
    }
    double s = s0[0] + s0[1] + s1[0] + s1[1];
    for (; i < n; ++i) s += v[i] * 0;
    return s == 0;
}

// The atoms of a real array as doubles: the floating atoms themselves, others converted into
// the scratch space; null after "ws full".
const double* doublesOf(Value a, ScratchArray<double>& scratch) {
    if (a->type == T_FLOAT) return floatsOf(a);
    if (!scratch.allocate(size_t(a->count))) return nullptr;
    for (int32_t i = 0; i < a->count; ++i) scratch[size_t(i)] = a->type == T_INT ? intsOf(a)[i] : bytesOf(a)[i];
    return scratch.data();
}

bool fitsInteger(double d) { return d >= -2147483648.0 && d <= 2147483647.0; }

double largestMagnitude(const double* v, int32_t n) {
    double m = 0;
    for (int32_t i = 0; i < n; ++i) m = std::max(m, std::fabs(v[i]));
    return m;
}

// Integer operands give an integer result when every product and every sum fits in 32 bits.
bool integralResult(const Operands& m, const ScratchArray<double>& out) {
    bool productsFit = largestMagnitude(m.a, m.rows * m.inner) * largestMagnitude(m.b, m.inner * m.cols) <= 2147483647.0;
    if (!productsFit)
        for (int32_t i = 0; i < m.rows; ++i)
            for (int32_t k = 0; k < m.inner; ++k)
                for (int32_t j = 0; j < m.cols; ++j)
                    if (!fitsInteger(m.a[size_t(i) * m.inner + k] * m.b[size_t(k) * m.cols + j])) return false;
    for (size_t i = 0; i < out.size(); ++i)
        if (!fitsInteger(out[i])) return false;
    return true;
}

}  // namespace

Value fastMatrixProduct(Value x, Value y) {
    const uint32_t real = T_BOOL | T_INT | T_FLOAT;
    if (!(x->type & real) || !(y->type & real) || x->rank < 1 || x->rank > 2 || y->rank < 1 || y->rank > 2)
        return nullptr;
    int32_t rows = x->rank == 2 ? shapeData(x)[0] : 1, inner = shapeData(x)[x->rank - 1];
    int32_t cols = y->rank == 2 ? shapeData(y)[1] : 1;
    if (inner != shapeData(y)[0] || inner == 0 || x->count == 0 || y->count == 0) return nullptr;
    // A product too large to be a value is refused before its scratch space is taken.
    int64_t products = int64_t(rows) * cols;
    int32_t rank = (x->rank == 2) + (y->rank == 2);
    if (products > INT32_MAX || arrayBytes(T_INT, int32_t(products), rank) > session.maxValueBytes) return fail(E_LIMIT);
    bool floating = x->type == T_FLOAT || y->type == T_FLOAT;
    ScratchArray<double> scratchA, scratchB;
    Operands m{doublesOf(x, scratchA), nullptr, rows, inner, cols};
    if (!m.a || !(m.b = doublesOf(y, scratchB))) return nullptr;
    int32_t shape[2];
    int32_t axes = 0;
    if (x->rank == 2) shape[axes++] = rows;
    if (y->rank == 2) shape[axes++] = cols;
    bool finite = !floating || (allFinite(m.a, x->count) && allFinite(m.b, y->count));
    if (floating) {
        Value z = allocArray(T_FLOAT, rows * cols, rank, shape);
        if (!z) return nullptr;
        if (!finite) definedProduct(m, floatsOf(z));
        else if (!finiteProduct(m, floatsOf(z))) return nullptr;
        return z;
    }
    ScratchArray<double> out;
    if (!out.allocate(size_t(products))) return nullptr;
    if (!finiteProduct(m, out.data())) return nullptr;
    bool integral = integralResult(m, out);
    Value z = allocArray(integral ? T_INT : T_FLOAT, rows * cols, rank, shape);
    if (!z) return nullptr;
    for (size_t i = 0; i < out.size(); ++i) {
        if (integral) intsOf(z)[i] = int32_t(out[i]);
        else floatsOf(z)[i] = out[i];
    }
    return z;
}
