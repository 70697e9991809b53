// The adverbs / (insert and table), ~ (reflexive, passive, name evaluation), b. (boolean
// functions) and f. (fix). Fast paths: +/ goes to the dedicated summation; the insert loop reuses
// one item array and releases each step's temporaries; the table of a scalar primitive is one
// application to x spread over y's shape, and of integer + - * a direct 32-bit table when no
// result can overflow; b. of scalar booleans over arguments
// of one shape (or a scalar and anything) selects from its table in one pass.
#include <algorithm>
#include <cstring>
#include "functions/gerund.h"
#include "functions/identity.h"
#include "functions/operators.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "scalar/atomic.h"
#include "core/errors.h"
#include "core/state.h"
#include "words/symbols.h"

namespace {

FunctionBody& body(Value self) { return *bodyOf(self); }

// A new array holding item i of y (the item shape; y has at least one axis).
Value itemArray(Value y) { return allocArray(y->type, atomsPerItem(y), y->rank - 1, shapeData(y) + 1); }

// Item i of y in the reused item array (or in a fresh one, when the last step kept it); null
// when a fresh one cannot be had.
Value loadItem(Value item, Value y, int32_t i) {
    if (!(item = refillableCell(item))) return nullptr;
    size_t bytes = size_t(item->count) * storedElementSize(y->type);
    std::memcpy(dataOf(item), dataOf(y) + size_t(i) * bytes, bytes);
    return item;
}

// u/ y: the items combined from the right, item 0 u (item 1 u (... u item n-1)). Items without
// atoms are all alike, so once a step gives back an empty value of the type and shape it was
// given, every later step would too: the loop ends there instead of visiting every item.
Value insertMonad(Value y, Value self) {
    TempScope scope;
    Value u = body(self).f;
    int32_t n = itemCount(y);
    if (n == 0) {
        FixedForApplication fixed(u);
        return scope.keep(applyMonad(y, identityOf(fixed.value())));
    }
    if (y->rank == 0) return copyArray(y);
    if (n > 1 && idOf(u) == pid::PLUS) return scope.keep(sumItems(y));
    Value acc = itemArray(y);
    if (!acc) return nullptr;
    if (!(acc = loadItem(acc, y, n - 1))) return nullptr;
    if (n == 1) return scope.keep(acc);
    Value item = itemArray(y);
    if (!item) return nullptr;
    DyadFn dyad = bodyOf(u)->dyad;
    int32_t loopMark = tempMark();
    for (int32_t i = n - 2; i >= 0; --i) {
        if (!(item = loadItem(item, y, i))) return nullptr;
        Value z = dyad(item, acc, u);
        if (z == item) z = copyArray(z);
        if (!z) return nullptr;
        bool settled = sameEmptyKind(z, acc);
        acc = keepResult(z, loopMark);
        if (settled) break;
    }
    return scope.keep(acc);
}

// A primitive that works atom by atom on both arguments (deal, with ranks 0 0 but a list per
// atom pair, is not one).
bool atomByAtom(Value u) {
    return isPrimitive(u, idOf(u)) && leftRankOf(u) == 0 && rightRankOf(u) == 0 && idOf(u) != '?';
}

// Each of the count atoms of from repeated n times in to (a typed fill, no call per atom).
template <class T>
void repeatAtoms(const T* from, int32_t count, int32_t n, T* to) {
    for (int32_t i = 0; i < count; ++i, to += n) std::fill_n(to, n, from[i]);
}

// x with each atom repeated n times, shaped as x's shape followed by y's.
Value spreadOver(Value x, Value y) {
    if (x->rank + y->rank > MAX_RANK) return nullptr;
    int64_t count = int64_t(x->count) * y->count;
    if (count > INT32_MAX || !fitsValueLimit(arrayBytes(x->type, int32_t(count), x->rank + y->rank))) return nullptr;
    int32_t shape[2 * MAX_RANK + 2];
    std::memcpy(shape, shapeData(x), 4 * size_t(x->rank));
    std::memcpy(shape + x->rank, shapeData(y), 4 * size_t(y->rank));
    Value z = allocArray(x->type, int32_t(count), x->rank + y->rank, shape);
    if (!z) return nullptr;
    switch (x->type) {
    case T_BOOL: case T_CHAR: repeatAtoms(bytesOf(x), x->count, y->count, bytesOf(z)); break;
    case T_INT: repeatAtoms(intsOf(x), x->count, y->count, intsOf(z)); break;
    case T_FLOAT: repeatAtoms(floatsOf(x), x->count, y->count, floatsOf(z)); break;
    case T_COMPLEX: repeatAtoms(complexesOf(x), x->count, y->count, complexesOf(z)); break;
    default: repeatAtoms(boxesOf(x), x->count, y->count, boxesOf(z)); break;
    }
    return z;
}

// x u/ y: each cell of x at u's left rank meets the whole of y. For a verb that works atom by
// atom the whole table is one application to x spread over y's shape (the agreement on trailing
// axes repeats y), which gives the same atoms and, since cell results join to their common
// type, the same type.
Value tableDyad(Value x, Value y, Value self) {
    Value u = body(self).f;
    if (atomByAtom(u) && x->count && y->count) {
        TempScope scope;
        Value table = integerTable(idOf(u), x, y);
        if (table || errorPending()) return scope.keep(table);
        Value spread = spreadOver(x, y);
        if (spread) return scope.keep(bodyOf(u)->dyad(spread, y, u));
        if (errorPending()) return nullptr;
    }
    return dyadAtRank(x, y, u, leftRankOf(u), 127, bodyOf(u)->dyad);
}

Value reflexMonad(Value y, Value self) {
    Value u = body(self).f;
    return bodyOf(u)->dyad(y, y, u);
}

Value passiveDyad(Value x, Value y, Value self) {
    Value u = body(self).f;
    return bodyOf(u)->dyad(y, x, u);
}

// x (m b.) y: the table h holds, for each (x, y) pair in the order (0,0) (0,1) (1,0) (1,1), the
// values of the functions of m.
Value booleanSelect(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, 0, 0, booleanSelect);
    Value h = body(self).h;
    int32_t atoms = h->count / 4;
    Value z = allocArray(T_BOOL, atoms, h->rank - 1, shapeData(h) + 1);
    if (!z) return nullptr;
    int32_t row = 2 * bytesOf(x)[0] + bytesOf(y)[0];
    std::memcpy(bytesOf(z), bytesOf(h) + size_t(row) * atoms, size_t(atoms));
    return z;
}

