// Matrix inverse and matrix divide (%.) by a recursive block Gram-Schmidt QR decomposition and
// the recursive inverse of the triangular factor. Arithmetic follows the primitives it is
// defined by: products are 0 when a factor is 0, sums of products run from the right, and
// division by 0 gives infinity (0 for 0 % 0).
#include <cmath>
#include <type_traits>
#include "arrays/constructors.h"
#include "arrays/scratch.h"
#include "arrays/convert.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "core/errors.h"
#include "core/state.h"
#include "scalar/atomic.h"
#include "scalar/complex_ops.h"
#include "structural/matrix.h"
#include "host/foreign_services.h"

namespace {

// The arithmetic of the decomposition, for real and complex elements alike; the complex forms
// are the scalar library's.
double times(double a, double b) { return a == 0 || b == 0 ? 0 : a * b; }
// For real elements the product with infinity carries the sign of a, so -3 over 0 is negative
// infinity. The 0 for 0 over 0 is what lets a column of zeros pass through decompose: its norm is
// 0 and its entries stay 0 instead of becoming NaN.
double quotient(double a, double b) {
    if (b != 0) return a / b;
    return a == 0 ? 0 : a * session.infinity;
}
double sum(double a, double b) { return a + b; }
double difference(double a, double b) { return a - b; }
// The identity for reals, so that one template serves both element types: the conjugate transpose
// is then the plain transpose.
double conjugateOf(double a) { return a; }
double squareRootOf(double a) { return std::sqrt(a); }

Complex times(Complex x, Complex y) { return scalar::complexProduct(x, y); }
Complex quotient(Complex x, Complex y) { return scalar::complexQuotient(x, y); }
Complex sum(Complex x, Complex y) { return scalar::complexSum(x, y); }
Complex difference(Complex x, Complex y) { return scalar::complexDifference(x, y); }
Complex conjugateOf(Complex x) { return scalar::conjugateOf(x); }
Complex squareRootOf(Complex x) { return scalar::complexSqrt(x); }

template <typename T>
T unitOf() {
    if constexpr (std::is_same_v<T, Complex>) return scalar::COMPLEX_ONE;
    else return 1.0;
}

// A matrix in scratch space from the host-memory budget: when the host refuses it, "ws full" is
// signalled and the matrix is left 0 by 0, so every routine below stops at its next check of the
// pending error instead of writing into it.
template <typename T>
struct Matrix {
    // Elements are stored row by row. The sizes stay 0 unless the allocation succeeds, and a new
    // matrix is filled with zeros, which decompose and invertTriangular rely on for the part below
    // the diagonal.
    int32_t rows = 0, cols = 0;
    ScratchArray<T> data;
    Matrix(int32_t r, int32_t c) {
        if (data.allocate(size_t(r) * size_t(c), T{})) rows = r, cols = c;
    }
    // No bounds check: callers test errorPending() after making a matrix and before indexing it,
    // because a refused one has no elements.
    T& at(int32_t i, int32_t j) { return data[size_t(i) * size_t(cols) + size_t(j)]; }
    const T& at(int32_t i, int32_t j) const { return data[size_t(i) * size_t(cols) + size_t(j)]; }
};

// Requires a.cols == b.rows, which is not tested here. With no columns in a the sums are empty and
// the result is all zeros.
template <typename T>
Matrix<T> product(const Matrix<T>& a, const Matrix<T>& b) {
    Matrix<T> z(a.rows, b.cols);
    if (errorPending()) return z;
    for (int32_t i = 0; i < a.rows; ++i)
        for (int32_t j = 0; j < b.cols; ++j) {
            T acc{};
            // From the right: three terms are added as t0 + (t1 + t2). The last term starts the
            // sum, so nothing is added to an initial zero. Another order could round differently.
            for (int32_t k = a.cols - 1; k >= 0; --k) {
                T term = times(a.at(i, k), b.at(k, j));
                acc = k == a.cols - 1 ? term : sum(term, acc);
            }
            z.at(i, j) = acc;
        }
    return z;
}

template <typename T>
Matrix<T> conjugateTranspose(const Matrix<T>& a) {
    Matrix<T> z(a.cols, a.rows);
    if (errorPending()) return z;
    for (int32_t i = 0; i < a.rows && a.cols > 0; ++i)
        for (int32_t j = 0; j < a.cols; ++j) z.at(j, i) = conjugateOf(a.at(i, j));
    return z;
}

// Copies columns from up to from + count - 1; the range must lie within a.
template <typename T>
Matrix<T> columns(const Matrix<T>& a, int32_t from, int32_t count) {
    Matrix<T> z(a.rows, count);
    if (errorPending()) return z;
    for (int32_t i = 0; i < a.rows; ++i)
        for (int32_t j = 0; j < count; ++j) z.at(i, j) = a.at(i, from + j);
    return z;
}

// The factors of y = q r: q has the shape of y, and r is square and upper triangular with one row
// per column of y. Independent columns of y give orthonormal columns in q.
template <typename T>
struct QR {
    Matrix<T> q, r;
};

// False (with the error signalled) for a matrix with fewer rows than columns.
template <typename T>
bool decompose(const Matrix<T>& y, QR<T>& out) {
    if (y.rows < y.cols) {
        signalError(E_LENGTH);
        return false;
    }
    // Only an argument without columns arrives here, since the split below leaves at least one
    // column on each side. q keeps the row count so that later products still conform.
    if (y.cols == 0) {
        out.q = Matrix<T>(y.rows, 0);
        out.r = Matrix<T>(0, 0);
        return true;
    }
    // A single column is divided by its length: 3 4 has total 9 + 16 = 25, so r is 5 and q is 0.6
    // 0.8. The conjugate makes each term a squared magnitude for complex elements too.
    if (y.cols == 1) {
        T total{};
        for (int32_t k = y.rows - 1; k >= 0; --k) {
            T term = times(conjugateOf(y.at(k, 0)), y.at(k, 0));
            total = k == y.rows - 1 ? term : sum(term, total);
        }
        T norm = squareRootOf(total);
        out.q = Matrix<T>(y.rows, 1);
        out.r = Matrix<T>(1, 1);
        if (errorPending()) return false;
        for (int32_t k = 0; k < y.rows; ++k) out.q.at(k, 0) = quotient(y.at(k, 0), norm);
        out.r.at(0, 0) = norm;
        return true;
    }
    // The left half takes the extra column: 5 columns split into 3 and 2.
    int32_t split = (y.cols + 1) / 2;
    QR<T> left{Matrix<T>(0, 0), Matrix<T>(0, 0)}, right{Matrix<T>(0, 0), Matrix<T>(0, 0)};
    if (!decompose(columns(y, 0, split), left)) return false;
    Matrix<T> rightBlock = columns(y, split, y.cols - split);
    // t holds the coefficients of the right columns along the left q. Subtracting left.q times t
    // leaves the part orthogonal to the left columns. For rows 3 1 and 4 2, the left q is 0.6 0.8,
    // t is 0.6 + 1.6 = 2.2, and the right column 1 2 becomes -0.32 0.24, whose length is 0.4.
    Matrix<T> t = product(conjugateTranspose(left.q), rightBlock);
    Matrix<T> projected = product(left.q, t);
    // This one check covers the three matrices above and their temporaries; after a refusal their
    // sizes need not agree, and the subtraction indexes both by the size of rightBlock.
    if (errorPending()) return false;
    for (size_t i = 0; i < rightBlock.data.size(); ++i) rightBlock.data[i] = difference(rightBlock.data[i], projected.data[i]);
    if (!decompose(rightBlock, right)) return false;
    out.q = Matrix<T>(y.rows, y.cols);
    out.r = Matrix<T>(y.cols, y.cols);
    if (errorPending()) return false;
    for (int32_t i = 0; i < y.rows; ++i)
        for (int32_t j = 0; j < y.cols; ++j)
            out.q.at(i, j) = j < split ? left.q.at(i, j) : right.q.at(i, j - split);
    // r is assembled as left.r beside t, over zeros beside right.r. In the example above that is 5
    // 2.2 over 0 0.4. The lower left block is never written and keeps its initial zeros.
    for (int32_t i = 0; i < split; ++i)
        for (int32_t j = 0; j < y.cols; ++j) out.r.at(i, j) = j < split ? left.r.at(i, j) : t.at(i, j - split);
    for (int32_t i = split; i < y.cols; ++i)
        for (int32_t j = split; j < y.cols; ++j) out.r.at(i, j) = right.r.at(i - split, j - split);
    return true;
}

// Inverts an upper triangular matrix by halves. Elements below the diagonal are ignored rather
// than checked, and so are rows beyond the column count.
template <typename T>
bool invertTriangular(const Matrix<T>& r, Matrix<T>& out) {
    if (r.rows < r.cols) {
        signalError(E_LENGTH);
        return false;
    }
    int32_t n = r.cols;
    if (n == 0) {
        out = Matrix<T>(0, 0);
        return true;
    }
    if (n == 1) {
        out = Matrix<T>(1, 1);
        if (errorPending()) return false;
        // A zero on the diagonal is not an error here: for real elements its reciprocal is
        // infinity.
        out.at(0, 0) = quotient(unitOf<T>(), r.at(0, 0));
        return true;
    }
    int32_t split = (n + 1) / 2;
    Matrix<T> a(split, split), b(split, n - split), c(n - split, n - split);
    if (errorPending()) return false;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            if (i < split && j < split) a.at(i, j) = r.at(i, j);
            else if (i < split) b.at(i, j - split) = r.at(i, j);
            else if (j >= split) c.at(i - split, j - split) = r.at(i, j);
        }
    Matrix<T> ai(0, 0), ci(0, 0);
    if (!invertTriangular(a, ai) || !invertTriangular(c, ci)) return false;
    // With blocks a and b over 0 and c, the inverse has a's inverse and c's inverse on the
    // diagonal, and minus ai b ci in the corner. For 5 2.2 over 0 0.4 that is 0.2 and 2.5, with
    // corner -(0.2 * 2.2 * 2.5) = -1.1.
    Matrix<T> corner = product(ai, product(b, ci));
    out = Matrix<T>(n, n);
    if (errorPending()) return false;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            if (i < split && j < split) out.at(i, j) = ai.at(i, j);
            else if (i < split) out.at(i, j) = difference(T{}, corner.at(i, j - split));
            else if (j >= split) out.at(i, j) = ci.at(i - split, j - split);
        }
    return true;
}

