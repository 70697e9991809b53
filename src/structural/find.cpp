// Find (x E. y): a boolean list marking every position of the text y where the text x begins.
// Fast path: sixteen (or, on wide registers, thirty-two) positions at a time, each compared with
// the first (up to) four characters of x in vector registers; only the positions that pass that
// filter compare the rest of x.
#include <algorithm>
#include <cstring>
#include "arrays/constructors.h"
#include "functions/primitive_entries.h"
#include "scalar/wide_lanes.h"
#include "core/errors.h"

namespace {

bool isText(Value a) { return a->rank <= 1 && (a->count == 0 || a->type == T_CHAR); }

using Narrow = uint8_t __attribute__((vector_size(16)));
using Wide = uint8_t __attribute__((vector_size(32)));
constexpr int32_t kFilterChars = 4;

// out[p] = 1 when text[p + i] is pattern[i] for every i < K, for p < positions; the text holds
// positions + K - 1 characters at least. A vector of positions at a time, the rest one by one.
template <int K, class V>
[[gnu::always_inline]] inline void markFiltered(const uint8_t* text, int32_t positions, const uint8_t* pattern, uint8_t* out) {
    constexpr int32_t lanes = int32_t(sizeof(V));
    V want[K];
    for (int i = 0; i < K; ++i) want[i] = splat<V>(pattern[i]);
    int32_t p = 0;
    for (; p + lanes <= positions; p += lanes) {
        V hit = loadLanes<V>(text + p) == want[0];
#pragma GCC unroll 4
        for (int i = 1; i < K; ++i) hit &= loadLanes<V>(text + p + i) == want[i];
        hit &= splat<V>(1);
        storeLanes(out + p, hit);
    }
    for (; p < positions; ++p) {
        bool hit = true;
        for (int i = 0; i < K; ++i) hit &= text[p + i] == pattern[i];
        out[p] = hit;
    }
}

template <class V>
[[gnu::always_inline]] inline void markAny(const uint8_t* text, int32_t positions, const uint8_t* pattern, int32_t k, uint8_t* out) {
    switch (k) {
    case 1: return markFiltered<1, V>(text, positions, pattern, out);
    case 2: return markFiltered<2, V>(text, positions, pattern, out);
    case 3: return markFiltered<3, V>(text, positions, pattern, out);
    default: return markFiltered<4, V>(text, positions, pattern, out);
    }
}

[[gnu::target("avx2")]] void markWide(const uint8_t* text, int32_t positions, const uint8_t* pattern, int32_t k, uint8_t* out) {
    markAny<Wide>(text, positions, pattern, k, out);
}

void mark(const uint8_t* text, int32_t positions, const uint8_t* pattern, int32_t k, uint8_t* out) {
    if (haveWideLanes()) markWide(text, positions, pattern, k, out);
    else markAny<Narrow>(text, positions, pattern, k, out);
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
    mark(text, positions, pattern, k, out);
    if (m > k)
        for (int32_t p = 0; p < positions; ++p)
            if (out[p]) out[p] = std::memcmp(text + p + k, pattern + k, size_t(m - k)) == 0;
    return scope.keep(z);
}
