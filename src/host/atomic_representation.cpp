// The atomic representation of a value (what gerunds hold), its conversion back to the value,
// and the boxed representation that the display of functions draws. Both representations walk
// a function's operands by the class of the operator that made it (functions/primitives.h).
#include <cstring>
#include "arrays/constructors.h"
#include "functions/primitive_ids.h"
#include "functions/primitives.h"
#include "functions/trains.h"
#include "host/representations.h"
#include "core/errors.h"
#include "words/spelling.h"
#include "words/word_formation.h"

namespace {

bool isTrainId(uint8_t id) { return id >= ID_HOOK && id <= ID_TRIDENT; }

// A boxed list whose items hold the given values.
[[nodiscard]] Value boxedList(int32_t n, const Value* items) {
    for (int32_t i = 0; i < n; ++i)
        if (!items[i]) return nullptr;
    Value z = allocList(T_BOX, n);
    if (!z) return nullptr;
    for (int32_t i = 0; i < n; ++i) boxesOf(z)[i] = items[i];
    return z;
}

// ---- From atomic representation ----

enum class SpellingKind { Noun, Train, Primitive };

// Checks that the text is exactly one word and says what it spells.
[[nodiscard]] bool classifySpelling(Value text, SpellingKind& kind, uint8_t& id) {
    int32_t n = text->count;
    const char* s = charsOf(text);
    // No spelling holds a quote: a string constant, or a lone quote, spells no function.
    if (std::memchr(s, '\'', size_t(n))) {
        signalError(E_SPELLING);
        return false;
    }
    Value list = charList(n, s);
    Value bounds = list ? wordBoundaries(list) : nullptr;
    if (!bounds) return false;
    const int32_t* b = intsOf(bounds);
    if (b[0] != 1 || b[1] != 0 || b[2] != n) {
        signalError(E_SPELLING);
        return false;
    }
    if (n == 1 && s[0] == '0') {
        kind = SpellingKind::Noun;
        return true;
    }
    if (n == 1 && s[0] >= '2' && s[0] <= '6') {
        kind = SpellingKind::Train;
        id = uint8_t(ID_HOOK + (s[0] - '2'));
        return true;
    }
    int spelled = spellingToId(n, s);
    if (spelled <= 1 || (n == 1 && wordClass(uint8_t(s[0])) == CC_DIGIT)) {
        signalError(E_SPELLING);
        return false;
    }
    kind = SpellingKind::Primitive;
    id = uint8_t(spelled);
    return true;
}

// The operand list of a representation: a boxed list of the expected length.
[[nodiscard]] bool operandList(Value list, int32_t expected) {
    if (!list) return false;
    if (list->type != T_BOX) {
        signalError(E_DOMAIN);
        return false;
    }
    if (list->rank > 1) {
        signalError(E_RANK);
        return false;
    }
    if (list->count != expected) {
        signalError(E_LENGTH);
        return false;
    }
    return true;
}

[[nodiscard]] Value buildTrain(uint8_t id, Value operands) {
    static const int32_t kOperands[] = {2, 3, 2, 2, 3};  // hook, fork, curry, bident, trident
    if (!operandList(operands, kOperands[id - ID_HOOK])) return nullptr;
    Value parts[3];
    for (int32_t i = 0; i < operands->count; ++i)
        if (!(parts[i] = atomicToValue(boxesOf(operands)[i]))) return nullptr;
    switch (id) {
    case ID_HOOK: return makeHook(parts[0], parts[1]);
    case ID_FORK: return makeFork(parts[0], parts[1], parts[2]);
    case ID_CURRY: return makeCurry(parts[0], parts[1]);
    case ID_BIDENT: return makeBident(parts[0], parts[1]);
    default: return makeTrident(parts[0], parts[1], parts[2]);
    }
}

[[nodiscard]] Value applyOperator(uint8_t id, Value operands) {
    Value op = primitiveValue(id);
    if (!op) return nullptr;
    if (!isFunction(op)) return fail(E_DOMAIN);
    if (!operands) return op;
    if (op->type == T_VERB) return fail(E_DOMAIN);
    if (!operandList(operands, op->type == T_ADVERB ? 1 : 2)) return nullptr;
    Value parts[2];
    for (int32_t i = 0; i < operands->count; ++i) {
        if (!(parts[i] = atomicToValue(boxesOf(operands)[i]))) return nullptr;
        if (!isNoun(parts[i]) && parts[i]->type != T_VERB) return fail(E_DOMAIN);
    }
    return op->type == T_ADVERB ? applyMonad(parts[0], op) : applyDyad(parts[0], parts[1], op);
}

// ---- Boxed representation ----

// The gerund operand of evoke or agenda, each box replaced by the boxed representation of the
// function it was converted to (those functions are kept in h).
[[nodiscard]] Value gerundBoxedRep(Value fn) {
    FunctionBody* body = bodyOf(fn);
    Value gerund = body->f, functions = body->h;
    Value z = allocArray(T_BOX, gerund->count, gerund->rank, shapeData(gerund));
    if (!z) return nullptr;
    for (int32_t i = 0; i < gerund->count; ++i)
        if (!(boxesOf(z)[i] = boxedRep(boxesOf(functions)[i]))) return nullptr;
    return z;
}

bool holdsGerund(Value fn) {
    FunctionBody* body = bodyOf(fn);
    return (body->id == pid::AGENDA || body->id == pid::EVOKE) && body->f && body->f->type == T_BOX && body->h &&
           body->h->type == T_BOX && body->h->count == body->f->count;
}

}  // namespace