// Requires rank at most 2 and elements already of type T, as numericMatrixArgument leaves them.
// The loop runs over the matrix's own size, not y's count.
template <typename T>
Matrix<T> toMatrix(Value y) {
    int32_t rows = y->rank == 0 ? 1 : shapeData(y)[0];
    int32_t cols = y->rank == 2 ? shapeData(y)[1] : 1;
    Matrix<T> m(rows, cols);
    const T* data = dataAs<T>(y);
    for (size_t i = 0; i < m.data.size(); ++i) m.data[i] = data[i];
    return m;
}

// `type` must be the array type whose elements are T, since the elements are copied unconverted.
template <typename T>
Value fromMatrix(const Matrix<T>& m, uint32_t type) {
    int32_t shape[2] = {m.rows, m.cols};
    Value z = allocArray(type, m.rows * m.cols, 2, shape);
    if (z) std::copy(m.data.begin(), m.data.end(), dataAs<T>(z));
    return z;
}

// Calls f with a value of the element type the matrix routines work in for arrays of this type.
template <class F>
Value byElementType(uint32_t type, F&& f) {
    // The value passed only carries its type: callers take decltype(tag) and ignore the number.
    return type == T_COMPLEX ? f(Complex{}) : f(0.0);
}

// The argument as a floating or complex matrix; a list or scalar is one column.
Value numericMatrixArgument(Value y) {
    if (y->rank > 2) return fail(E_RANK);
    // Only a non-empty argument is tested for being numeric; an empty one of another type goes on
    // to the conversion.
    if (y->count && !isNumeric(y)) return fail(E_DOMAIN);
    uint32_t t = y->type == T_COMPLEX ? T_COMPLEX : T_FLOAT;
    return convertOrDomain(t, y);
}

