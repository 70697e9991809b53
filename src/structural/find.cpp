// Find (x E. y): a boolean list marking every position of the text y where the text x begins.
// Fast path: sixteen positions at a time, each compared with the first (up to) four characters
// of x in vector registers; only the positions that pass that filter compare the rest of x.
#include <algorithm>
#include <cstring>
#include "arrays/constructors.h"
#include "functions/primitive_entries.h"
#include "session/errors.h"

namespace {

bool isText(Value a) { return a->rank <= 1 && (a->count == 0 || a->type == T_CHAR); }

using Bytes = uint8_t __attribute__((vector_size(16)));
constexpr int32_t kLanes = int32_t(sizeof(Bytes));
constexpr int32_t kFilterChars = 4;

inline Bytes loadBytes(const uint8_t* p) {
    Bytes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline Bytes splatByte(uint8_t b) {
    Bytes v;
    for (int32_t l = 0; l < kLanes; ++l) v[l] = b;
    return v;
}

// out[p] = 1 when text[p + i] is pattern[i] for every i < k, for p < positions; the text holds
// positions + k - 1 characters at least.
void markFiltered(const uint8_t* text, int32_t positions, const uint8_t* pattern, int32_t k, uint8_t* out) {
    Bytes want[kFilterChars];
    for (int32_t i = 0; i < k; ++i) want[i] = splatByte(pattern[i]);
    int32_t p = 0;
    for (; p + kLanes <= positions; p += kLanes) {
        Bytes hit = loadBytes(text + p) == want[0];
        for (int32_t i = 1; i < k; ++i) hit &= loadBytes(text + p + i) == want[i];
        hit &= splatByte(1);
        std::memcpy(out + p, &hit, sizeof hit);
    }
    for (; p < positions; ++p) {
        bool hit = true;
        for (int32_t i = 0; i < k; ++i) hit &= text[p + i] == pattern[i];
        out[p] = hit;
    }
}

}  // namespace

Value find(Value x, Value y, Value) {
    if (!x || !y) return nullptr;
    if (!isText(x) || !isText(y)) return fail(E_NONCE);
    TempScope scope;
    int32_t m = x->count, n = y->count;
    Value z = allocArray(T_BOOL, n, y->rank, shapeData(y));
    if (!z) return scope.keep(nullptr);
    uint8_t* out = bytesOf(z);
    if (m == 0) {  // the empty text begins everywhere
        std::memset(out, 1, size_t(n));
        return scope.keep(z);
    }
    std::memset(out, 0, size_t(n));
    if (m > n) return scope.keep(z);
    const uint8_t* pattern = bytesOf(x);
    const uint8_t* text = bytesOf(y);
    int32_t positions = n - m + 1, k = std::min(m, kFilterChars);
    markFiltered(text, positions, pattern, k, out);
    if (m > k)
        for (int32_t p = 0; p < positions; ++p)
            if (out[p]) out[p] = std::memcmp(text + p + k, pattern + k, size_t(m - k)) == 0;
    return scope.keep(z);
}
