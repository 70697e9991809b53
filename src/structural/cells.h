// Low-level movement of cells shared by the structural verbs: copying a rectangular region
// between two row-major arrays as whole runs, fill atoms, and the common type of joined values.
#pragma once
#include <cstring>
#include "arrays/workspace.h"

// The stored size of an element of a type without references (boolean, character, integer,
// floating, complex): the type's own code, but for characters.
constexpr size_t leafElementBytes(uint32_t type) { return type == T_CHAR ? 1 : type; }
static_assert(leafElementBytes(T_BOOL) == 1 && leafElementBytes(T_CHAR) == 1 && leafElementBytes(T_INT) == sizeof(int32_t) &&
              leafElementBytes(T_FLOAT) == sizeof(double) && leafElementBytes(T_COMPLEX) == sizeof(Complex),
              "leaf element sizes");
// The data of a list, whose shape takes one entry.
inline char* listData(Value z) { return reinterpret_cast<char*>(z) + dataOffset(1); }

// Copies n bytes, from sizeof(Word) to twice that, as a first and a last word that may overlap.
template <class Word>
inline void copyTwoWords(char* dst, const char* src, size_t n) {
    Word first, last;
    std::memcpy(&first, src, sizeof first);
    std::memcpy(&last, src + n - sizeof last, sizeof last);
    std::memcpy(dst, &first, sizeof first);
    std::memcpy(dst + n - sizeof last, &last, sizeof last);
}

// Copies n bytes between blocks that do not overlap. The short runs of loop lines (up to 16
// bytes) are moved as two possibly overlapping words or halves, without a call.
inline void copyShortRun(char* dst, const char* src, size_t n) {
    if (n > 16) {
        std::memcpy(dst, src, n);
    } else if (n >= 8) {
        copyTwoWords<uint64_t>(dst, src, n);
    } else if (n >= 4) {
        copyTwoWords<uint32_t>(dst, src, n);
    } else if (n > 0) {
        dst[0] = src[0];
        dst[n / 2] = src[n / 2];
        dst[n - 1] = src[n - 1];
    }
}

// Copies the region of `extent` elements per axis from src (shape srcShape, starting at
// srcOrigin) to dst (shape dstShape, starting at dstOrigin). Trailing axes that are whole in
// source and destination are merged, so each contiguous run is one block copy. A null origin
// means all zeros.
void copyRegion(int32_t elementBytes, int32_t rank, const int32_t* extent, const char* src,
                const int32_t* srcShape, const int32_t* srcOrigin, char* dst, const int32_t* dstShape,
                const int32_t* dstOrigin);

// Stores n fill atoms of the noun type (zero, blank, or the boxed empty list) at dst.
void fillAtoms(uint32_t type, int32_t n, void* dst);

// The type two joined nouns share: equal types stay, numeric types promote by code; 0 when
// they cannot be unified (literal or boxed with anything else).
uint32_t joinType(uint32_t a, uint32_t b);

// The number of atoms of a shape, or -1 when it does not fit in 32 bits.
int32_t checkedProduct(int32_t rank, const int32_t* shape);

// The atoms per item of y; for an array without items (whose other axes may multiply past 32
// bits) the product of the other axes, saturated just above the 32-bit range.
int64_t wideAtomsPerItem(Value y);

// Element-size dispatch: calls f with a value of an unsigned type of the given physical size,
// so that loops over atoms can be written once as templates. False for other sizes.
struct Bytes16 {
    uint64_t low, high;
};
template <typename F>
inline bool dispatchBySize(int32_t size, F&& f) {
    switch (size) {
    case 1: f(uint8_t{}); return true;
    case 4: f(uint32_t{}); return true;
    case 8: f(uint64_t{}); return true;
    case 16: f(Bytes16{}); return true;
    default: return false;
    }
}