// From y = q r the inverse is r's inverse times the conjugate transpose of q. With more rows than
// columns this is the left inverse that gives least-squares solutions. `original` is the argument
// before conversion, needed for its type and shape.
template <typename T>
Value inverseOf(Value y, Value original) {
    Matrix<T> m = toMatrix<T>(y);
    QR<T> qr{Matrix<T>(0, 0), Matrix<T>(0, 0)};
    Matrix<T> rinv(0, 0);
    if (!decompose(m, qr) || !invertTriangular(qr.r, rinv)) return nullptr;
    Matrix<T> inverse = product(rinv, conjugateTranspose(qr.q));
    Value z = fromMatrix(inverse, y->type);
    if (!z) return nullptr;
    bool integral = (original->type & (T_BOOL | T_INT)) && original->rank == 2 && m.rows == m.cols && m.cols > 0;
    if constexpr (std::is_same_v<T, double>) {
        if (integral) {
            // Round the adjugate (inverse times the determinant's magnitude) to integers.
            double d = qr.r.at(m.cols - 1, m.cols - 1);
            // The determinant's magnitude is the product of r's diagonal, again taken from the
            // right: 0.4 * 5 = 2 for rows 3 1 and 4 2.
            for (int32_t k = m.cols - 2; k >= 0; --k) d = times(qr.r.at(k, k), d);
            for (int32_t i = 0; i < z->count; ++i) {
                double v = floatsOf(z)[i];
                // The adjugate of an integer matrix is integral, so rounding d * v removes the
                // error of the decomposition. With d = 2 and v close to 1.5, d * v rounds to 3 and
                // the quotient is exactly 1.5.
                floatsOf(z)[i] = quotient(tolerantFloor(0.5 + times(d, v)), d);
            }
        }
    }
    if (original->rank < 2) {
        // The inverse of a column is a row: reshape it to the argument's shape.
        Value shaped = allocArray(z->type, z->count, original->rank, shapeData(original));
        if (!shaped) return nullptr;
        copyElements(z->type, z->count, dataOf(shaped), dataOf(z));
        z = shaped;
    }
    return z;
}

