// Translation of a one-sentence explicit text into tacit form: m : 11 gives a verb train and
// m : 12 an operator train. The sentence is walked with the parse table's translation actions
// over a stack of (value, translation) pairs, where a translation is the function of the
// arguments (operands) that yields the entry's value; a text that does not translate falls back
// to an explicit definition. Trains are built through the primitives' own entries.
#include "functions/explicit_translate.h"
#include "arrays/constructors.h"
#include "arrays/scratch.h"
#include "functions/explicit.h"
#include "functions/function.h"
#include "functions/primitives.h"
#include "functions/trains.h"
#include "core/errors.h"
#include "core/state.h"
#include "words/parser.h"
#include "words/spelling.h"
#include "words/symbols.h"
#include "words/word_formation.h"

struct TranslationWalk {
    bool conjunction;  // :12 rather than :11
    // (name, translation or null), searched from the back, so a later entry hides an earlier one.
    // Scratch space: a refusal to grow it is "ws full".
    ScratchArray<TranslationEntry> substitutions;
};

namespace {

constexpr uint8_t ID_ATOP = '@', ID_COMPOSE = '&', ID_TIE = '`', ID_PREFIX = '\\', ID_RANK = '"';
constexpr uint8_t ID_LEFT_VERB = '[', ID_RIGHT_VERB = ']', ID_LEFT_CONJ = 0xa8, ID_RIGHT_CONJ = 0xaa;

// The translation the substitution list holds for a name, or null.
Value substitutionFor(const TranslationWalk& walk, Value name) {
    for (size_t i = walk.substitutions.size(); i-- > 0;)
        if (sameName(walk.substitutions[i].value, name)) return walk.substitutions[i].translation;
    return nullptr;
}

Value conjunctionOf(uint8_t id, Value u, Value v) { return applyDyad(u, v, primitiveValue(id)); }

// K(e): the curried operator ]. e, an adverb that yields e whatever its operand.
Value constantOperator(Value e) { return makeCurry(primitiveValue(ID_RIGHT_CONJ), e); }

// C(e): the entry's translation, or the constant operator of its value.
Value translationOrConstant(const TranslationEntry& e) {
    return e.translation ? e.translation : constantOperator(e.value);
}

// An entry that does not depend on the arguments; a null value stops the walk (its error stands).
TranslateStatus done(TranslationEntry& result, Value value) {
    if (!value) return TranslateStatus::Error;
    result = {value, nullptr};
    return TranslateStatus::Done;
}

// A translated entry that an action cannot carry makes the translation fail.
bool anyTranslated(const ParseRule& rule, const TranslationEntry* s) {
    for (int32_t i = rule.first; i <= rule.last; ++i)
        if (s[i].translation) return true;
    return false;
}

// The parser's own action on the entries' values.
Value evaluate(const ParseRule& rule, const TranslationEntry* s) {
    Value values[4] = {s[0].value, s[1].value, s[2].value, s[3].value};
    return rule.action(values, rule.first, rule.last);
}

// An entry with its translation; a translation that could not be built stops the walk.
TranslateStatus translated(TranslationEntry& result, Value value, Value translation) {
    if (!value || !translation) return TranslateStatus::Error;
    result = {value, translation};
    return TranslateStatus::Done;
}

}  // namespace

// ---- Actions shared by both translations ------------------------------------------------------

TranslateStatus translateFromValues(TranslationWalk&, const ParseRule& rule, TranslationEntry* s,
                                    TranslationEntry& result) {
    if (anyTranslated(rule, s)) return TranslateStatus::Untranslatable;
    return done(result, evaluate(rule, s));
}

TranslateStatus translateParenthesis(TranslationWalk&, const ParseRule& rule, TranslationEntry* s,
                                     TranslationEntry& result) {
    result = s[rule.last - 1];
    return TranslateStatus::Done;
}

// name =. value: assigned at once as the parser assigns; the name then stands for the value's
// translation in the rest of the sentence.
TranslateStatus translateAssignment(TranslationWalk& walk, const ParseRule& rule, TranslationEntry* s,
                                    TranslationEntry& result) {
    if (s[rule.first].value->type != T_NAME) return TranslateStatus::Untranslatable;
    if (!evaluate(rule, s)) return TranslateStatus::Error;
    if (!walk.substitutions.push({s[rule.first].value, s[rule.last].translation})) return TranslateStatus::Error;
    result = s[rule.last];
    return TranslateStatus::Done;
}

// ---- Verb translation (:11): translations are verbs of x. and y. -----------------------------

