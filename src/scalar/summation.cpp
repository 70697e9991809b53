// The sum over the first axis (+/), summed from the last item to the first.
// Fast paths: boolean and integer items are summed exactly in 64-bit integers (the floating
// sums the definition uses are exact for them) and never widened into a floating copy, on wide
// registers where the processor has them; the atoms of an item are summed side by side.
#include <new>
#include "arrays/scratch.h"
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "scalar/atomic.h"
#include "scalar/atomic_loops.h"
#include "scalar/complex_ops.h"
#include "scalar/wide_lanes.h"
#include "core/errors.h"

using namespace scalar;

namespace {

Value itemOfShape(uint32_t type, Value y) {
    return allocArray(type, atomsPerItem(y), y->rank - 1, shapeData(y) + 1);
}

// acc = item i + acc for i from the second-last item down to the first.
template <class T, class Add>
void sumFromRight(T* __restrict acc, const T* __restrict items, int32_t n, int32_t k, Add add) {
    if (k == 1) {  // a list: one running sum held in a register
        T sum = items[n - 1];
        for (int32_t i = n - 2; i >= 0; --i) sum = add(items[i], sum);
        acc[0] = sum;
        return;
    }
    for (int32_t j = 0; j < k; ++j) acc[j] = items[size_t(n - 1) * k + j];
    for (int32_t i = n - 2; i >= 0; --i) {
        const T* __restrict item = items + size_t(i) * k;
        for (int32_t j = 0; j < k; ++j) acc[j] = add(item[j], acc[j]);
    }
}

template <class T>
Value sumInPlace(Value y, int32_t n, int32_t k) {
    Value z = itemOfShape(typeCodeOf<T>, y);
    if (!z) return nullptr;
    if constexpr (std::is_same_v<T, Complex>)
        sumFromRight(complexesOf(z), complexesOf(y), n, k, complexSum);
    else
        sumFromRight(floatsOf(z), floatsOf(y), n, k, [](double a, double b) { return a + b; });
    return z;
}

template <class S>
[[gnu::always_inline]] inline void sumExactly(int64_t* __restrict acc, const S* __restrict items, int32_t n, int32_t k) {
    if (k == 1) {  // a list: an exact sum, so any order of additions gives the same value
        int64_t sum = 0;
        for (int32_t i = 0; i < n; ++i) sum += items[i];
        acc[0] = sum;
        return;
    }
    for (int32_t j = 0; j < k; ++j) acc[j] = 0;
    for (int32_t i = 0; i < n; ++i) {
        const S* __restrict item = items + size_t(i) * k;
        for (int32_t j = 0; j < k; ++j) acc[j] += item[j];
    }
}

template <class S>
[[gnu::target("avx2")]] void sumExactlyWide(int64_t* acc, const S* items, int32_t n, int32_t k) {
    sumExactly(acc, items, n, k);
}

template <class S>
void sumExactlyAny(int64_t* acc, const S* items, int32_t n, int32_t k) {
    if (haveWideLanes()) sumExactlyWide(acc, items, n, k);
    else sumExactly(acc, items, n, k);
}

// Booleans and integers: exact sums, then integer when every sum fits in 32 bits.
Value sumIntegers(Value y, int32_t n, int32_t k) {
    ScratchArray<int64_t> acc;
    if (!acc.allocate(size_t(k) + 1)) return nullptr;
    if (y->type == T_BOOL) sumExactlyAny(acc.data(), bytesOf(y), n, k);
    else sumExactlyAny(acc.data(), intsOf(y), n, k);
    bool fits = true;
    for (int32_t j = 0; j < k; ++j) fits &= acc[j] >= INT32_LOW && acc[j] <= INT32_HIGH;
    Value z = itemOfShape(fits ? T_INT : T_FLOAT, y);
    if (!z) return nullptr;
    for (int32_t j = 0; j < k; ++j) {
        if (fits) intsOf(z)[j] = int32_t(acc[j]);
        else floatsOf(z)[j] = double(acc[j]);
    }
    return z;
}

}  // namespace

Value sumItems(Value y) {
    if (!y) return nullptr;
    if (y->rank == 0) return copyArray(y);
    int32_t n = shapeData(y)[0], k = atomsPerItem(y);
    if (n == 0) {
        Value z = itemOfShape(T_BOOL, y);
        if (z) std::memset(bytesOf(z), 0, size_t(z->count));
        return z;
    }
    if (n == 1) {
        Value z = itemOfShape(y->type, y);
        if (z) copyElements(y->type, k, dataOf(z), dataOf(y));
        return z;
    }
    // Items without atoms: nothing to add, however many there are; the type the sums would have.
    if (k == 0) return itemOfShape(y->type == T_FLOAT || y->type == T_COMPLEX ? y->type : T_INT, y);
    switch (y->type) {
    case T_FLOAT: return sumInPlace<double>(y, n, k);
    case T_COMPLEX: return sumInPlace<Complex>(y, n, k);
    case T_BOOL: case T_INT: return sumIntegers(y, n, k);
    default: return y->count == 0 ? sumIntegers(y, n, k) : fail(E_DOMAIN);
    }
}