// x +/ . * y over the last axis of x and the first axis of y, in floating or complex arithmetic.
template <typename T>
Value innerProduct(Value x, Value y, uint32_t type) {
    // A scalar counts as one element along the shared axis and is not extended to a longer one:
    // the lengths must be equal.
    int32_t k = x->rank == 0 ? 1 : shapeData(x)[x->rank - 1];
    int32_t ky = y->rank == 0 ? 1 : shapeData(y)[0];
    if (k != ky) return fail(E_LENGTH);
    // a and b count the rows of x and the columns of y once the other axes are flattened: shapes 2
    // 3 and 3 4 give 6 / 3 = 2 and 12 / 3 = 4. When k is 0 the counts are 0 too and cannot be
    // divided, so the remaining axes are multiplied instead.
    int32_t a = k == 0 ? productOf(x->rank - 1, shapeData(x)) : x->count / k;
    int32_t b = k == 0 ? productOf(y->rank - 1, shapeData(y) + 1) : y->count / k;
    Matrix<T> left(a, k), right(k, b);
    if (errorPending()) return nullptr;
    std::copy(dataAs<T>(x), dataAs<T>(x) + x->count, left.data.begin());
    std::copy(dataAs<T>(y), dataAs<T>(y) + y->count, right.data.begin());
    Matrix<T> z = product(left, right);
    // The result has the axes of x without its last, then those of y without its first; two lists
    // give a scalar.
    int32_t rank = (x->rank > 0 ? x->rank - 1 : 0) + (y->rank > 0 ? y->rank - 1 : 0);
    int32_t shape[2 * MAX_RANK], n = 0;
    for (int32_t i = 0; i + 1 < x->rank; ++i) shape[n++] = shapeData(x)[i];
    for (int32_t i = 1; i < y->rank; ++i) shape[n++] = shapeData(y)[i];
    Value result = allocArray(type, a * b, rank, shape);
    if (result) std::copy(z.data.begin(), z.data.end(), dataAs<T>(result));
    return result;
}