// a z: with z translated by t, the verb a@t.
TranslateStatus translateVerbMonad(TranslationWalk&, const ParseRule& rule, TranslationEntry* s,
                                   TranslationEntry& result) {
    const TranslationEntry &a = s[rule.first], &z = s[rule.last];
    if (a.translation) return TranslateStatus::Untranslatable;
    if (!z.translation) return done(result, evaluate(rule, s));
    return translated(result, constants.one, conjunctionOf(ID_ATOP, a.value, z.translation));
}

// l a r: the fork (tl a tr), (a&r)@tl or (l&a)@tr by which sides are translated.
TranslateStatus translateVerbDyad(TranslationWalk&, const ParseRule& rule, TranslationEntry* s,
                                  TranslationEntry& result) {
    const TranslationEntry &l = s[rule.first], &a = s[rule.last - 1], &r = s[rule.last];
    if (a.translation) return TranslateStatus::Untranslatable;
    if (l.translation && r.translation) return translated(result, constants.one, makeFork(l.translation, a.value, r.translation));
    if (l.translation)
        return translated(result, constants.one,
                          conjunctionOf(ID_ATOP, conjunctionOf(ID_COMPOSE, a.value, r.value), l.translation));
    if (r.translation)
        return translated(result, constants.one,
                          conjunctionOf(ID_ATOP, conjunctionOf(ID_COMPOSE, l.value, a.value), r.translation));
    return done(result, evaluate(rule, s));
}

// ---- Conjunction translation (:12): translations are conjunctions of x. and y. ---------------

// w a: with w translated by t, the bident (t a).
TranslateStatus translateConjAdverb(TranslationWalk&, const ParseRule& rule, TranslationEntry* s,
                                    TranslationEntry& result) {
    const TranslationEntry &w = s[rule.first], &a = s[rule.last];
    if (a.translation) return TranslateStatus::Untranslatable;
    Value value = evaluate(rule, s);
    if (!value || !w.translation) return done(result, value);
    return translated(result, value, makeBident(w.translation, a.value));
}

// l c r: the trident (tl c tr), or a bident with the curried operator (c r) or (l c).
TranslateStatus translateConjConjunction(TranslationWalk&, const ParseRule& rule, TranslationEntry* s,
                                         TranslationEntry& result) {
    const TranslationEntry &l = s[rule.first], &c = s[rule.last - 1], &r = s[rule.last];
    if (c.translation) return TranslateStatus::Untranslatable;
    Value value = evaluate(rule, s);
    if (!value || (!l.translation && !r.translation)) return done(result, value);
    if (l.translation && r.translation) return translated(result, value, makeTrident(l.translation, c.value, r.translation));
    if (l.translation) return translated(result, value, makeBident(l.translation, makeCurry(c.value, r.value)));
    return translated(result, value, makeBident(r.translation, makeCurry(l.value, c.value)));
}

// f g: the hook rebuilt from the operands as the gerund f`g under \ .
TranslateStatus translateConjHook(TranslationWalk&, const ParseRule& rule, TranslationEntry* s,
                                  TranslationEntry& result) {
    const TranslationEntry &f = s[rule.first], &g = s[rule.last];
    Value value = evaluate(rule, s);
    if (!value || (!f.translation && !g.translation)) return done(result, value);
    Value tie = primitiveValue(ID_TIE), prefix = primitiveValue(ID_PREFIX);
    if (f.translation && g.translation)
        return translated(result, value, makeBident(makeTrident(f.translation, tie, g.translation), prefix));
    if (f.translation) return translated(result, value, makeTrident(f.translation, makeCurry(tie, g.value), prefix));
    return translated(result, value, makeTrident(g.translation, makeCurry(f.value, tie), prefix));
}

// f g h: the fork rebuilt from the operands as the gerund f`g`h under \ .
TranslateStatus translateConjFork(TranslationWalk&, const ParseRule& rule, TranslationEntry* s,
                                  TranslationEntry& result) {
    const TranslationEntry &f = s[rule.first], &g = s[rule.first + 1], &h = s[rule.last];
    Value value = evaluate(rule, s);
    if (!value || (!f.translation && !g.translation && !h.translation)) return done(result, value);
    Value tie = primitiveValue(ID_TIE), prefix = primitiveValue(ID_PREFIX);
    if (h.translation && !f.translation && !g.translation)
        return translated(result, value,
                          makeTrident(h.translation, makeCurry(conjunctionOf(ID_TIE, f.value, g.value), tie), prefix));
    if (f.translation && !g.translation && !h.translation)
        return translated(result, value,
                          makeTrident(f.translation, makeCurry(tie, conjunctionOf(ID_TIE, g.value, h.value)), prefix));
    Value inner = makeTrident(translationOrConstant(f), tie, translationOrConstant(g));
    return translated(result, value, makeBident(makeTrident(inner, tie, translationOrConstant(h)), prefix));
}

