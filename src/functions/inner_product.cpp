// The dot conjunction u . v: the inner product (dyad) and the determinant-like expansion along
// the first column (monad), and the matrix product +/ . * (id 0xe7). Fast path: the matrix
// product of boolean, integer or floating lists and tables runs as one kernel
// (functions/matrix_product.cpp) with the values and types the general path would give.
#include <algorithm>
#include <cstring>
#include "functions/matrix_product.h"
#include "functions/operators.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "core/errors.h"

namespace {

FunctionBody& body(Value self) { return *bodyOf(self); }

// x (u@((v"(lv, X))"(lv+1, _))) y with X the larger of lv and (rank y) - 1.
Value generalInnerProduct(Value x, Value y, Value u, Value v) {
    int32_t lv = leftRankOf(v);
    int32_t X = std::max(lv, y->rank - 1);
    Value pairs = conj(pid::RANK, v, intPair(lv, X));
    Value rows = allocList(T_INT, 2);
    if (!rows) return nullptr;
    intsOf(rows)[0] = lv + 1;
    intsOf(rows)[1] = 127;
    Value verb = atop(u, conj(pid::RANK, pairs, rows));
    return applyDyad(x, y, verb);
}

Value innerDyad(Value x, Value y, Value self) {
    TempScope scope;
    if (body(self).id == pid::MATRIX_PRODUCT) {
        Value z = fastMatrixProduct(x, y);
        if (z || errorPending()) return scope.keep(z);
    }
    return scope.keep(generalInnerProduct(x, y, body(self).f, body(self).g));
}

// For every row i of the table y, y without row i and without its first column.
Value minorsOf(Value y) {
    int32_t rows = shapeData(y)[0], cols = shapeData(y)[1];
    int32_t shape[3] = {rows, rows > 0 ? rows - 1 : 0, cols - 1};
    int64_t count = int64_t(shape[0]) * shape[1] * shape[2];
    if (count > INT32_MAX) return fail(E_LIMIT);
    Value z = allocArray(y->type, int32_t(count), 3, shape);
    if (!z || count == 0) return z;
    size_t atom = size_t(storedElementSize(y->type));
    char* out = dataOf(z);
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t r = 0; r < rows; ++r) {
            if (r == i) continue;
            std::memcpy(out, dataOf(y) + (size_t(r) * cols + 1) * atom, size_t(cols - 1) * atom);
            out += size_t(cols - 1) * atom;
        }
    return z;
}

// The first column of the table y.
Value firstColumn(Value y) {
    int32_t rows = shapeData(y)[0], cols = shapeData(y)[1];
    Value z = allocList(y->type, rows);
    if (!z) return nullptr;
    size_t atom = size_t(storedElementSize(y->type));
    for (int32_t r = 0; r < rows; ++r) std::memcpy(dataOf(z) + r * atom, dataOf(y) + size_t(r) * cols * atom, atom);
    return z;
}

Value ravelCopy(Value y) {
    Value z = allocList(y->type, y->count);
    if (z) copyElements(y->type, y->count, dataOf(z), dataOf(y));
    return z;
}

// The result for one column: u of the ravel.
Value singleColumn(Value y, Value self) {
    Value u = body(self).f;
    Value r = ravelCopy(y);
    return r ? bodyOf(u)->monad(r, u) : nullptr;
}

// The expansion of a table without rows and with c >= 2 columns. Its minors form an empty frame,
// so the rank driver applies the expansion once to a boolean table of no rows and c - 1 columns,
// and the result depends on that one only through its type and shape. The levels are therefore
// found bottom-up, without a host frame per column, and a level that repeats the type and shape
// of the one below gives every level above it the same result.
Value expansionWithoutRows(Value y, Value self, int32_t cols) {
    TempScope scope;
    int32_t noRows = 0;
    Value column = allocList(T_BOOL, 0);
    Value below = column ? singleColumn(column, self) : nullptr;
    for (int32_t c = 2; below && c < cols; ++c) {
        int32_t mark = tempMark();
        Value minors = emptyOverFrame(1, &noRows, below);
        Value level = minors ? applyDyad(column, minors, self) : nullptr;
        bool settled = level && level->type == below->type && sameShape(level, below);
        below = level ? keepResult(level, mark) : nullptr;
        if (settled) break;
    }
    Value minors = below ? emptyOverFrame(1, &noRows, below) : nullptr;
    return scope.keep(minors ? applyDyad(firstColumn(y), minors, self) : nullptr);
}

// At rank 2: c = 0 gives the identity element of v, c = 1 gives u of the ravel, otherwise the
// expansion along the first column, one recursive application per minor.
Value innerMonad(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, 2, innerMonad);
    TempScope scope;
    Value v = body(self).g;
    int32_t cols = y->rank < 2 ? 1 : shapeData(y)[1];
    if (cols == 0) return scope.keep(applyMonad(allocList(T_BOOL, 0), adverb(pid::INSERT, v)));
    if (cols == 1) return scope.keep(singleColumn(y, self));
    if (shapeData(y)[0] == 0) return scope.keep(expansionWithoutRows(y, self, cols));
    Value d = applyMonad(minorsOf(y), self);
    if (!d) return nullptr;
    return scope.keep(applyDyad(firstColumn(y), d, self));
}

// u is +/ of the primitive + and v the primitive *, both with left and right rank 0.
bool isMatrixProduct(Value u, Value v) {
    auto scalarDyad = [](Value f, uint8_t id) {
        return isPrimitive(f, id) && leftRankOf(f) == 0 && rightRankOf(f) == 0;
    };
    if (!scalarDyad(v, pid::TIMES)) return false;
    const FunctionBody& b = *bodyOf(u);
    return b.id == pid::INSERT && b.f && scalarDyad(b.f, pid::PLUS);
}

}  // namespace

Value dotConj(Value u, Value v, Value) {
    if (!isVerb(u) || !isVerb(v)) return fail(E_DOMAIN);
    uint8_t id = isMatrixProduct(u, v) ? pid::MATRIX_PRODUCT : pid::DOT;
    return makeFunction(id, T_VERB, innerMonad, innerDyad, u, v, nullptr, 2, 127, 127);
}

Value matrixProduct(Value x, Value y, Value) {
    TempScope scope;
    Value z = fastMatrixProduct(x, y);
    if (z || errorPending()) return scope.keep(z);
    Value mp = dotConj(adverb(pid::INSERT, prim(pid::PLUS)), prim(pid::TIMES), nullptr);
    return scope.keep(applyDyad(x, y, mp));
}
