// Copy by a boolean list (compress) and the positions of the ones of a boolean list, both read
// straight from the mask's bytes: eight bytes at a time, a word of zeros skipped at once.
#include <bit>
#include <cstring>
#include "arrays/constructors.h"
#include "core/errors.h"
#include "structural/cells.h"
#include "structural/structural.h"

namespace {

// Calls visit(p) for every position p of a one in the mask, in order. Boolean atoms are 0 or 1,
// so each one is the lowest set bit of its byte.
template <class Visit>
void forEachOne(const uint8_t* mask, int32_t n, Visit visit) {
    int32_t p = 0;
    for (; p + 8 <= n; p += 8) {
        uint64_t word;
        std::memcpy(&word, mask + p, 8);
        for (; word; word &= word - 1) visit(p + (std::countr_zero(word) >> 3));
    }
    for (; p < n; ++p)
        if (mask[p]) visit(p);
}

int32_t countOnes(const uint8_t* mask, int32_t n) {
    int64_t ones = 0;
    int32_t p = 0;
    for (; p + 8 <= n; p += 8) {
        uint64_t word;
        std::memcpy(&word, mask + p, 8);
        ones += int64_t((word * 0x0101010101010101u) >> 56);  // the sum of the eight bytes
    }
    for (; p < n; ++p) ones += mask[p];
    return int32_t(ones);
}

template <class T>
void gatherOnes(const uint8_t* mask, int32_t n, const T* from, T* to) {
    forEachOne(mask, n, [&](int32_t p) { *to++ = from[p]; });
}

}  // namespace

Value compressItems(Value mask, Value y) {
    int32_t n = mask->count, ones = countOnes(bytesOf(mask), n);
    int32_t shape[MAX_RANK + 1];
    std::memcpy(shape, shapeData(y), 4 * size_t(y->rank));
    shape[0] = ones;
    int64_t itemAtoms = ones ? wideAtomsPerItem(y) : 0;
    int64_t atoms = ones * itemAtoms;
    if (atoms > INT32_MAX) return fail(E_LIMIT);
    Value z = allocArray(y->type, int32_t(atoms), y->rank, shape);
    if (!z || atoms == 0) return z;
    size_t itemBytes = size_t(itemAtoms) * size_t(storedElementSize(y->type));
    const uint8_t* bits = bytesOf(mask);
    switch (itemBytes) {
    case 1: gatherOnes(bits, n, bytesOf(y), bytesOf(z)); break;
    case 4: gatherOnes(bits, n, dataAs<uint32_t>(y), dataAs<uint32_t>(z)); break;
    case 8: gatherOnes(bits, n, dataAs<uint64_t>(y), dataAs<uint64_t>(z)); break;
    default: {
        char* out = dataOf(z);
        const char* in = dataOf(y);
        forEachOne(bits, n, [&](int32_t p) {
            std::memcpy(out, in + size_t(p) * itemBytes, itemBytes);
            out += itemBytes;
        });
    }
    }
    return z;
}

Value maskPositions(Value mask) {
    int32_t n = mask->count;
    Value z = allocList(T_INT, countOnes(bytesOf(mask), n));
    if (!z) return nullptr;
    int32_t* out = intsOf(z);
    forEachOne(bytesOf(mask), n, [&](int32_t p) { *out++ = p; });
    return z;
}
