// Family 10 of m!:n, the slot through which further services are linked in: a table of
// extension numbers and their bodies. Extension 0 holds two sample verbs (atom count, leading atoms).
#include "arrays/constructors.h"
#include "host/foreign_services.h"
#include "core/errors.h"

namespace {

// The number of atoms of y, as an integer scalar.
Value atomCount(Value y, Value) { return scalarInt(y->count); }

// The first x atoms of the integer array y, as an integer list.
Value leadingAtoms(Value x, Value y, Value) {
    if (x->rank != 0) return fail(E_RANK);
    if (x->type != T_INT || y->type != T_INT) return fail(E_DOMAIN);
    int32_t n = intsOf(x)[0];
    if (n < 0) return fail(E_DOMAIN);
    if (n > y->count) return fail(E_LENGTH);
    Value z = allocList(T_INT, n);
    if (z) copyElements(T_INT, n, intsOf(z), intsOf(y));
    return z;
}

struct Extension {
    int32_t number;
    ExtensionBodies bodies;
};

// Register further extensions by adding rows here.
const Extension kExtensions[] = {
    {0, {atomCount, leadingAtoms}},
};

}  // namespace

const ExtensionBodies* lookupExtension(int32_t n) {
    for (const Extension& e : kExtensions)
        if (e.number == n) return &e.bodies;
    return nullptr;
}
