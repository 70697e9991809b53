// The monad of ? (roll): one random integer below each atom of y.
#include <cmath>
#include "arrays/constructors.h"
#include "functions/primitive_entries.h"
#include "scalar/random_generator.h"
#include "core/errors.h"
#include "core/state.h"

using scalar::RANDOM_MODULUS;
using scalar::nextSeed;

// Draws one integer from 0 up to, but not including, each atom of y, stepping the session's seed
// once per atom in order.
Value roll(Value y, Value) {
    if (!y) return nullptr;
    TempScope scope;
    Value n = asIntegers(y);
    if (!n) return nullptr;
    Value z = allocArray(T_INT, n->count, n->rank, shapeData(n));
    if (!z) return nullptr;
    double seed = session.randomSeed;
    const int32_t* limits = intsOf(n);
    for (int32_t i = 0; i < n->count; ++i) {
        if (limits[i] <= 0) return fail(E_DOMAIN);
        seed = nextSeed(seed);
        intsOf(z)[i] = int32_t(std::floor(limits[i] * seed / RANDOM_MODULUS));
    }
    // Stored only after the last atom, so a limit of zero or below, which fails the whole call,
    // leaves the session's seed unmoved.
    session.randomSeed = int32_t(seed);
    return scope.keep(z);
}
