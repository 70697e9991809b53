// Two atoms of rank 0, each boolean, integer or floating: the case of nearly every scalar verb
// applied in a loop (n - 1, 0 < n, i + 1). The verbs compute it directly, without the common-type
// resolution, agreement and loop dispatch of the general path, into a block made by allocSingle,
// and give every other pair (and any pair whose integer result leaves 32 bits) to that path.
#pragma once
#include "arrays/workspace.h"

namespace scalar {

// The common type of x and y when both are rank-0 atoms of boolean, integer or floating type
// (the largest of the two types); 0 for any other pair.
inline uint32_t realAtomsType(Value x, Value y) {
    if ((x->rank | y->rank) != 0) return 0;
    uint32_t t = x->type | y->type;
    if (t & ~uint32_t(T_BOOL | T_INT | T_FLOAT)) return 0;
    return uint32_t(1) << (31 - __builtin_clz(t));
}

// The atom of a rank-0 boolean or integer array, as an integer.
inline int32_t integerAtom(Value a) {
    const char* p = reinterpret_cast<const char*>(a) + dataOffset(0);
    return a->type == T_INT ? *reinterpret_cast<const int32_t*>(p) : int32_t(*reinterpret_cast<const uint8_t*>(p));
}

// The atom of a rank-0 boolean, integer or floating array, as a floating number.
inline double floatingAtom(Value a) {
    const char* p = reinterpret_cast<const char*>(a) + dataOffset(0);
    return a->type == T_FLOAT ? *reinterpret_cast<const double*>(p) : double(integerAtom(a));
}

// A fresh rank-0 result holding v.
template <uint32_t Type, class T>
inline Value atomResult(T v) {
    Value z = allocSingle<Type, 0>();
    if (z) *reinterpret_cast<T*>(reinterpret_cast<char*>(z) + dataOffset(0)) = v;
    return z;
}

inline Value booleanAtomResult(bool v) { return atomResult<T_BOOL>(uint8_t(v)); }

}  // namespace scalar