Value functionSpelling(Value fn) { return idToSpelling(idOf(fn)); }

int32_t operandCount(Value fn) {
    if (!isFunction(fn) || !bodyOf(fn)->f) return 0;
    uint8_t id = idOf(fn);
    switch (id) {
    case ID_HOOK: case ID_CURRY: case ID_BIDENT: case ID_MATRIX_PRODUCT: return 2;
    case ID_FORK: case ID_TRIDENT: return 3;
    default: break;
    }
    const PrimitiveEntry* entry = primitiveEntry(id);
    if (!entry) return 0;
    int32_t n = entry->type == T_ADVERB ? 1 : entry->type == T_CONJ ? 2 : 0;
    FunctionBody* body = bodyOf(fn);
    // A derived function always holds its operands; one that does not is shown by its spelling.
    if (n == 2 && !body->g) return 0;
    return n;
}

Value operandOf(Value fn, int32_t i) {
    FunctionBody* body = bodyOf(fn);
    return i == 0 ? body->f : i == 1 ? body->g : body->h;
}

Value referenceNameText(Value fn) {
    Value name = bodyOf(fn)->f;
    if (name->rank == 0) return idToSpelling(bytesOf(name)[0]);
    return name;
}

Value atomicRep(Value v) {
    if (!v) return nullptr;
    TempScope scope;
    if (isNoun(v)) {
        Value pair[2] = {charListFromC("0"), v};
        return scope.keep(boxedList(2, pair));
    }
    if (!isFunction(v)) return scope.keep(fail(E_DOMAIN));
    int32_t n = operandCount(v);
    if (n == 0) return scope.keep(functionSpelling(v));
    Value operands[3];
    // A reference to an argument name holds the name's id; its representation spells the name,
    // so that converting it back refers to the same name.
    if (isNamedReference(v)) operands[0] = atomicRep(referenceNameText(v));
    else
        for (int32_t i = 0; i < n; ++i) operands[i] = atomicRep(operandOf(v, i));
    Value pair[2] = {functionSpelling(v), boxedList(n, operands)};
    return scope.keep(boxedList(2, pair));
}

Value atomicToValue(Value r) {
    if (!r) return nullptr;
    TempScope scope;
    if (r->type != T_CHAR && r->type != T_BOX) return scope.keep(fail(E_DOMAIN));
    if (r->rank > 1) return scope.keep(fail(E_RANK));
    Value spelling = r, operands = nullptr;
    if (r->type == T_BOX) {
        if (r->count == 0 || r->count > 2) return scope.keep(fail(E_LENGTH));
        spelling = boxesOf(r)[0];
        if (spelling->type != T_CHAR || spelling->rank > 1) return scope.keep(fail(E_DOMAIN));
        if (r->count == 2) operands = boxesOf(r)[1];
    }
    SpellingKind kind;
    uint8_t id = 0;
    if (!classifySpelling(spelling, kind, id)) return scope.keep(nullptr);
    switch (kind) {
    case SpellingKind::Noun:
        if (!operands) return scope.keep(fail(E_LENGTH));
        return scope.keep(operands);
    case SpellingKind::Train:
        if (!operands) return scope.keep(fail(E_LENGTH));
        return scope.keep(buildTrain(id, operands));
    default: return scope.keep(applyOperator(id, operands));
    }
}

Value boxedRep(Value v) {
    if (!v) return nullptr;
    if (isNoun(v)) return v;
    if (!isFunction(v)) return fail(E_DOMAIN);
    if (isNamedReference(v)) return referenceNameText(v);
    int32_t n = operandCount(v);
    if (n == 0) return functionSpelling(v);
    TempScope scope;
    Value items[4];
    int32_t k = 0;
    items[k++] = holdsGerund(v) ? gerundBoxedRep(v) : boxedRep(operandOf(v, 0));
    if (!isTrainId(idOf(v))) items[k++] = functionSpelling(v);
    for (int32_t i = 1; i < n; ++i) items[k++] = boxedRep(operandOf(v, i));
    return scope.keep(boxedList(k, items));
}
