// Region copies, fill atoms and join types. copyRegion merges the trailing axes that are whole
// on both sides, so copying a content that fills its cell is a single block copy.
#include "structural/cells.h"
#include <cstring>
#include "core/state.h"

void copyRegion(int32_t elementBytes, int32_t rank, const int32_t* extent, const char* src,
                const int32_t* srcShape, const int32_t* srcOrigin, char* dst, const int32_t* dstShape,
                const int32_t* dstOrigin) {
    for (int32_t a = 0; a < rank; ++a)
        if (extent[a] == 0) return;
    // Axes from `inner` on form one contiguous run on both sides.
    int32_t inner = rank;
    size_t run = size_t(elementBytes);
    while (inner > 0) {
        int32_t a = inner - 1;
        run *= size_t(extent[a]);
        --inner;
        bool whole = extent[a] == srcShape[a] && extent[a] == dstShape[a];
        if (!whole) break;
    }
    // Byte strides of every axis on both sides.
    int64_t srcStride[MAX_RANK + 1], dstStride[MAX_RANK + 1];
    int64_t s = elementBytes, d = elementBytes;
    for (int32_t a = rank - 1; a >= 0; --a) {
        srcStride[a] = s;
        dstStride[a] = d;
        s *= srcShape[a];
        d *= dstShape[a];
    }
    int64_t srcBase = 0, dstBase = 0;
    for (int32_t a = 0; a < rank; ++a) {
        if (srcOrigin) srcBase += srcOrigin[a] * srcStride[a];
        if (dstOrigin) dstBase += dstOrigin[a] * dstStride[a];
    }
    if (inner == 0) {
        std::memcpy(dst + dstBase, src + srcBase, run);
        return;
    }
    // Odometer over the axes before `inner`.
    int32_t index[MAX_RANK + 1] = {};
    for (;;) {
        int64_t so = srcBase, dof = dstBase;
        for (int32_t a = 0; a < inner; ++a) {
            so += index[a] * srcStride[a];
            dof += index[a] * dstStride[a];
        }
        std::memcpy(dst + dof, src + so, run);
        int32_t a = inner - 1;
        while (a >= 0 && ++index[a] == extent[a]) index[a--] = 0;
        if (a < 0) return;
    }
}

void fillAtoms(uint32_t type, int32_t n, void* dst) {
    if (n <= 0) return;
    switch (type) {
    case T_CHAR: std::memset(dst, ' ', size_t(n)); break;
    case T_BOX: {
        Value* boxes = static_cast<Value*>(dst);
        for (int32_t i = 0; i < n; ++i) boxes[i] = constants.emptyList;
        break;
    }
    default: std::memset(dst, 0, size_t(n) * size_t(storedElementSize(type))); break;
    }
}

uint32_t joinType(uint32_t a, uint32_t b) {
    if (a == b) return a;
    if ((a & NUMERIC_MASK) && (b & NUMERIC_MASK)) return a > b ? a : b;
    return 0;
}

int64_t wideAtomsPerItem(Value y) {
    if (y->rank == 0) return y->count;
    if (shapeData(y)[0] != 0) return y->count / shapeData(y)[0];
    int32_t p = checkedProduct(y->rank - 1, shapeData(y) + 1);
    return p < 0 ? int64_t(INT32_MAX) + 1 : p;
}

int32_t checkedProduct(int32_t rank, const int32_t* shape) {
    int64_t p = 1;
    for (int32_t a = 0; a < rank; ++a) {
        if (shape[a] == 0) return 0;
    }
    for (int32_t a = 0; a < rank; ++a) {
        p *= shape[a];
        if (p > INT32_MAX) return -1;
    }
    return int32_t(p);
}
