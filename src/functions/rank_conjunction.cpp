// The rank conjunction u"n: u applied to cells of the ranks n gives (or a verb n has), and the
// constant verb m"n of a noun m. The operand keeps its own entry: cells go straight to u's
// monad or dyad through the rank drivers, with no extra call layer per cell. Fast path: +/"1
// and the inserts of other scalar primitives over rows work on whole rows or columns.
#include "functions/operators.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "functions/row_insert.h"
#include "arrays/constructors.h"
#include "scalar/atomic.h"
#include "core/errors.h"
#include "core/state.h"

namespace {

const int32_t* ranksOf(Value self) { return intsOf(bodyOf(self)->h); }

Value rankMonad(Value y, Value self) {
    Value u = bodyOf(self)->f;
    int32_t k = cellRankFor(ranksOf(self)[0], y->rank);
    if (k == 1 && k < y->rank && isPrimitiveInsert(u)) {
        Value z = insertRows(u, y);
        if (z || errorPending()) return z;
    }
    if (k < y->rank) return monadAtRank(y, u, k, bodyOf(u)->monad);
    return bodyOf(u)->monad(y, u);
}

Value rankDyad(Value x, Value y, Value self) {
    Value u = bodyOf(self)->f;
    int32_t kx = cellRankFor(ranksOf(self)[1], x->rank), ky = cellRankFor(ranksOf(self)[2], y->rank);
    if (kx < x->rank || ky < y->rank) return dyadAtRank(x, y, u, kx, ky, bodyOf(u)->dyad);
    return bodyOf(u)->dyad(x, y, u);
}

// The displayed form of a verb's ranks: floating, with infinities for the unbounded ranks.
double displayedRank(int32_t r) {
    if (r >= 127) return session.infinity;
    if (r <= -127) return -session.infinity;
    return r;
}

Value rankVerb(Value u, Value g, int32_t m, int32_t l, int32_t r) {
    Value h = allocList(T_INT, 3);
    if (!h) return nullptr;
    intsOf(h)[0] = m;
    intsOf(h)[1] = l;
    intsOf(h)[2] = r;
    auto stored = [](int32_t k) { return k < 0 ? 127 : k; };
    return makeFunction(pid::RANK, T_VERB, rankMonad, rankDyad, u, g, h, stored(m), stored(l), stored(r));
}

Value rankFromVerb(Value u, Value v) {
    const FunctionBody& b = *bodyOf(v);
    Value g = allocList(T_FLOAT, 3);
    if (!g) return nullptr;
    floatsOf(g)[0] = displayedRank(b.monadRank);
    floatsOf(g)[1] = displayedRank(b.leftRank);
    floatsOf(g)[2] = displayedRank(b.rightRank);
    return rankVerb(u, g, b.monadRank, b.leftRank, b.rightRank);
}

Value rankFromNoun(Value u, Value n) {
    if (n->rank > 1) return fail(E_RANK);
    if (n->count < 1 || n->count > 3) return fail(E_LENGTH);
    Value k = integerArgument(127, n);
    if (!k) return nullptr;
    const int32_t* r = intsOf(k);
    switch (n->count) {
    case 1: return rankVerb(u, n, r[0], r[0], r[0]);
    case 2: return rankVerb(u, n, r[1], r[0], r[1]);
    default: return rankVerb(u, n, r[0], r[1], r[2]);
    }
}

}  // namespace

Value rankConj(Value u, Value n, Value self) {
    if (isNoun(u)) {
        Value constant = atop(compose(u, prim(pid::LEFT)), prim(pid::LEFT));
        if (!constant) return nullptr;
        return rankConj(constant, n, self);
    }
    if (!isVerb(u)) return fail(E_DOMAIN);
    if (isVerb(n)) return rankFromVerb(u, n);
    if (!isNoun(n)) return fail(E_DOMAIN);
    return rankFromNoun(u, n);
}

Value rankOf(Value u, int32_t r) {
    Value n = scalarInt(r);
    return n ? rankConj(u, n, nullptr) : nullptr;
}

Value constantVerb(Value m) {
    Value n = scalarFloat(session.infinity);
    return n ? rankConj(m, n, nullptr) : nullptr;
}
