// Grade up and down (the monads of /: and \:) and sort (their dyads): a stable ordering of the
// items, lexicographic atom by atom. Fast paths: boolean and literal lists by counting; integer
// and floating lists by a stable radix sort of order keys; other items by a comparison sort of
// indices with the index as the tie-break.
#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <vector>
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "functions/primitive_entries.h"
#include "core/errors.h"
#include "structural/search.h"
#include "structural/structural.h"

namespace {

// An unsigned key ordered as the doubles are by exact value: -0 and +0 share a key, and every
// NaN sorts after +infinity, so that the order is total.
uint64_t orderKey(double v) {
    if (v != v) return UINT64_MAX;
    if (v == 0) v = 0.0;
    uint64_t bits = std::bit_cast<uint64_t>(v);
    return (bits >> 63) ? ~bits : bits | (uint64_t(1) << 63);
}

uint32_t orderKey(int32_t v) { return uint32_t(v) ^ 0x80000000u; }

void countingGrade(const uint8_t* bytes, int32_t n, bool down, int32_t* out) {
    int32_t start[257] = {};
    for (int32_t i = 0; i < n; ++i) ++start[(down ? 255 - bytes[i] : bytes[i]) + 1];
    for (int b = 0; b < 256; ++b) start[b + 1] += start[b];
    for (int32_t i = 0; i < n; ++i) out[start[down ? 255 - bytes[i] : bytes[i]]++] = i;
}

// Stable least-significant-digit radix sort of the item indices by unsigned keys, 11 bits a
// pass; a pass whose digit is the same in every key moves nothing and is skipped. Stability
// keeps equal keys in index order, the tie-break grade requires.
template <typename Key>
void radixGrade(std::vector<Key>& keys, int32_t n, int32_t* out) {
    constexpr int kBits = 11;
    constexpr uint32_t kMask = (1u << kBits) - 1;
    constexpr int kPasses = int(sizeof(Key) * 8 + kBits - 1) / kBits;
    std::vector<int32_t> order(static_cast<size_t>(n)), spareOrder(static_cast<size_t>(n));
    std::vector<Key> spareKeys(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::vector<int32_t> start(size_t(kMask) + 2);
    for (int pass = 0; pass < kPasses; ++pass) {
        int shift = pass * kBits;
        std::fill(start.begin(), start.end(), 0);
        for (int32_t i = 0; i < n; ++i) ++start[size_t((keys[size_t(i)] >> shift) & kMask) + 1];
        if (start[size_t((keys[0] >> shift) & kMask) + 1] == n) continue;
        for (size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
        for (int32_t i = 0; i < n; ++i) {
            int32_t at = start[size_t((keys[size_t(i)] >> shift) & kMask)]++;
            spareOrder[size_t(at)] = order[size_t(i)];
            spareKeys[size_t(at)] = keys[size_t(i)];
        }
        order.swap(spareOrder);
        keys.swap(spareKeys);
    }
    std::copy(order.begin(), order.end(), out);
}

// Lists of integers or floating values: one order key per item, complemented for grade down so
// that the ascending sort orders by descending value and still by ascending index.
template <typename T>
void listGrade(const T* values, int32_t n, bool down, int32_t* out) {
    using Key = decltype(orderKey(values[0]));
    std::vector<Key> keys(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        Key key = orderKey(values[i]);
        keys[size_t(i)] = down ? Key(~key) : key;
    }
    radixGrade(keys, n, out);
}

// Items of several atoms: indices sorted by comparing the items' atoms in order.
template <typename T>
void itemGrade(const T* atoms, int32_t n, size_t width, bool down, int32_t* out) {
    std::iota(out, out + n, 0);
    std::sort(out, out + n, [=](int32_t a, int32_t b) {
        const T* p = atoms + size_t(a) * width;
        const T* q = atoms + size_t(b) * width;
        for (size_t i = 0; i < width; ++i)
            if (p[i] != q[i]) return down ? q[i] < p[i] : p[i] < q[i];
        return a < b;
    });
}

void gradeAtoms(Value y, int32_t n, size_t width, bool down, int32_t* out) {
    switch (y->type) {
    case T_BOOL: case T_CHAR:
        if (width == 1) countingGrade(bytesOf(y), n, down, out);
        else itemGrade(bytesOf(y), n, width, down, out);
        break;
    case T_INT:
        if (width == 1) listGrade(intsOf(y), n, down, out);
        else itemGrade(intsOf(y), n, width, down, out);
        break;
    default:
        if (width == 1) {
            listGrade(floatsOf(y), n, down, out);
        } else {
            std::vector<uint64_t> keys(static_cast<size_t>(y->count));
            for (int32_t i = 0; i < y->count; ++i) keys[size_t(i)] = orderKey(floatsOf(y)[i]);
            itemGrade(keys.data(), n, width, down, out);
        }
        break;
    }
}

// y as grade sees it: complex values made floating, "domain error" for boxed arguments and
// complex ones whose imaginary parts are not negligible. Null after an error.
[[nodiscard]] Value gradable(Value y) {
    if (y->type == T_COMPLEX) return convertOrDomain(T_FLOAT, y);
    if (!(y->type & (T_BOOL | T_CHAR | T_INT | T_FLOAT))) return fail(E_DOMAIN);
    return y;
}

// At most one item, or items without atoms: the grade is the identity, in either direction.
bool identityGrade(Value y) { return itemCount(y) <= 1 || y->count == 0; }

// The permutation that orders the items of y (already gradable and not an identity grade).
void gradeOrder(Value y, bool down, std::vector<int32_t>& order) {
    int32_t n = itemCount(y);
    order.resize(size_t(n));
    gradeAtoms(y, n, size_t(y->count / n), down, order.data());
}

Value grade(Value y, bool down) {
    if (!y) return nullptr;
    TempScope scope;
    if (!(y = gradable(y))) return scope.keep(nullptr);
    if (identityGrade(y)) return scope.keep(itemIndices(y));
    // Graded straight into the result, with no list of the order beside it.
    int32_t n = itemCount(y);
    Value z = allocList(T_INT, n);
    if (z) gradeAtoms(y, n, size_t(y->count / n), down, intsOf(z));
    return scope.keep(z);
}

// (/: y) { x: the items of x in the order that sorts y's items. An identity grade selects the
// leading items of x without listing the grade.
Value sortBy(Value x, Value y, bool down) {
    if (!x || !y) return nullptr;
    TempScope scope;
    if (!(y = gradable(y))) return scope.keep(nullptr);
    int32_t n = itemCount(y);
    if (n > itemCount(x)) return scope.keep(fail(E_INDEX));
    if (identityGrade(y)) return scope.keep(takeLeading(n, x));
    std::vector<int32_t> order;
    gradeOrder(y, down, order);
    return scope.keep(gatherItems(x, order.data(), n));
}

}  // namespace

Value gradeUp(Value y, Value) { return grade(y, false); }
Value gradeDown(Value y, Value) { return grade(y, true); }
Value sortUp(Value x, Value y, Value) { return sortBy(x, y, false); }
Value sortDown(Value x, Value y, Value) { return sortBy(x, y, true); }
