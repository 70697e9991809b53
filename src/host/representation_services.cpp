// The services of family 5 of !:: the value a representation stands for (5!:0, an adverb), and
// the atomic, boxed, linear and tree representations of a named value (5!:1 to 5!:4), each
// applied to one boxed name at a time.
#include "arrays/constructors.h"
#include "functions/primitives.h"
#include "functions/rank.h"
#include "host/foreign_services.h"
#include "host/representations.h"
#include "core/errors.h"
#include "words/symbols.h"

namespace {

// The value of the name in the box y; the box's text is left in text and the name (trimmed,
// argument names as their ids) in name.
[[nodiscard]] Value namedValue(Value y, Value& text, Value& name) {
    if (y->type != T_BOX) return fail(E_DOMAIN);
    name = nameFromText(y);
    if (!name) return nullptr;
    text = boxesOf(y)[0];
    return lookupOrValueError(name);
}

// The opened text of the name as a literal list, for the record's name and the tree's label.
[[nodiscard]] Value textList(Value text) {
    return charList(text->count, charsOf(text));
}

// What one service makes of a named value, given the box's text, the name and the value.
using NamedRep = Value (*)(Value text, Value name, Value v);

[[nodiscard]] Value atomicOf(Value, Value, Value v) { return scalarBox(atomicRep(v)); }

[[nodiscard]] Value boxedOf(Value, Value, Value v) {
    Value z = boxedRep(v);
    // A noun is its own representation; the result is a copy, not the named value itself.
    return z && z == v ? copyArray(v) : z;
}

// The record is named by the name itself, so that it reads back whatever blanks surround the
// text in y.
[[nodiscard]] Value linearOf(Value, Value name, Value v) { return textRecord(name, v); }

[[nodiscard]] Value treeOf(Value text, Value, Value v) { return treeRep(textList(text), v); }

// The service's representation of the name in each box of y.
template <NamedRep represent>
[[nodiscard]] Value representNamed(Value y, Value self) {
    if (!y) return nullptr;
    APPLY_MONAD_AT_RANK(y, self, 0, representNamed<represent>);
    TempScope scope;
    Value text, name;
    Value v = namedValue(y, text, name);
    return scope.keep(v ? represent(text, name, v) : nullptr);
}

}  // namespace

Value representedValueAdverb(Value r, Value) {
    if (!r) return nullptr;
    if (r->type == T_CHAR) return parseRecords(r);
    if (r->type != T_BOX) return fail(E_DOMAIN);
    if (r->rank > 1) return fail(E_RANK);
    TempScope scope;
    Value rep = r->count == 1 ? boxesOf(r)[0] : applyMonad(r, primitiveValue('>'));
    return scope.keep(atomicToValue(rep));
}

Value atomicRepService(Value y, Value self) { return representNamed<atomicOf>(y, self); }
Value boxedRepService(Value y, Value self) { return representNamed<boxedOf>(y, self); }
Value linearRepService(Value y, Value self) { return representNamed<linearOf>(y, self); }
Value treeRepService(Value y, Value self) { return representNamed<treeOf>(y, self); }