Value floatingInnerProduct(Value x, Value y) {
    if ((x->count && !isNumeric(x)) || (y->count && !isNumeric(y))) return fail(E_DOMAIN);
    uint32_t type = (x->type == T_COMPLEX || y->type == T_COMPLEX) ? T_COMPLEX : T_FLOAT;
    Value fx = convertOrDomain(type, x), fy = convertOrDomain(type, y);
    if (!fx || !fy) return nullptr;
    return byElementType(type, [&](auto tag) { return innerProduct<decltype(tag)>(fx, fy, type); });
}

}  // namespace

// The converted matrix is computed with, while y itself goes along so that inverseOf can see
// whether it was integral and which rank it had.
Value matrixInverse(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, 2, matrixInverse);
    TempScope scope;
    Value m = numericMatrixArgument(y);
    if (!m) return nullptr;
    Value z = byElementType(m->type, [&](auto tag) { return inverseOf<decltype(tag)>(m, y); });
    return scope.keep(z);
}

// Solves y times z = x as the inverse of y times x, by least squares when y has more rows than
// columns. For y with rows 3 1 and 4 2 and x = 5 8 the result is 1 2. The first axis of x must
// match the rows of y, or the inner product signals a length error.
Value matrixDivide(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, 2, 2, matrixDivide);
    TempScope scope;
    Value inverse = matrixInverse(y, nullptr);
    if (!inverse) return nullptr;
    return scope.keep(floatingInnerProduct(inverse, x));
}

// The result is a list of two boxes, q and then r.
Value qrDecompose(Value y) {
    TempScope scope;
    Value m = numericMatrixArgument(y);
    if (!m) return nullptr;
    auto build = [&](auto tag) -> Value {
        using T = decltype(tag);
        QR<T> qr{Matrix<T>(0, 0), Matrix<T>(0, 0)};
        if (!decompose(toMatrix<T>(m), qr)) return nullptr;
        Value pair = allocList(T_BOX, 2);
        if (!pair) return nullptr;
        boxesOf(pair)[0] = fromMatrix(qr.q, m->type);
        boxesOf(pair)[1] = fromMatrix(qr.r, m->type);
        // Either matrix may have failed to be made, so the pending error decides instead of a test
        // of each box.
        return errorPending() ? nullptr : pair;
    };
    Value z = byElementType(m->type, build);
    return scope.keep(z);
}

// The result has rank 2 even for a scalar or list. A list is one column, so only its first element
// is inverted, giving a 1 by 1 matrix.
Value triangularInverse(Value r) {
    TempScope scope;
    Value m = numericMatrixArgument(r);
    if (!m) return nullptr;
    auto build = [&](auto tag) -> Value {
        using T = decltype(tag);
        Matrix<T> inverse(0, 0);
        if (!invertTriangular(toMatrix<T>(m), inverse)) return nullptr;
        return fromMatrix(inverse, m->type);
    };
    Value z = byElementType(m->type, build);
    return scope.keep(z);
}

// 128!:0 and 128!:1, at rank 2.
Value qrDecomposeService(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, 2, qrDecomposeService);
    return qrDecompose(y);
}

Value triangularInverseService(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, 2, triangularInverseService);
    return triangularInverse(y);
}