Value booleanDyad(Value x, Value y, Value self) {
    TempScope scope;
    Value bx = convertOrDomain(T_BOOL, x);
    Value by = bx ? convertOrDomain(T_BOOL, y) : nullptr;
    if (!by) return nullptr;
    Value h = body(self).h;
    if (h->rank != 1 || !(bx->rank == 0 || by->rank == 0 || sameShape(bx, by)))
        return scope.keep(booleanSelect(bx, by, self));
    Value shapeSource = bx->rank ? bx : by;
    Value z = allocShaped(T_BOOL, shapeSource);
    if (!z) return nullptr;
    const uint8_t *px = bytesOf(bx), *py = bytesOf(by), *table = bytesOf(h);
    int32_t sx = bx->rank ? 1 : 0, sy = by->rank ? 1 : 0;
    for (int32_t i = 0; i < z->count; ++i) bytesOf(z)[i] = table[2 * px[i * sx] + py[i * sy]];
    return scope.keep(z);
}

Value booleanMonad(Value y, Value self) { return booleanDyad(constants.zero, y, self); }

// h: the truth-table rows m { (the 16 functions of two booleans), with m's axes after the
// length-4 axis.
Value truthTable(Value m) {
    int32_t shape[MAX_RANK + 1];
    shape[0] = 4;
    std::memcpy(shape + 1, shapeData(m), 4 * size_t(m->rank));
    if (m->rank + 1 > MAX_RANK) return fail(E_LIMIT);
    Value h = allocArray(T_BOOL, 4 * m->count, m->rank + 1, shape);
    if (!h) return nullptr;
    for (int32_t j = 0; j < m->count; ++j) {
        int32_t r = intsOf(m)[j] & 15;
        for (int32_t p = 0; p < 4; ++p) bytesOf(h)[p * m->count + j] = uint8_t((r >> (3 - p)) & 1);
    }
    return h;
}

// f. : the name stack of the references being fixed, so that recursion stays a reference.
constexpr size_t kMaxFixNames = 255;

