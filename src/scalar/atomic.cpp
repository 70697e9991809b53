// The atomic-function driver: type resolution, agreement, the generic element loops, the
// tolerant comparisons and the integer arguments of operators.
#include "scalar/atomic.h"
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "functions/primitive_entries.h"
#include "scalar/atomic_loops.h"
#include "scalar/complex_ops.h"
#include "core/errors.h"

namespace {

// An empty argument counts as type 0 whatever type it is stored as, so it can neither raise the
// common type nor cause a domain error by itself.
uint32_t effectiveType(Value a) { return a->count != 0 ? a->type : 0; }

bool numericType(uint32_t t) { return (t & NUMERIC_MASK) != 0; }

// The common type of steps 2 to 5 of the resolution; 0 after "domain error".
uint32_t commonTypeOf(uint32_t tx, uint32_t ty, uint32_t minType) {
    // With no atoms to decide, minType alone chooses. A minType of 0 becomes boolean here, because
    // a result of 0 is reserved for an error.
    if (tx == 0 && ty == 0) return minType >= 1 ? minType : T_BOOL;
    int32_t t = int32_t(tx);
    if (int32_t(ty) > t) t = int32_t(ty);
    if (int32_t(minType) > t) t = int32_t(minType);
    // The winning type must be on the same side, numeric or not, as a non-zero minType; a minType
    // of 0 accepts either.
    if (minType != 0 && numericType(minType) != numericType(uint32_t(t))) {
        signalError(E_DOMAIN);
        return 0;
    }
    return uint32_t(t);
}

bool convertInPlace(Value& a, uint32_t t) {
    // An empty argument has effective type 0, so it goes through the conversion even when its
    // stored type is already t. On failure the caller's variable becomes null.
    if (effectiveType(a) == t) return true;
    a = convertOrDomain(t, a);
    return a != nullptr;
}

}  // namespace

namespace scalar {

bool agree(Value x, Value y, Agreement& g) {
    bool leftShort = x->rank <= y->rank;
    Value s = leftShort ? x : y, l = leftShort ? y : x;
    const int32_t* ss = shapeData(s);
    // Skips the leading axes of the long shape so that both shapes end together: for shapes 3 and
    // 2 3, one axis is skipped and 3 is compared with 3.
    const int32_t* ls = shapeData(l) + (l->rank - s->rank);
    for (int32_t i = s->rank - 1; i >= 0; --i)
        if (ss[i] != ls[i]) {
            signalError(E_LENGTH);
            return false;
        }
    g.longArg = l;
    g.shortCount = s->count;
    // Shapes 3 and 2 3 give 6 / 3 = 2 repetitions. An empty short argument would divide by zero;
    // its zero axis also ends the long shape, so there is nothing to repeat.
    g.repeat = s->count == 0 ? 0 : l->count / s->count;
    g.shortIsLeft = leftShort;
    return true;
}

uint32_t numericCommonType(Value x, Value y, uint32_t minType) {
    if (!x || !y) return 0;
    uint32_t tx = effectiveType(x), ty = effectiveType(y);
    // Each argument is tested by itself, so a non-numeric one is refused even if the other has the
    // larger type code or minType is 0.
    if ((tx != 0 && !numericType(tx)) || (ty != 0 && !numericType(ty))) {
        signalError(E_DOMAIN);
        return 0;
    }
    return commonTypeOf(tx, ty, minType);
}

uint32_t numericMonadType(Value y, uint32_t minType) {
    if (!y) return 0;
    // The empty list has effective type 0, so only y and minType decide.
    return numericCommonType(y, constants.emptyList, minType);
}

Value realUnlessComplex(Value a) {
    if (!a) return nullptr;
    return a->type == T_COMPLEX ? convertOrDomain(T_FLOAT, a) : a;
}

}  // namespace scalar

uint32_t resolveDyadTypes(Value& x, Value& y, uint32_t minType) {
    if (!x || !y) return 0;
    uint32_t tx = effectiveType(x), ty = effectiveType(y);
    uint32_t t = commonTypeOf(tx, ty, minType);
    // When both arguments are empty the type is returned but neither is converted, so their stored
    // types may differ from it.
    if (t == 0 || (tx == 0 && ty == 0)) return t;
    if (!convertInPlace(x, t) || !convertInPlace(y, t)) return 0;
    return t;
}

