// Find (x E. y): a boolean list marking every position of the text y where the text x begins.
// Fast path: a shift table on the character after the window, so most positions are skipped.
#include <cstring>
#include "arrays/constructors.h"
#include "functions/primitive_entries.h"
#include "core/errors.h"

namespace {

bool isText(Value a) { return a->rank <= 1 && (a->count == 0 || a->type == T_CHAR); }

}  // namespace

Value find(Value x, Value y, Value) {
    if (!x || !y) return nullptr;
    if (!isText(x) || !isText(y)) return fail(E_NONCE);
    TempScope scope;
    int32_t m = x->count, n = y->count;
    Value z = allocArray(T_BOOL, n, y->rank, shapeData(y));
    if (!z) return scope.keep(nullptr);
    uint8_t* out = bytesOf(z);
    std::memset(out, 0, size_t(n));
    int32_t shift[256];
    for (int32_t& s : shift) s = m + 1;
    const uint8_t* pattern = bytesOf(x);
    const uint8_t* text = bytesOf(y);
    for (int32_t i = 0; i < m; ++i) shift[pattern[i]] = m - i;
    for (int32_t p = 0; p <= n - m && p < n;) {
        out[p] = std::memcmp(pattern, text + p, size_t(m)) == 0;
        if (p + m >= n) break;
        p += shift[text[p + m]];
    }
    return scope.keep(z);
}
