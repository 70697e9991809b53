// The cut conjunction u;.n: u applied to the pieces between frets (n = 1, 2 and their negatives,
// which drop the fret item) and to a subarray given by starts and lengths (n = 0). Pieces are
// item runs copied once; the subarray is one region copy over fill atoms.
#include <cstdlib>
#include <cstring>
#include <vector>
#include "arrays/scratch.h"
#include "functions/operators.h"
#include "functions/pieces.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "core/errors.h"
#include "core/state.h"
#include "structural/cells.h"

namespace {

// The cut type: 1 or 2 for frets that begin or end a piece, negative to drop the fret item, 0.
int32_t cutType(Value self) { return intsOf(bodyOf(self)->h)[0]; }

// The pieces that the frets mark: for type 1 each fret begins a piece, for type 2 each ends one.
// False after "ws full".
[[nodiscard]] bool fretPieces(const uint8_t* frets, int32_t n, int32_t type, ScratchArray<Piece>& pieces) {
    bool begins = std::abs(type) == 1;
    int32_t open = -1;
    for (int32_t i = 0; i < n; ++i) {
        if (!frets[i]) continue;
        if (begins) {
            if (open >= 0 && !pieces.push({open, i - open})) return false;
            open = i;
        } else {
            if (!pieces.push({open + 1, i - open})) return false;
            open = i;
        }
    }
    if (begins && open >= 0 && !pieces.push({open, n - open})) return false;
    if (type < 0)
        for (Piece& p : pieces) {
            if (type == -1) ++p.start;
            --p.length;
        }
    return true;
}

Value fretDyad(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, 1, 127, fretDyad);
    TempScope scope;
    int32_t n = itemCount(y);
    if (itemCount(x) != n) return fail(E_LENGTH);
    Value b = convertOrDomain(T_BOOL, x);
    if (!b) return nullptr;
    ScratchArray<Piece> pieces;
    if (!fretPieces(bytesOf(b), n, cutType(self), pieces)) return scope.keep(nullptr);
    return scope.keep(openedPieces(bodyOf(self)->f, y, pieces));
}

Value fretMonad(Value y, Value self) {
    if (y->count == 0) return constants.emptyList;
    TempScope scope;
    Value end = scalarInt(std::abs(cutType(self)) == 1 ? 1 : -1);
    Value frets = applyDyad(y, applyDyad(end, y, prim(pid::HEAD)), prim(pid::MEMBER));
    if (!frets) return nullptr;
    return scope.keep(fretDyad(frets, y, self));
}

// Reverses y in place along axis a; false after "ws full".
[[nodiscard]] bool reverseAxis(Value z, int32_t a) {
    const int32_t* shape = shapeData(z);
    int32_t length = shape[a];
    size_t inner = size_t(storedElementSize(z->type)) * size_t(productOf(z->rank - a - 1, shape + a + 1));
    int32_t outer = productOf(a, shape);
    ScratchArray<char> tmp;
    if (!tmp.allocate(inner)) return false;
    for (int32_t o = 0; o < outer; ++o) {
        char* base = dataOf(z) + size_t(o) * length * inner;
        for (int32_t i = 0, j = length - 1; i < j; ++i, --j) {
            std::memcpy(tmp.data(), base + i * inner, inner);
            std::memcpy(base + i * inner, base + j * inner, inner);
            std::memcpy(base + j * inner, tmp.data(), inner);
        }
    }
    return true;
}

// The subarray of y that the table x (starts over lengths) selects, with fill past the ends.
Value subarray(Value x, Value y) {
    int32_t r = y->rank, given = shapeData(x)[1];
    const int32_t* starts = intsOf(x);
    const int32_t* lengths = intsOf(x) + given;
    int32_t begin[MAX_RANK + 1], extent[MAX_RANK + 1], copied[MAX_RANK + 1];
    for (int32_t a = 0; a < r; ++a) {
        int32_t L = shapeData(y)[a];
        int32_t s = a < given ? starts[a] : 0;
        if (s < -L || s >= L) return fail(E_INDEX);
        int32_t normal = s < 0 ? s + L : s;
        int64_t len = a < given ? std::llabs(int64_t(lengths[a])) : L;
        int64_t b = s < 0 ? normal - len + 1 : normal;
        if (b < 0) return fail(E_LENGTH);
        if (len > INT32_MAX) return fail(E_LIMIT);
        begin[a] = int32_t(b);
        extent[a] = int32_t(len);
        copied[a] = int32_t(std::min<int64_t>(len, L - b));
    }
    int32_t count = checkedProduct(r, extent);
    if (count < 0) return fail(E_LIMIT);
    Value z = allocArray(y->type, count, r, extent);
    if (!z) return nullptr;
    fillAtoms(y->type, count, dataOf(z));
    copyRegion(storedElementSize(y->type), r, copied, dataOf(y), shapeData(y), begin, dataOf(z), extent, nullptr);
    for (int32_t a = 0; a < given; ++a)
        if (lengths[a] < 0 && !reverseAxis(z, a)) return nullptr;
    return z;
}

Value subarrayDyad(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, 2, 127, subarrayDyad);
    TempScope scope;
    Value k = asIntegers(x);
    if (!k) return nullptr;
    if (k->rank != 2) return fail(E_RANK);
    if (shapeData(k)[0] != 2 || shapeData(k)[1] > y->rank) return fail(E_LENGTH);
    Value u = bodyOf(self)->f;
    Value piece = subarray(k, y);
    if (!piece) return nullptr;
    return scope.keep(bodyOf(u)->monad(piece, u));
}

// u;.0 y is u applied to y reversed along every axis: starts 0 over the negated shape.
Value subarrayMonad(Value y, Value self) {
    TempScope scope;
    int32_t shape[2] = {2, y->rank};
    Value x = allocArray(T_INT, 2 * y->rank, 2, shape);
    if (!x) return nullptr;
    for (int32_t a = 0; a < y->rank; ++a) {
        intsOf(x)[a] = 0;
        intsOf(x)[y->rank + a] = -shapeData(y)[a];
    }
    return scope.keep(subarrayDyad(x, y, self));
}

}  // namespace

Value cutConj(Value u, Value n, Value) {
    if (!isVerb(u) || !isNoun(n)) return fail(E_DOMAIN);
    TempScope scope;
    int32_t k;
    if (!scalarIntArg(n, k)) return nullptr;
    if (k < -3 || k > 3 || k == 3 || k == -3) return fail(E_DOMAIN);
    Value type = scalarInt(k);
    if (!type) return nullptr;
    Value z = k == 0 ? makeFunction(pid::CUT, T_VERB, subarrayMonad, subarrayDyad, u, n, type, 127, 2, 127)
                     : makeFunction(pid::CUT, T_VERB, fretMonad, fretDyad, u, n, type, 127, 1, 127);
    return scope.keep(z);
}