uint32_t resolveMonadType(Value& y, uint32_t minType) {
    if (!y) return 0;
    uint32_t ty = effectiveType(y);
    uint32_t t = commonTypeOf(ty, 0, minType);
    if (t == 0 || ty == 0) return t;
    if (!convertInPlace(y, t)) return 0;
    return t;
}

// Atoms are stepped over by their stored sizes, so element must expect exactly the types x and y
// hold on entry.
Value atomicDyad(Value x, Value y, uint32_t resultType, DyadElement element) {
    if (!x || !y) return nullptr;
    scalar::Agreement g;
    if (!scalar::agree(x, y, g)) return nullptr;
    Value z = allocArray(resultType, g.longArg->count, g.longArg->rank, shapeData(g.longArg));
    if (!z) return nullptr;
    Value s = g.shortIsLeft ? x : y, l = g.shortIsLeft ? y : x;
    size_t sizeS = size_t(storedElementSize(s->type)), sizeL = size_t(storedElementSize(l->type));
    size_t sizeZ = size_t(storedElementSize(resultType));
    const char* lp = dataOf(l);
    char* zp = dataOf(z);
    for (int32_t r = 0; r < g.repeat; ++r) {
        // The short argument restarts for each repetition while lp and zp keep advancing through
        // the long argument and the result.
        const char* sp = dataOf(s);
        for (int32_t j = 0; j < g.shortCount; ++j, sp += sizeS, lp += sizeL, zp += sizeZ) {
            // The left atom is passed first whichever side is short, which matters for operations
            // that do not commute.
            bool ok = g.shortIsLeft ? element(sp, lp, zp) : element(lp, sp, zp);
            if (!ok) return nullptr;
        }
    }
    return z;
}

Value atomicMonad(Value y, uint32_t resultType, MonadElement element) {
    if (!y) return nullptr;
    Value z = allocArray(resultType, y->count, y->rank, shapeData(y));
    if (!z) return nullptr;
    size_t sizeY = size_t(storedElementSize(y->type)), sizeZ = size_t(storedElementSize(resultType));
    const char* yp = dataOf(y);
    char* zp = dataOf(z);
    for (int32_t i = 0; i < y->count; ++i, yp += sizeY, zp += sizeZ)
        if (!element(yp, zp)) return nullptr;
    return z;
}

Value demoteToInteger(Value z) { return convertIfPossible(T_INT, z); }

bool tolerantEqual(double a, double b) { return tolerantEqualWith(a, b, session.comparisonTolerance); }
// With a tolerance of 0.01, 99.5 is not less than 100: they differ by 0.5, within 0.01 * 100 = 1,
// and so count as equal.
bool tolerantLess(double a, double b) { return a < b && !tolerantEqual(a, b); }
bool tolerantLessEqual(double a, double b) { return a <= b || tolerantEqual(a, b); }
double tolerantFloor(double a) { return tolerantFloorWith(a, session.comparisonTolerance); }
double tolerantCeiling(double a) { return tolerantCeilingWith(a, session.comparisonTolerance); }
bool complexTolerantEqual(Complex x, Complex y) {
    return scalar::complexEqualWith(x, y, session.comparisonTolerance);
}

Value integerArgument(int32_t limit, Value y) {
    if (!y) return nullptr;
    if (y->type == T_INT) return y;
    TempScope scope;
    // An atom that differs from its floor, such as 2.5 against 2, is not an integer and ends in a
    // domain error.
    Value same = equal(floorVerb(y, nullptr), y, nullptr);
    if (!same) return nullptr;
    if (!allTrue(same)) return fail(E_DOMAIN);
    Value high = scalarInt(limit), low = scalarInt(-limit);
    if (!high || !low) return nullptr;
    // Limiting has to precede the conversion, as an infinity has no integer form: with a limit of
    // 100, infinity becomes 100 and negative infinity becomes -100.
    Value limited = greaterOf(lesserOf(y, high, nullptr), low, nullptr);
    if (!limited) return nullptr;
    return scope.keep(convertOrDomain(T_INT, limited));
}
