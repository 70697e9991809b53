// The picture of a verb, adverb or conjunction, which the format monad returns for functions:
// the boxed representation drawn as a boxed array.
#include "arrays/constructors.h"
#include "format/display.h"
#include "host/representations.h"
#include "words/symbols.h"

Value functionBoxes(Value fn) {
    if (!fn) return nullptr;
    TempScope scope;
    // A reference to a named function shows what the name holds now.
    Value v = isNamedReference(fn) ? lookupOrValueError(bodyOf(fn)->f) : fn;
    Value rep = boxedRep(v);
    if (rep && rep->type != T_BOX) {
        Value list = allocList(T_BOX, 1);
        if (list) boxesOf(list)[0] = rep;
        rep = list;
    }
    return scope.keep(rep);
}

Value functionPicture(Value fn) {
    TempScope scope;
    Value rep = functionBoxes(fn);
    return scope.keep(rep ? formatBoxed(rep) : nullptr);
}
