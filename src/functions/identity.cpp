// Identity functions: for a verb u, the verb giving u's identity element spread over the shape
// of one item of its argument, or the structural identity (permutation, empty array, identity
// matrix) for the selection and matrix verbs. Used by u/ on an empty argument.
#include "functions/identity.h"
#include "functions/inverse.h"
#include "functions/operators.h"
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "core/errors.h"
#include "core/state.h"

namespace {

// ($&e)@(}.@$): an array of the shape of one item of y, every atom e.
Value spread(Value e) {
    if (!e) return nullptr;
    return atop(compose(prim(pid::SHAPE), e), atop(prim(pid::BEHEAD), prim(pid::SHAPE)));
}

// (i.@(1&{.))@(}.@$): the identity permutation as long as an item of y.
Value itemPermutation() {
    return atop(atop(prim(pid::INTEGERS), compose(scalarInt(1), prim(pid::HEAD))),
                atop(prim(pid::BEHEAD), prim(pid::SHAPE)));
}

// The identity element of m b. for a scalar m: 1 for m = 1 9 11 13, 0 for m = 2 4 5 6 7.
Value booleanIdentity(Value m) {
    Value k = m->rank == 0 && isNumeric(m) ? convertIfPossible(T_INT, m) : nullptr;
    if (!k || k->type != T_INT) return fail(E_DOMAIN);
    switch (intsOf(k)[0] & 15) {
    case 1: case 9: case 11: case 13: return constants.one;
    case 2: case 4: case 5: case 6: case 7: return constants.zero;
    default: return fail(E_DOMAIN);
    }
}

// For v&.w: the inverse of w applied to the identity of v on the empty boolean list.
Value underIdentity(Value u) {
    Value v = bodyOf(u)->f, w = bodyOf(u)->g;
    Value e = applyMonad(allocList(T_BOOL, 0), identityOf(v));
    return applyMonad(e, inverseOf(w));
}

}  // namespace

Value identityOf(Value u) {
    if (!u) return nullptr;
    if (!isVerb(u)) return fail(E_DOMAIN);
    switch (idOf(u)) {
    case pid::LCM: case pid::DECREMENT: case pid::INCREMENT: case pid::EQUAL: case pid::FACTORIAL:
    case pid::SQUARE_ROOT: case pid::POWER_VERB: case pid::DIVIDE: case pid::TIMES:
        return spread(constants.one);
    case pid::POLAR: case pid::IMAGINARY: case pid::GCD: case pid::BOX: case pid::OPEN: case pid::NOT_EQUAL:
    case pid::RESIDUE: case pid::MINUS: case pid::PLUS:
        return spread(constants.zero);
    case pid::FLOOR: return spread(scalarFloat(session.infinity));
    case pid::CEILING: return spread(scalarFloat(-session.infinity));
    case pid::BOOLEAN: return spread(booleanIdentity(bodyOf(u)->f));
    case pid::UNDER: return spread(underIdentity(u));
    case pid::FROM: case pid::CYCLE: return itemPermutation();
    case pid::APPEND:
        return atop(atop(atop(prim(pid::INTEGERS), compose(scalarInt(0), prim(pid::APPEND))),
                         compose(scalarInt(2), prim(pid::BEHEAD))),
                    prim(pid::SHAPE));
    case pid::MATRIX_DIVIDE: case pid::MATRIX_PRODUCT: return atop(prim(pid::EQUAL), itemPermutation());
    case pid::INSERT:
        if (isVerb(bodyOf(u)->f)) return atop(identityOf(bodyOf(u)->f), prim(pid::TALLY));
        return fail(E_DOMAIN);
    default: return fail(E_DOMAIN);
    }
}
