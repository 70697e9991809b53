// Integers (i. monad): the ascending integers in an array of shape |y, reversed along every axis
// whose length is negative. Reversal swaps whole runs in place, one axis at a time.
#include <algorithm>
#include <cstdlib>
#include "arrays/constructors.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "core/errors.h"
#include "structural/cells.h"

namespace {

// Reverses the order of the `length` blocks of `inner` integers within each group.
void reverseAxis(int32_t* data, int32_t count, int32_t length, int32_t inner) {
    int64_t group = int64_t(length) * inner;
    for (int64_t g = 0; g < count; g += group)
        for (int32_t i = 0, j = length - 1; i < j; ++i, --j)
            std::swap_ranges(data + g + int64_t(i) * inner, data + g + int64_t(i + 1) * inner, data + g + int64_t(j) * inner);
}

}  // namespace

Value integers(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, 1, integers);
    TempScope scope;
    Value v = asIntegers(y);
    if (!v) return scope.keep(nullptr);
    int32_t rank = v->count;
    if (rank > MAX_RANK) return scope.keep(fail(E_LIMIT));
    int32_t shape[MAX_RANK + 1];
    for (int32_t a = 0; a < rank; ++a) {
        int32_t length = intsOf(v)[a];
        if (length == INT32_MIN) return scope.keep(fail(E_LIMIT));
        shape[a] = std::abs(length);
    }
    int32_t count = checkedProduct(rank, shape);
    if (count < 0) return scope.keep(fail(E_LIMIT));
    Value z = allocArray(T_INT, count, rank, shape);
    if (!z) return scope.keep(nullptr);
    int32_t* out = intsOf(z);
    for (int32_t i = 0; i < count; ++i) out[i] = i;
    if (count == 0) return scope.keep(z);
    int32_t inner = count;
    for (int32_t a = 0; a < rank; ++a) {
        inner /= shape[a];
        if (intsOf(v)[a] < 0) reverseAxis(out, count, shape[a], inner);
    }
    return scope.keep(z);
}