struct FixNames {
    Value names[kMaxFixNames];
    size_t count = 0;
    bool tookValues = false;  // some reference was replaced by its name's value
    bool holds(Value name) const {
        for (size_t i = 0; i < count; ++i)
            if (names[i]->count == name->count && std::memcmp(charsOf(names[i]), charsOf(name), size_t(name->count)) == 0)
                return true;
        return false;
    }
};

Value fixValue(Value v, FixNames& stack);

// Replaces a present operand by its fixed copy; false after an error.
bool fixOperand(Value& operand, FixNames& stack) {
    if (!operand) return true;
    operand = fixValue(operand, stack);
    return operand != nullptr;
}

// The boxed functions of a gerund-holding verb, rebuilt with each function fixed.
Value fixBoxedFunctions(Value boxes, FixNames& stack) {
    Value z = copyArray(boxes);
    if (!z) return nullptr;
    for (int32_t i = 0; i < z->count; ++i)
        if (!(boxesOf(z)[i] = fixValue(boxesOf(z)[i], stack))) return nullptr;
    return z;
}

Value fixReference(Value v, FixNames& stack) {
    Value name = bodyOf(v)->f;
    if (stack.holds(name)) return copyArray(v);
    if (stack.count >= kMaxFixNames) return fail(E_LIMIT);
    Value value = lookupOrValueError(name);
    if (!value) return nullptr;
    // The name now holding another class of value (a noun where a verb was named) is the error
    // the reference itself would signal when applied; the value must not take a verb's place.
    if (value->type != v->type) return fail(E_DOMAIN);
    stack.names[stack.count++] = name;
    Value fixed = fixValue(value, stack);
    --stack.count;
    stack.tookValues = true;
    return fixed;
}

Value fixValue(Value v, FixNames& stack) {
    if (!v) return nullptr;
    if (!isFunction(v)) return v;
    if (isNamedReference(v)) return fixReference(v, stack);
    Value c = copyArray(v);
    if (!c) return nullptr;
    FunctionBody& b = *bodyOf(c);
    bool gerund = (b.id == pid::AGENDA || b.id == pid::EVOKE) && b.h && b.h->type == T_BOX;
    if (!fixOperand(b.f, stack) || !fixOperand(b.g, stack)) return nullptr;
    if (gerund) return (b.h = fixBoxedFunctions(b.h, stack)) ? c : nullptr;
    return fixOperand(b.h, stack) ? c : nullptr;
}

Value fixFunction(Value u, FixNames& stack) {
    if (!u) return nullptr;
    TempScope scope;
    return scope.keep(fixValue(u, stack));
}

}  // namespace

Value fixFunction(Value u) {
    FixNames stack;
    return fixFunction(u, stack);
}

FixedForApplication::FixedForApplication(Value u) {
    FixNames stack;
    Value fixed = fixFunction(u, stack);
    if (!fixed) return;
    if (stack.tookValues && !level_.emplace().entered()) return;
    value_ = fixed;
}

Value insertAdverb(Value u, Value) {
    if (isNoun(u)) return conj(pid::EVOKE, u, scalarInt(3));  // a gerund inserted: m`:3
    if (!isVerb(u)) return fail(E_DOMAIN);
    return makeFunction(pid::INSERT, T_VERB, insertMonad, tableDyad, u, nullptr, nullptr, 127, 127, 127);
}

Value reflexAdverb(Value u, Value) {
    if (isVerb(u))
        return makeFunction(pid::REFLEX, T_VERB, reflexMonad, passiveDyad, u, nullptr, nullptr, 127,
                            rightRankOf(u), leftRankOf(u));
    if (isNoun(u) && (u->type == T_CHAR || u->count == 0)) return nameReference(u);
    return fail(E_DOMAIN);
}

Value booleanAdverb(Value m, Value) {
    if (!isNoun(m)) return fail(E_DOMAIN);
    TempScope scope;
    Value k = convertOrDomain(T_INT, m);
    if (!k) return nullptr;
    for (int32_t i = 0; i < k->count; ++i)
        if (intsOf(k)[i] < -16 || intsOf(k)[i] > 15) return fail(E_INDEX);
    Value h = truthTable(k);
    if (!h) return nullptr;
    return scope.keep(makeFunction(pid::BOOLEAN, T_VERB, booleanMonad, booleanDyad, m, nullptr, h, 127, 0, 0));
}

Value fixAdverb(Value u, Value) {
    if (!isVerb(u)) return fail(E_DOMAIN);
    return fixFunction(u);
}
