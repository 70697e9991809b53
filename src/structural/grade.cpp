// Grade up and down (the monads of /: and \:) and sort (their dyads): a stable ordering of the
// items, lexicographic atom by atom. Fast paths: boolean and literal lists by counting; integer
// and floating lists by sorting 64-bit order keys carrying the item index; other items by a
// comparison sort of indices with the index as the tie-break.
#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <vector>
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "functions/primitive_entries.h"
#include "session/errors.h"
#include "structural/search.h"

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

// Integer lists: key in the high half, index in the low half, so one sort of 64-bit numbers
// orders by value and then by position.
void integerListGrade(const int32_t* values, int32_t n, bool down, int32_t* out) {
    std::vector<uint64_t> records(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        uint32_t key = orderKey(values[i]);
        records[size_t(i)] = uint64_t(down ? ~key : key) << 32 | uint32_t(i);
    }
    std::sort(records.begin(), records.end());
    for (int32_t i = 0; i < n; ++i) out[i] = int32_t(uint32_t(records[size_t(i)]));
}

void floatListGrade(const double* values, int32_t n, bool down, int32_t* out) {
    struct Record {
        uint64_t key;
        int32_t index;
    };
    std::vector<Record> records(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        uint64_t key = orderKey(values[i]);
        records[size_t(i)] = {down ? ~key : key, i};
    }
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    for (int32_t i = 0; i < n; ++i) out[i] = records[size_t(i)].index;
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
        if (width == 1) integerListGrade(intsOf(y), n, down, out);
        else itemGrade(intsOf(y), n, width, down, out);
        break;
    default:
        if (width == 1) {
            floatListGrade(floatsOf(y), n, down, out);
        } else {
            std::vector<uint64_t> keys(static_cast<size_t>(y->count));
            for (int32_t i = 0; i < y->count; ++i) keys[size_t(i)] = orderKey(floatsOf(y)[i]);
            itemGrade(keys.data(), n, width, down, out);
        }
        break;
    }
}

// The permutation that orders y's items; false (with the error signalled) for boxed arguments
// and complex ones whose imaginary parts are not negligible.
bool gradeOrder(Value y, bool down, std::vector<int32_t>& order) {
    if (y->type == T_COMPLEX) {
        y = convertOrDomain(T_FLOAT, y);
        if (!y) return false;
    }
    if (!(y->type & (T_BOOL | T_CHAR | T_INT | T_FLOAT))) {
        signalError(E_DOMAIN);
        return false;
    }
    int32_t n = itemCount(y);
    order.resize(size_t(n));
    if (n <= 1 || y->count == 0) {
        std::iota(order.begin(), order.end(), 0);
        return true;
    }
    gradeAtoms(y, n, size_t(y->count / n), down, order.data());
    return true;
}

Value grade(Value y, bool down) {
    if (!y) return nullptr;
    TempScope scope;
    std::vector<int32_t> order;
    if (!gradeOrder(y, down, order)) return scope.keep(nullptr);
    Value z = allocList(T_INT, int32_t(order.size()));
    if (z && !order.empty()) std::memcpy(intsOf(z), order.data(), 4 * order.size());
    return scope.keep(z);
}

// (/: y) { x: the items of x in the order that sorts y's items.
Value sortBy(Value x, Value y, bool down) {
    if (!x || !y) return nullptr;
    TempScope scope;
    std::vector<int32_t> order;
    if (!gradeOrder(y, down, order)) return scope.keep(nullptr);
    if (int64_t(order.size()) > itemCount(x)) return scope.keep(fail(E_INDEX));
    return scope.keep(gatherItems(x, order.data(), int32_t(order.size())));
}

}  // namespace

Value gradeUp(Value y, Value) { return grade(y, false); }
Value gradeDown(Value y, Value) { return grade(y, true); }
Value sortUp(Value x, Value y, Value) { return sortBy(x, y, false); }
Value sortDown(Value x, Value y, Value) { return sortBy(x, y, true); }