namespace {

// Walks a word queue as parseSentence does, with the translation actions; on Done `result` is
// the sentence's one entry (the mark when it is empty).
TranslateStatus walkSentence(TranslationWalk& walk, Value queue, TranslationEntry& result) {
    ScratchArray<TranslationEntry> items;
    if (!items.allocate(size_t(queue->count))) return TranslateStatus::Error;
    for (int32_t i = 0; i < queue->count; ++i) items[i] = {boxesOf(queue)[i], nullptr};
    int32_t p = queue->count - 4, q = p;
    while (q >= 0) {
        Value top[4] = {items[p].value, items[p + 1].value, items[p + 2].value, items[p + 3].value};
        int r = matchRule(top);
        if (r >= 0) {
            const ParseRule& rule = parseTable[r];
            TranslateAction action = walk.conjunction ? rule.conjunctionTranslation : rule.verbTranslation;
            TranslationEntry entry{};
            TranslateStatus status = action(walk, rule, items.data() + p, entry);
            if (status != TranslateStatus::Done) return status;
            reduceStack(items.data(), p, rule, entry);
            continue;
        }
        if (q > 0) {
            TranslationEntry w = items[q - 1];
            if (w.value->type == T_NAME && items[p].value->type != T_COPULA) {
                w.translation = substitutionFor(walk, w.value);
                w.value = nameReference(w.value);
                if (!w.value) return TranslateStatus::Error;
            }
            items[--p] = w;
        }
        --q;
    }
    uint32_t resultMask = NOUN_MASK | FUNCTION_MASK | T_MARK;
    if (!(items[p + 1].value->type & resultMask) || items[p + 2].value->type != T_MARK) {
        signalError(E_SYNTAX);
        return TranslateStatus::Error;
    }
    result = items[p + 1];
    return TranslateStatus::Done;
}

// The tacit form of a translated sentence, from its one entry.
Value verbFromEntry(const TranslationEntry& e) {
    if (!isNoun(e.value)) return fail(E_SYNTAX);
    if (e.translation) return e.translation;
    return conjunctionOf(ID_RANK, e.value, scalarFloat(session.infinity));
}

Value conjunctionFromEntry(const TranslationEntry& e) {
    if (!isNoun(e.value) && e.value->type != T_VERB) return fail(E_SYNTAX);
    if (e.translation) return e.translation;
    return makeBident(primitiveValue(ID_RIGHT_CONJ), constantOperator(e.value));
}

bool containsLetterX(Value m) {
    return m->count != 0 && std::memchr(charsOf(m), 'x', size_t(m->count)) != nullptr;
}

// The explicit definition a text falls back to when it does not translate.
Value fallback(Value m, bool conjunction) {
    if (conjunction) return defineExplicit(m, scalarInt(2));
    Value none = charList(0, "");
    if (!none) return nullptr;
    return containsLetterX(m) ? defineExplicit(none, m) : defineExplicit(m, none);
}

// The walk runs in a local table of its own, where x. and y. hold placeholders of the class of
// the arguments (the noun 1) or operands (the verb +).
Value translate(Value m, bool conjunction) {
    if (!isNoun(m) || (m->count != 0 && m->type != T_CHAR)) return fail(E_DOMAIN);
    if (m->rank > 1) return fail(E_RANK);
    TempScope scope;
    Value queue = formWords(m);
    Value placeholder = conjunction ? primitiveValue('+') : constants.one;
    Value x = nameFromId(ID_X), y = nameFromId(ID_Y);
    Value table = retain(newSymbolTable(LOCAL_TABLE_SIZE));
    if (!queue || !placeholder || !x || !y || !table) {
        release(table);
        return nullptr;
    }
    Value savedLocal = session.localTable;
    session.localTable = table;
    TranslationWalk walk{conjunction, {}};
    TranslationEntry entry{};
    TranslateStatus status = TranslateStatus::Error;
    if (walk.substitutions.push({x, primitiveValue(conjunction ? ID_LEFT_CONJ : ID_LEFT_VERB)}) &&
        walk.substitutions.push({y, primitiveValue(conjunction ? ID_RIGHT_CONJ : ID_RIGHT_VERB)}) &&
        assignName(x, placeholder, table) && assignName(y, placeholder, table) && walk.substitutions[0].translation &&
        walk.substitutions[1].translation)
        status = walkSentence(walk, queue, entry);
    Value z = nullptr;
    if (status == TranslateStatus::Done) z = conjunction ? conjunctionFromEntry(entry) : verbFromEntry(entry);
    release(table);
    session.localTable = savedLocal;
    if (status == TranslateStatus::Untranslatable) z = fallback(m, conjunction);
    return scope.keep(z);
}

}  // namespace

Value translateVerb(Value m) { return translate(m, false); }
Value translateConjunction(Value m) { return translate(m, true); }
