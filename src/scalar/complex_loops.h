// Loops of the verbs that compute in complex arithmetic and then demote to floating (power,
// logarithm, square root, circle): the complex results go to scratch memory, not to a value,
// so that a result which demotes to floating never fails for the size its complex form would
// have had (4096 sines fit in a value; 4096 complex numbers do not).
#pragma once
#include "arrays/convert.h"
#include "arrays/scratch.h"
#include "scalar/atomic_loops.h"

namespace scalar {

// The value of shape `like` holding the n complex numbers z: floating when every imaginary
// part is negligible (the demotion to floating), complex otherwise.
[[nodiscard]] inline Value demotedComplexResult(const Complex* z, Value like) {
    const int32_t n = like->count;
    bool real = true;
    for (int32_t i = 0; i < n && real; ++i) real = negligibleImaginary(z[i].re, z[i].im);
    Value result = allocArray(real ? T_FLOAT : T_COMPLEX, n, like->rank, shapeData(like));
    if (!result) return nullptr;
    if (!real) {
        copyElements(T_COMPLEX, n, dataOf(result), z);
        return result;
    }
    double* out = floatsOf(result);
    for (int32_t i = 0; i < n; ++i) out[i] = z[i].re;
    return result;
}


// op over the agreed atoms of x and y (numeric, of type at most complex), demoted.
template <class Op>
[[nodiscard]] Value runComplexDyadDemoted(Value x, Value y, Op op) {
    Agreement g;
    if (!agree(x, y, g)) return nullptr;
    ScratchArray<Complex> z;
    if (!z.allocate(size_t(g.longArg->count))) return nullptr;
    withData<Complex>(x, [&](auto xp) { withData<Complex>(y, [&](auto yp) { dyadKernel<Complex>(z.data(), xp, yp, g, op); }); });
    if (errorPending()) return nullptr;
    return demotedComplexResult(z.data(), g.longArg);
}

// op over the atoms of y (numeric, of type at most complex), demoted.
template <class Op>
[[nodiscard]] Value runComplexMonadDemoted(Value y, Op op) {
    ScratchArray<Complex> z;
    if (!z.allocate(size_t(y->count))) return nullptr;
    withData<Complex>(y, [&](auto yp) { monadKernel<Complex>(z.data(), yp, size_t(y->count), op); });
    if (errorPending()) return nullptr;
    return demotedComplexResult(z.data(), y);
}

}  // namespace scalar
