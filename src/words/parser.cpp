// The sentence parser: words move one at a time from the right end of the queue onto a stack
// of their own; after each move the parse table is tried on the top four
// entries until no rule matches.
#include "words/parser.h"
#include "arrays/constructors.h"
#include "arrays/scratch.h"
#include "functions/explicit_translate.h"
#include "functions/function.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "functions/trains.h"
#include "core/errors.h"
#include "core/state.h"
#include "words/parse_table.h"
#include "words/symbols.h"
#include "words/word_formation.h"

using namespace parse_masks;

namespace {

// Applies fn with selfFunction set to it, so that $: inside stands for fn.
Value applyMonadAsSelf(Value y, Value fn) {
    Value saved = session.selfFunction;
    session.selfFunction = fn;
    Value z = applyMonad(y, fn);
    session.selfFunction = saved;
    return z;
}

Value applyDyadAsSelf(Value x, Value y, Value fn) {
    Value saved = session.selfFunction;
    session.selfFunction = fn;
    Value z = applyDyad(x, y, fn);
    session.selfFunction = saved;
    return z;
}

Value monadAction(Value* s, int32_t first, int32_t last) { return applyMonadAsSelf(s[last], s[first]); }
Value dyadAction(Value* s, int32_t first, int32_t last) { return applyDyadAsSelf(s[first], s[last], s[last - 1]); }
Value adverbAction(Value* s, int32_t first, int32_t last) { return applyMonad(s[first], s[last]); }
Value conjunctionAction(Value* s, int32_t first, int32_t last) { return applyDyad(s[first], s[last], s[last - 1]); }
Value forkAction(Value* s, int32_t first, int32_t last) { return makeFork(s[first], s[first + 1], s[last]); }
Value hookAction(Value* s, int32_t first, int32_t last) { return makeHook(s[first], s[last]); }
Value operatorTrainAction(Value* s, int32_t first, int32_t last) {
    return last == first + 1 ? makeBident(s[first], s[last]) : makeTrident(s[first], s[first + 1], s[last]);
}
Value curryAction(Value* s, int32_t first, int32_t last) { return makeCurry(s[first], s[last]); }
Value parenthesisAction(Value* s, int32_t, int32_t last) { return s[last - 1]; }

// A copula is a scalar (primitiveValue makes it), 1 for =. and 0 for =: .
inline bool isLocalCopula(Value copula) {
    return *reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(copula) + dataOffset(0)) == 1;
}

Value targetTable(Value copula) {
    return session.localTable && isLocalCopula(copula) ? session.localTable : session.globalTable;
}

// The same for a replay, which runs only with a local table in use (parseWords leaves the other
// sentences to the general loop) and sees the same one at every step, each change of it being
// undone before the function that made it returns: the copula alone decides.
inline Value replayTargetTable(Value copula) {
    return isLocalCopula(copula) ? session.localTable : session.globalTable;
}

Value indirectTable = nullptr;

// One cell of an indirect assignment: the name cell names the value cell, opened.
Value assignCell(Value nameCell, Value valueCell, Value) {
    Value name = nameFromText(nameCell);
    Value value = valueCell->type == T_BOX ? openValue(valueCell, nullptr) : copyArray(valueCell);
    if (!name || !value) return nullptr;
    if (!assignName(name, value, indirectTable)) return nullptr;
    return constants.zero;
}

// Assigns the value to the target (a name, or a text or boxed list of names) in the table the
// copula selects; null after an error, and otherwise not (a value that the callers only test, so
// that no truth value is made of it).
Value assignIn(Value target, Value table, Value value) {
    if (target->type == T_NAME) return assignName(target, value, table);
    Value saved = indirectTable;
    indirectTable = table;
    Value done = dyadAtRank(target, value, nullptr, 0, 0, assignCell);
    indirectTable = saved;
    return done;
}

Value assign(Value target, Value copula, Value value) { return assignIn(target, targetTable(copula), value); }

Value isAction(Value* s, int32_t first, int32_t last) {
    return assign(s[first], s[first + 1], s[last]) ? s[last] : nullptr;
}

}  // namespace

// clang-format off
// Columns: masks, the parser's action, the verb translation (:11), the conjunction translation (:12).
constexpr ParseRule parseTable[PARSE_RULE_COUNT] = {
    {{EDGE,      VERB,   NOUN, ANY},  monadAction,         translateVerbMonad,   translateFromValues,      1, 2},
    {{EDGE_AVN,  VERB,   VERB, NOUN}, monadAction,         translateVerbMonad,   translateFromValues,      2, 3},
    {{EDGE_AVN,  NOUN,   VERB, NOUN}, dyadAction,          translateVerbDyad,    translateFromValues,      1, 3},
    {{EDGE_AVN,  VN,     ADV,  ANY},  adverbAction,        translateFromValues,  translateConjAdverb,      1, 2},
    {{EDGE_AVN,  VN,     CONJ, VN},   conjunctionAction,   translateFromValues,  translateConjConjunction, 1, 3},
    {{EDGE_AVN,  VERB,   VERB, VERB}, forkAction,          translateFromValues,  translateConjFork,        1, 3},
    {{EDGE,      VERB,   VERB, ANY},  hookAction,          translateFromValues,  translateConjHook,        1, 2},
    {{EDGE,      OP,     OP,   OP},   operatorTrainAction, translateFromValues,  translateFromValues,      1, 3},
    {{EDGE,      OP,     OP,   ANY},  operatorTrainAction, translateFromValues,  translateFromValues,      1, 2},
    {{EDGE,      CONJ,   VN,   ANY},  curryAction,         translateFromValues,  translateFromValues,      1, 2},
    {{EDGE,      VN,     CONJ, ANY},  curryAction,         translateFromValues,  translateFromValues,      1, 2},
    {{NAME_NOUN, COPULA, CAVN, ANY},  isAction,            translateAssignment,  translateAssignment,      0, 2},
    {{LPAR,      CAVN,   RPAR, ANY},  parenthesisAction,   translateParenthesis, translateParenthesis,     0, 2},
};
// clang-format on

namespace {

// For each of the four positions and each type bit, the set of rules (bit r for rule r) whose
// pattern at that position accepts the type, derived from the table above. The rules that match
// four entries are then the intersection of four sets, and the lowest set bit is the first
// matching rule in table order.
struct RuleSets {
    uint16_t accepting[4][32];
};

constexpr RuleSets buildRuleSets() {
    RuleSets sets{};
    for (int position = 0; position < 4; ++position)
        for (int bit = 0; bit < 32; ++bit)
            for (int r = 0; r < PARSE_RULE_COUNT; ++r)
                if (parseTable[r].masks[position] & (uint32_t(1) << bit))
                    sets.accepting[position][bit] |= uint16_t(1u << r);
    return sets;
}

constexpr RuleSets ruleSets = buildRuleSets();
static_assert(PARSE_RULE_COUNT <= 16, "the rule sets hold one bit per rule");

// The parser keeps, beside each stack entry, the four sets of its type (position j in bits 16j
// to 16j + 15), so that matching reads the stack alone instead of four value headers. Every
// value's type is one of the single-bit type codes (allocArray makes no other), and multiplying a
// single bit by a de Bruijn sequence puts a number of its own in the top five bits, which indexes
// the sets in one multiplication and one shift; any other word still gives an index in range.
constexpr uint32_t kDeBruijn = 0x077cb531u;
constexpr uint32_t typeIndex(uint32_t type) { return (type * kDeBruijn) >> 27; }

// A table with one entry for each type index.
template <class Entry>
struct ByTypeIndex {
    Entry ofIndex[32];
};
using PositionSets = ByTypeIndex<uint64_t>;

constexpr PositionSets buildPositionSets() {
    PositionSets sets{};
    for (int bit = 0; bit < 32; ++bit)
        for (int position = 0; position < 4; ++position)
            sets.ofIndex[typeIndex(uint32_t(1) << bit)] |= uint64_t(ruleSets.accepting[position][bit]) << (16 * position);
    return sets;
}

constexpr bool typeIndicesDiffer() {
    uint32_t seen = 0;
    for (int bit = 0; bit < 32; ++bit) seen |= uint32_t(1) << typeIndex(uint32_t(1) << bit);
    return seen == 0xffffffffu;
}
static_assert(typeIndicesDiffer());

constexpr PositionSets positionSets = buildPositionSets();

constexpr uint64_t setsOfType(uint32_t type) { return positionSets.ofIndex[typeIndex(type)]; }
inline uint64_t setsOf(Value v) { return setsOfType(v->type); }

// A stack entry: the value and the sets of its type.
struct StackEntry {
    Value value;
    uint64_t sets;
};

inline StackEntry entryOf(Value v) { return {v, setsOf(v)}; }

// The rules that the four entries from s on match, one bit per rule.
inline uint32_t matchingRules(const StackEntry* s) {
    return uint32_t(s[0].sets & (s[1].sets >> 16) & (s[2].sets >> 32) & (s[3].sets >> 48) & 0xffff);
}

// Only the copula is accepted at position 1 of the assignment rule, so that bit of an entry's sets
// tells a copula from every other type without reading its header.
constexpr uint64_t COPULA_AT_1 = uint64_t(1) << (16 + RULE_IS);

constexpr bool copulaAloneAtPosition1() {
    for (int bit = 0; bit < 32; ++bit)
        if (((setsOfType(uint32_t(1) << bit) & COPULA_AT_1) != 0) != ((uint32_t(1) << bit) == T_COPULA)) return false;
    return true;
}
static_assert(copulaAloneAtPosition1());

// The loop below applies each rule's action and reduces the stack itself, with the rule's
// positions as constants; these are the rules it takes them from.
constexpr bool ruleIs(int r, ParseAction action, int32_t first, int32_t last) {
    return parseTable[r].action == action && parseTable[r].first == first && parseTable[r].last == last;
}
static_assert(ruleIs(0, monadAction, 1, 2) && ruleIs(1, monadAction, 2, 3) && ruleIs(2, dyadAction, 1, 3) &&
              ruleIs(3, adverbAction, 1, 2) && ruleIs(4, conjunctionAction, 1, 3) && ruleIs(5, forkAction, 1, 3) &&
              ruleIs(6, hookAction, 1, 2) && ruleIs(7, operatorTrainAction, 1, 3) &&
              ruleIs(8, operatorTrainAction, 1, 2) && ruleIs(9, curryAction, 1, 2) &&
              ruleIs(10, curryAction, 1, 2) && ruleIs(RULE_IS, isAction, 0, 2) &&
              ruleIs(12, parenthesisAction, 0, 2) && PARSE_RULE_COUNT == 13);

// Entries are never null on the stack, so functions are applied without the checks of
// applyMonad and applyDyad.
inline Value monadAsSelf(Value y, Value fn) {
    Value saved = session.selfFunction;
    session.selfFunction = fn;
    Value z = functionAtomBody(fn)->monad(y, fn);
    session.selfFunction = saved;
    return z;
}

inline Value dyadAsSelf(Value x, Value y, Value fn) {
    Value saved = session.selfFunction;
    session.selfFunction = fn;
    Value z = functionAtomBody(fn)->dyad(x, y, fn);
    session.selfFunction = saved;
    return z;
}

// The same applications for a replay, which puts back the function that $: stands for once, when it
// ends, instead of after each application: only the bodies of $: read it (an application that
// sets it puts back what it found), and between its applications a replay runs nothing that
// could apply $: but the adverbs and conjunctions, which get it back first.
inline Value monadSettingSelf(Value y, Value fn) {
    session.selfFunction = fn;
    return functionAtomBody(fn)->monad(y, fn);
}

inline Value dyadSettingSelf(Value x, Value y, Value fn) {
    session.selfFunction = fn;
    return functionAtomBody(fn)->dyad(x, y, fn);
}

// A rule's made value replaces its last consumed entry, and the entries before its first move up
// behind it; gives the new top of the stack.
template <int First, int Last>
[[gnu::always_inline]] inline StackEntry* reduced(StackEntry* s, Value z) {
    s[Last] = entryOf(z);
    for (int i = First - 1; i >= 0; --i) s[i + Last - First] = s[i];
    return s + (Last - First);
}

// The same move of values alone, for a replayed plan, which fills in the sets only if it leaves
// the plan.
template <int First, int Last>
[[gnu::always_inline]] inline StackEntry* reducedValues(StackEntry* s, Value z) {
    s[Last].value = z;
    for (int i = First - 1; i >= 0; --i) s[i + Last - First].value = s[i].value;
    return s + (Last - First);
}

// ---- Plans --------------------------------------------------------------------------------------
// The parser's decisions depend on nothing but the sets of the entries (every noun type has the
// same sets; each other type its own), and the sets of every entry are those of the word it was
// shifted from, unless it is a name's value or an action's result. An explicit definition parses
// the same queues again and again, so a queue's decisions are recorded once as a plan: each step
// shifts a word, shifts a name's value, or applies a rule, with the types that share the sets of
// the entry it produced. A replay takes the steps without matching, checking each produced
// entry's type against the step's; by induction every state of the replay then has the sets of
// the recorded one and every decision is the general loop's. At the first difference the general
// loop carries on from that very state, so a stale plan (a name or result of another class, or a
// queue at the address of a freed one) can only leave the plan early.

// The types whose sets equal those of type, as a mask of type bits.
using TypeClasses = ByTypeIndex<uint32_t>;

constexpr TypeClasses buildTypeClasses() {
    TypeClasses classes{};
    for (int bit = 0; bit < 32; ++bit)
        for (int other = 0; other < 32; ++other)
            if (setsOfType(uint32_t(1) << bit) == setsOfType(uint32_t(1) << other))
                classes.ofIndex[typeIndex(uint32_t(1) << bit)] |= uint32_t(1) << other;
    return classes;
}

constexpr TypeClasses typeClasses = buildTypeClasses();
constexpr uint32_t classOfType(uint32_t type) { return typeClasses.ofIndex[typeIndex(type)]; }

// A step that shifts a word expecting a type of its class needs no more check to know that the
// word is not a name to be looked up (or is one, as recorded, before a copula): no other type has
// a name's sets. The masks of the steps hold the classes of real types, all within 16 bits.
static_assert(classOfType(T_NAME) == T_NAME);
static_assert(classOfType(T_INT) == NOUN_MASK && classOfType(T_VERB) == T_VERB && classOfType(T_MARK) == T_MARK);
constexpr uint32_t kTypeBits = 0xffff;
static_assert((NOUN_MASK | FUNCTION_MASK | T_NAME | T_LPAR | T_RPAR | T_COPULA | T_MARK | T_SYMTAB) <= kTypeBits);

// Whether a stack that no rule reduces further gives a value depends on the classes of its entries
// alone, so a plan, recorded only from a run that gave one, ends without the check.
constexpr bool resultClassesWhole() {
    constexpr uint32_t resultMask = NOUN_MASK | FUNCTION_MASK | T_MARK;
    for (int bit = 0; bit < 32; ++bit) {
        uint32_t c = classOfType(uint32_t(1) << bit);
        if ((c & resultMask) && (c & ~resultMask)) return false;
    }
    return true;
}
static_assert(resultClassesWhole());

// Step operations: the rules by their numbers, then the two shifts and the end.
// A plan shifts a run of two to four words in one step (OP_SHIFT2 to OP_SHIFT4), followed by the
// steps that hold the classes of the words after the first.
// A single shift followed by the dyad (rule 2), by the dyad and the parenthesis (rule 12), by the
// assignment or by the end is one step of the two or three (OP_SHIFT_DYAD, OP_SHIFT_DYAD_PAREN,
// OP_SHIFT_IS, OP_SHIFT_END), the steps after the first again holding their classes. An assignment
// to a shifted name (its class is a name's alone, so the word is one) is OP_SHIFT_IS_NAME, which
// assigns without asking the target's type again, and OP_SHIFT_IS_NAME_END when the last word and
// the end follow it.
// A lookup followed by the dyad, by a single shift and the dyad (and the parenthesis), or by a
// single shift and the end is one step (OP_LOOKUP_DYAD, OP_LOOKUP_SHIFT_DYAD,
// OP_LOOKUP_SHIFT_DYAD_PAREN, OP_LOOKUP_SHIFT_END), the name's value going to the dyad, or being
// the end's value, without passing through the stack; a lookup, a single shift and the dyad
// followed by an assignment to a shifted name is one step too (OP_LOOKUP_SHIFT_DYAD_IS_NAME, as in
// `n =. n - 1`).
// A single shift followed by the dyad and the end, or by the monad and the parenthesis, and two
// shifts followed by the dyad are one step (OP_SHIFT_DYAD_END, OP_SHIFT_MONAD_PAREN,
// OP_SHIFT2_DYAD); either of the last, followed by an assignment of the dyad's result to a
// shifted name, the last word and the end, is one step too (OP_SHIFT_DYAD_IS_NAME_END,
// OP_SHIFT2_DYAD_IS_NAME_END: the line `name =. x verb y`). Two lookups followed by the dyad
// are one step (OP_LOOKUP_LOOKUP_DYAD, as in `f y - 1` with f a verb), and so are the monad of
// rule 1 followed by a single shift, the dyad and the end (OP_MONAD1_SHIFT_DYAD_END, as in
// `x + f y` once y is made). A single shift followed by a lookup, a single shift, the dyad and the
// parenthesis is one step (OP_SHIFT_LOOKUP_SHIFT_DYAD_PAREN, the verb in `v (a op y)`).
enum : uint8_t {
    OP_SHIFT = PARSE_RULE_COUNT,
    OP_LOOKUP,
    OP_END,
    OP_SHIFT2,
    OP_SHIFT3,
    OP_SHIFT4,
    OP_SHIFT_DYAD,
    OP_SHIFT_DYAD_PAREN,
    OP_SHIFT_IS,
    OP_SHIFT_END,
    OP_SHIFT_IS_NAME,
    OP_SHIFT_IS_NAME_END,
    OP_LOOKUP_DYAD,
    OP_LOOKUP_SHIFT_DYAD,
    OP_LOOKUP_SHIFT_DYAD_PAREN,
    OP_LOOKUP_SHIFT_END,
    OP_LOOKUP_SHIFT_DYAD_IS_NAME,
    OP_SHIFT_DYAD_END,
    OP_SHIFT_MONAD_PAREN,
    OP_SHIFT2_DYAD,
    OP_SHIFT_DYAD_IS_NAME_END,
    OP_SHIFT2_DYAD_IS_NAME_END,
    OP_LOOKUP_LOOKUP_DYAD,
    OP_MONAD1_SHIFT_DYAD_END,
    OP_SHIFT_LOOKUP_SHIFT_DYAD_PAREN
};

struct PlanStep {
    uint16_t accepts;  // the class of the produced entry; 0 for a rule that makes no new entry
    uint8_t op;
};

// A step of an installed plan holds the address of its operation's code in the replay instead of
// the operation (direct threading: a step jumps to the next one's code without a table).
struct PlanCode {
    const void* code;
    uint32_t accepts;
};

// Every rule takes at least one shifted word off the stack for good, so a queue of n words (four
// of them marks) takes at most n - 4 shifts and n - 4 rules, and one end.
constexpr int32_t kEntriesOnStack = 48;
constexpr int32_t kPlanSteps = 2 * (kEntriesOnStack - 4) + 1;

struct Recording {
    PlanStep steps[kPlanSteps];
    int32_t length = 0;
    void add(uint8_t op, uint32_t accepts) {
        if (length < kPlanSteps) steps[length] = {uint16_t(accepts), op};
        ++length;
    }
};

// The plans, in a table indexed by the queue's address. A slot first notes a queue it has seen
// run once; the second run records the plan, and later runs replay it. A slot is not written
// while a replay of its plan is under way (busy), so a plan never changes under a replay. The
// count is the queue's while the slot holds its plan and the negative of it while the slot only
// notes the queue, so that one comparison tells a queue with a plan; the plan of a line of one
// name, taken by replayNameLine, has the queue's count plus kNameLine.
constexpr int32_t kNameLine = 1 << 16;
static_assert(kEntriesOnStack < kNameLine);

struct PlanSlot {
    const Value* words = nullptr;
    int32_t count = 0;
    int32_t busy = 0;
    PlanCode steps[kPlanSteps];
};

constexpr int kPlanSlotBits = 8;
PlanSlot planSlots[1 << kPlanSlotBits];

inline PlanSlot& slotOf(const Value* words) {
    uint64_t key = reinterpret_cast<uintptr_t>(words);
    return planSlots[(key * 0x9e3779b97f4a7c15ull) >> (64 - kPlanSlotBits)];
}

// The result of a stack that no rule reduces further with no word left: one noun, function or
// mark after the edge; any other stack is a syntax error.
inline Value finished(const StackEntry* s) {
    uint32_t resultMask = NOUN_MASK | FUNCTION_MASK | T_MARK;
    if ((s[1].value->type & resultMask) && s[2].value->type == T_MARK) return s[1].value;
    return fail(E_SYNTAX);
}

// Moves words from the right end of the queue onto the stack one at a time, trying the rules on
// the top four entries after each move until none matches. A rule's made entry replaces its last
// consumed entry and the entries before its first move up behind it. The words still to move are
// those before next, the stack's top is s. When Record, each decision goes into the recording.
template <bool Record>
[[gnu::always_inline]] inline Value reduceFrom(const Value* words, const Value* next, StackEntry* s,
                                               Recording* recording) {
    for (;;) {
        uint32_t rules = matchingRules(s);
        if (!rules) {
            if (next == words) break;
            Value w = *--next;
            // A name is looked up as it moves, unless it is assigned.
            bool lookup = w->type == T_NAME && !(s[0].sets & COPULA_AT_1);
            if (lookup) {
                w = nameReference(w);
                if (!w) return nullptr;
            }
            *--s = entryOf(w);
            if constexpr (Record) recording->add(lookup ? OP_LOOKUP : OP_SHIFT, classOfType(w->type));
            continue;
        }
        int rule = __builtin_ctz(rules);
        session.noDisplay = rule == RULE_IS;
        Value z;
        switch (rule) {
        case 0:  // edge verb noun: monad
            if (!(z = monadAsSelf(s[2].value, s[1].value))) return nullptr;
            s = reduced<1, 2>(s, z);
            break;
        case 1:  // edge verb verb noun: monad of the second verb
            if (!(z = monadAsSelf(s[3].value, s[2].value))) return nullptr;
            s = reduced<2, 3>(s, z);
            break;
        case 2:  // noun verb noun: dyad
            if (!(z = dyadAsSelf(s[1].value, s[3].value, s[2].value))) return nullptr;
            s = reduced<1, 3>(s, z);
            break;
        case 3:  // verb or noun, adverb
            if (!(z = functionAtomBody(s[2].value)->monad(s[1].value, s[2].value))) return nullptr;
            s = reduced<1, 2>(s, z);
            break;
        case 4:  // verb or noun, conjunction, verb or noun
            if (!(z = functionAtomBody(s[2].value)->dyad(s[1].value, s[3].value, s[2].value))) return nullptr;
            s = reduced<1, 3>(s, z);
            break;
        case 5:  // three verbs: fork
            if (!(z = makeFork(s[1].value, s[2].value, s[3].value))) return nullptr;
            s = reduced<1, 3>(s, z);
            break;
        case 6:  // two verbs: hook
            if (!(z = makeHook(s[1].value, s[2].value))) return nullptr;
            s = reduced<1, 2>(s, z);
            break;
        case 7:  // three operators
            if (!(z = makeTrident(s[1].value, s[2].value, s[3].value))) return nullptr;
            s = reduced<1, 3>(s, z);
            break;
        case 8:  // two operators
            if (!(z = makeBident(s[1].value, s[2].value))) return nullptr;
            s = reduced<1, 2>(s, z);
            break;
        case 9:   // conjunction, verb or noun
        case 10:  // verb or noun, conjunction
            if (!(z = makeCurry(s[1].value, s[2].value))) return nullptr;
            s = reduced<1, 2>(s, z);
            break;
        case RULE_IS:  // the assigned value stays where it is, the target and copula go
            if (!assign(s[0].value, s[1].value, s[2].value)) return nullptr;
            s += 2;
            if constexpr (Record) recording->add(uint8_t(rule), 0);
            continue;
        case 12:  // ( value )
            s[2] = s[1];
            s += 2;
            if constexpr (Record) recording->add(uint8_t(rule), 0);
            continue;
        default: __builtin_unreachable();
        }
        if constexpr (Record) recording->add(uint8_t(rule), classOfType(z->type));
    }
    if constexpr (Record) recording->add(OP_END, 0);
    return finished(s);
}

// The queue ends in four marks (formWords ends every queue so), which start the stack; the stack,
// from s on, never holds more entries than the queue has words.
[[gnu::always_inline]] inline StackEntry* startStack(int32_t count, StackEntry* stack) {
    StackEntry* s = stack + count - 4;
    const StackEntry mark = {constants.mark, setsOfType(T_MARK)};
    for (int32_t i = 0; i < 4; ++i) s[i] = mark;
    return s;
}

template <bool Record>
[[gnu::always_inline]] inline Value reduceWords(const Value* words, int32_t count, StackEntry* stack,
                                                Recording* recording) {
    session.noDisplay = false;
    return reduceFrom<Record>(words, words + count - 4, startStack(count, stack), recording);
}

// Leaves a replay: the four marks that start the stack, which a replay neither reads nor writes,
// are put at its bottom, the entries from s to the bottom get their sets, and the general loop
// carries on from the same state.
[[gnu::noinline]] Value leavePlan(const Value* words, const Value* next, StackEntry* s, StackEntry* bottom) {
    for (int32_t i = 1; i <= 4; ++i) bottom[-i].value = constants.mark;
    for (StackEntry* e = s; e != bottom; ++e) e->sets = setsOf(e->value);
    return reduceFrom<false>(words, next, s, nullptr);
}

// The address of each operation's code in the replay, which the replay gives when asked (its
// labels are its own).
const void* const* operationCodes = nullptr;

Value replay(PlanSlot& slot, const Value* words, int32_t count);

// Copies the recorded steps into a plan, each run of shifted words (not looked up) in steps of up
// to four words and the sequences above as one step each.
void compilePlan(const Recording& recording, PlanCode* code) {
    if (!operationCodes) (void)replay(planSlots[0], nullptr, 0);
    const int32_t length = recording.length;
    PlanStep plan[kPlanSteps];
    for (int32_t i = 0; i < length; ++i) plan[i] = recording.steps[i];
    for (int32_t i = 0; i < length;) {
        // The operation k steps on, or none past the end.
        auto at = [&](int32_t k) { return i + k < length ? int(recording.steps[i + k].op) : -1; };
        int32_t taken = 1;
        int fused = 0;
        if (at(0) == OP_LOOKUP) {
            if (at(1) == 2) fused = OP_LOOKUP_DYAD, taken = 2;
            else if (at(1) == OP_LOOKUP && at(2) == 2) fused = OP_LOOKUP_LOOKUP_DYAD, taken = 3;
            else if (at(1) == OP_SHIFT && at(2) == 2 && at(3) == 12) fused = OP_LOOKUP_SHIFT_DYAD_PAREN, taken = 4;
            else if (at(1) == OP_SHIFT && at(2) == 2 && at(3) == OP_SHIFT && at(4) == RULE_IS &&
                     recording.steps[i + 3].accepts == T_NAME)
                fused = OP_LOOKUP_SHIFT_DYAD_IS_NAME, taken = 5;
            else if (at(1) == OP_SHIFT && at(2) == 2) fused = OP_LOOKUP_SHIFT_DYAD, taken = 3;
            else if (at(1) == OP_SHIFT && at(2) == OP_END) fused = OP_LOOKUP_SHIFT_END, taken = 3;
        } else if (at(0) == 1 && at(1) == OP_SHIFT && at(2) == 2 && at(3) == OP_END) {
            fused = OP_MONAD1_SHIFT_DYAD_END, taken = 4;
        } else if (at(0) == OP_SHIFT) {
            int32_t run = 1;
            while (run < 4 && at(run) == OP_SHIFT) ++run;
            bool name = recording.steps[i].accepts == T_NAME;
            bool lastFuses = at(run) == 2 || at(run) == RULE_IS || at(run) == OP_END || (at(run) == 0 && at(run + 1) == 12);
            // Whether the k-th step on is a name shift, the assignment, the last shift and the end.
            auto assignedAtEnd = [&](int32_t k) {
                return at(k) == OP_SHIFT && recording.steps[i + k].accepts == T_NAME && at(k + 1) == RULE_IS &&
                       at(k + 2) == OP_SHIFT && at(k + 3) == OP_END;
            };
            if (run == 2 && at(2) == 2 && assignedAtEnd(3)) fused = OP_SHIFT2_DYAD_IS_NAME_END, taken = 7;
            else if (run == 1 && at(1) == 2 && assignedAtEnd(2)) fused = OP_SHIFT_DYAD_IS_NAME_END, taken = 6;
            else if (run == 2 && at(2) == 2) fused = OP_SHIFT2_DYAD, taken = 3;
            else if (run >= 2 && lastFuses) {
                // The run's last word goes with the rule or the end after it, as a single shift.
                if (run >= 3) fused = OP_SHIFT2 + run - 3;
                taken = run - 1;
            } else if (run >= 2) fused = OP_SHIFT2 + run - 2, taken = run;
            else if (at(1) == 2 && at(2) == 12) fused = OP_SHIFT_DYAD_PAREN, taken = 3;
            else if (at(1) == OP_LOOKUP && at(2) == OP_SHIFT && at(3) == 2 && at(4) == 12)
                fused = OP_SHIFT_LOOKUP_SHIFT_DYAD_PAREN, taken = 5;
            else if (at(1) == 2 && at(2) == OP_END) fused = OP_SHIFT_DYAD_END, taken = 3;
            else if (at(1) == 0 && at(2) == 12) fused = OP_SHIFT_MONAD_PAREN, taken = 3;
            else if (at(1) == 2) fused = OP_SHIFT_DYAD, taken = 2;
            else if (at(1) == RULE_IS && name && at(2) == OP_SHIFT && at(3) == OP_END)
                fused = OP_SHIFT_IS_NAME_END, taken = 4;
            else if (at(1) == RULE_IS) fused = name ? OP_SHIFT_IS_NAME : OP_SHIFT_IS, taken = 2;
            else if (at(1) == OP_END) fused = OP_SHIFT_END, taken = 2;
        }
        if (fused) plan[i].op = uint8_t(fused);
        i += taken;
    }
    for (int32_t i = 0; i < length; ++i) code[i] = {operationCodes[plan[i].op], plan[i].accepts};
}

// Takes the plan's steps on the queue, checking every produced entry's type against the step's
// class; the shift/lookup/action order, the no-display flag and the checks for null are those of
// the general loop. The slot is busy until the replay ends.
[[gnu::noinline]] Value replay(PlanSlot& slot, const Value* words, int32_t count) {
    // Each step jumps straight to the code of the next one (threaded code: one indirect jump a
    // step, each predicted on its own).
    static const void* const codes[] = {&&rule0, &&rule1, &&rule2, &&rule3, &&rule4, &&rule5, &&rule6,
                                        &&rule7, &&rule8, &&rule9, &&rule9, &&ruleIs, &&rule12,
                                        &&shift, &&lookup, &&end, &&shift2, &&shift3, &&shift4,
                                        &&shiftDyad, &&shiftDyadParen, &&shiftIs, &&shiftEnd, &&shiftIsName,
                                        &&shiftIsNameEnd, &&lookupDyad, &&lookupShiftDyad, &&lookupShiftDyadParen,
                                        &&lookupShiftEnd, &&lookupShiftDyadIsName, &&shiftDyadEnd,
                                        &&shiftMonadParen, &&shift2Dyad, &&shiftDyadIsNameEnd,
                                        &&shift2DyadIsNameEnd, &&lookupLookupDyad, &&monad1ShiftDyadEnd,
                                        &&shiftLookupShiftDyadParen};
    static_assert(sizeof codes / sizeof codes[0] == OP_SHIFT_LOOKUP_SHIFT_DYAD_PAREN + 1);
    if (__builtin_expect(!words, false)) {  // asked for the codes, by compilePlan
        operationCodes = codes;
        return nullptr;
    }
    static_assert(OP_SHIFT == 13 && OP_LOOKUP == 14 && OP_END == 15 && OP_SHIFT4 == 18 && OP_SHIFT_END == 22 &&
                  OP_SHIFT_IS_NAME == 23 && OP_LOOKUP_SHIFT_END == 28 && OP_SHIFT2_DYAD == 32 && RULE_IS == 11);
#define NEXT_STEP goto*(++step)->code
#define MADE(first, last)                                           \
    if (!z) goto out;                                               \
    s = reducedValues<first, last>(s, z);                           \
    if (!(z->type & step->accepts)) goto leave;                     \
    NEXT_STEP
    StackEntry stack[kEntriesOnStack];
    // The slot, read only at the end, is kept in the frame rather than in a register the steps could use.
    PlanSlot* volatile const held = &slot;
    Value const outerSelf = session.selfFunction;
    const PlanCode* step = slot.steps;
    ++slot.busy;
    session.noDisplay = false;
    const Value* next = words + count - 4;
    StackEntry* s = stack + count - 4;
    Value z, w, x;
    goto* step->code;
shift:  // a word that differs stays in the queue, for the general loop to shift
    w = next[-1];
    if (!(w->type & step->accepts)) goto leave;
    --next;
    (--s)->value = w;
    NEXT_STEP;
    // The i-th word of a run (from 1), once the words before it are on the stack.
#define RUN_WORD(i)                                   \
    w = next[-(i)];                                   \
    if (!(w->type & step[(i) - 1].accepts)) {         \
        next -= (i) - 1;                              \
        s -= (i) - 1;                                 \
        goto leave;                                   \
    }                                                 \
    s[-(i)].value = w
#define RUN_END(n) \
    next -= n;     \
    s -= n;        \
    step += n - 1; \
    NEXT_STEP
shift2:
    RUN_WORD(1);
    RUN_WORD(2);
    RUN_END(2);
shift3:
    RUN_WORD(1);
    RUN_WORD(2);
    RUN_WORD(3);
    RUN_END(3);
shift4:
    RUN_WORD(1);
    RUN_WORD(2);
    RUN_WORD(3);
    RUN_WORD(4);
    RUN_END(4);
#undef RUN_WORD
#undef RUN_END
    // The fused steps: the word shifted (and checked) as by shift, then the rule on the entries
    // below it with the word in its place.
#define TAKE_FUSED_WORD                         \
    w = next[-1];                               \
    if (!(w->type & step->accepts)) goto leave; \
    --next;                                     \
    ++step
shiftDyad:  // edge, noun verb noun: the dyad's result and the edge stay
    TAKE_FUSED_WORD;
    session.noDisplay = false;
    if (!(z = dyadSettingSelf(s[0].value, s[2].value, s[1].value))) goto out;
    s[1].value = w;
    (++s)[1].value = z;
    if (!(z->type & step->accepts)) goto leave;
    NEXT_STEP;
    // The value z made inside a parenthesis, with the word before it in w: should z's class differ,
    // the plan is left with w at s[0] and z at s[1]; otherwise the parenthesis goes and z stands
    // two entries up. The application may have run assignments of its own.
#define CLOSE_PARENTHESIS                       \
    if (!(z->type & step->accepts)) {           \
        s[0].value = w;                         \
        s[1].value = z;                         \
        goto leave;                             \
    }                                           \
    ++step;                                     \
    session.noDisplay = false;                  \
    (s += 2)->value = z;                        \
    NEXT_STEP
shiftDyadParen:  // ( noun verb noun ): the dyad's result alone stays
    TAKE_FUSED_WORD;
    session.noDisplay = false;
    if (!(z = dyadSettingSelf(s[0].value, s[2].value, s[1].value))) goto out;
    ++s;
    CLOSE_PARENTHESIS;
shiftIs:  // target copula value: the value stays
    TAKE_FUSED_WORD;
    session.noDisplay = true;
    if (!assignIn(w, replayTargetTable(s[0].value), s[1].value)) {
        z = nullptr;
        goto out;
    }
    ++s;
    NEXT_STEP;
shiftIsName:  // as shiftIs, the word's class being a name's alone
    TAKE_FUSED_WORD;
    session.noDisplay = true;
    if (!assignName(w, s[1].value, replayTargetTable(s[0].value))) {
        z = nullptr;
        goto out;
    }
    ++s;
    NEXT_STEP;
shiftIsNameEnd:  // as shiftIsName, then the last word and the value below it
    TAKE_FUSED_WORD;
    session.noDisplay = true;
    if (!assignName(w, s[1].value, replayTargetTable(s[0].value))) {
        z = nullptr;
        goto out;
    }
    ++s;
    w = next[-1];
    if (!(w->type & step[1].accepts)) goto leave;
    z = s[0].value;
    goto out;
    // The fused lookups: the name's value is looked up and checked as by lookup, and it stays out of
    // the stack unless the plan is left.
#define LOOK_UP_FUSED_NAME                 \
    w = next[-1];                          \
    if (w->type != T_NAME) goto leave;     \
    --next;                                \
    if (!(z = nameReference(w))) goto out; \
    if (!(z->type & step->accepts)) {      \
        (--s)->value = z;                  \
        goto leave;                        \
    }
    // A fused lookup, a word shifted into `into` below it (and checked), then the dyad of the
    // name's value with the verb and noun below: the start of the steps that follow.
#define LOOK_UP_SHIFT_AND_DYAD(into)                                         \
    LOOK_UP_FUSED_NAME;                                                      \
    into = next[-1];                                                         \
    if (!(into->type & step[1].accepts)) {                                   \
        (--s)->value = z;                                                    \
        goto leave;                                                          \
    }                                                                        \
    --next;                                                                  \
    step += 2;                                                               \
    session.noDisplay = false;                                               \
    if (!(z = dyadSettingSelf(z, s[1].value, s[0].value))) goto out
lookupDyad:  // a value, then noun verb noun below it: the value stays above the dyad's result
    LOOK_UP_FUSED_NAME;
    ++step;
    w = z;
    session.noDisplay = false;
    if (!(z = dyadSettingSelf(s[0].value, s[2].value, s[1].value))) goto out;
    (++s)->value = w;
    s[1].value = z;
    if (!(z->type & step->accepts)) goto leave;
    NEXT_STEP;
lookupLookupDyad:  // a noun, then a value: as lookupDyad, the noun going to the dyad
    LOOK_UP_FUSED_NAME;
    x = z;
    w = next[-1];
    if (w->type != T_NAME) {
        (--s)->value = x;
        goto leave;
    }
    --next;
    if (!(z = nameReference(w))) goto out;
    if (!(z->type & step[1].accepts)) {
        s[-1].value = x;
        (s -= 2)->value = z;
        goto leave;
    }
    step += 2;
    w = z;
    session.noDisplay = false;
    if (!(z = dyadSettingSelf(x, s[1].value, s[0].value))) goto out;
    s[0].value = w;
    s[1].value = z;
    if (!(z->type & step->accepts)) goto leave;
    NEXT_STEP;
lookupShiftDyad:  // edge, noun, then verb noun below: the edge stays above the dyad's result
    LOOK_UP_SHIFT_AND_DYAD(w);
    s[0].value = w;
    s[1].value = z;
    if (!(z->type & step->accepts)) goto leave;
    NEXT_STEP;
lookupShiftDyadParen:  // ( noun, then verb noun ) below: the dyad's result alone stays
    LOOK_UP_SHIFT_AND_DYAD(w);
    CLOSE_PARENTHESIS;
lookupShiftDyadIsName:  // as lookupShiftDyad, then a name and the assignment of the result to it
    LOOK_UP_SHIFT_AND_DYAD(x);
    s[1].value = z;
    if (!(z->type & step->accepts)) {
        s[0].value = x;
        goto leave;
    }
    w = next[-1];
    if (!(w->type & step[1].accepts)) {
        s[0].value = x;
        goto leave;
    }
    --next;
    step += 2;
    session.noDisplay = true;
    if (!assignName(w, z, replayTargetTable(x))) {
        z = nullptr;
        goto out;
    }
    ++s;
    NEXT_STEP;
shiftLookupShiftDyadParen:  // a verb, then as lookupShiftDyadParen, the verb going to the dyad
    x = next[-1];
    if (!(x->type & step->accepts)) goto leave;
    w = next[-2];
    if (w->type != T_NAME) {
        --next;
        (--s)->value = x;
        goto leave;
    }
    next -= 2;
    if (!(z = nameReference(w))) goto out;
    w = next[-1];
    if (!(z->type & step[1].accepts) || !(w->type & step[2].accepts)) {
        s[-1].value = x;
        (s -= 2)->value = z;
        goto leave;
    }
    --next;
    step += 3;
    session.noDisplay = false;
    if (!(z = dyadSettingSelf(z, s[0].value, x))) goto out;
    --s;
    CLOSE_PARENTHESIS;
lookupShiftEnd:  // a value, then the last word: the value is the result
    LOOK_UP_FUSED_NAME;
    (--s)->value = z;
    w = next[-1];
    if (!(w->type & step[1].accepts)) goto leave;
    goto out;
#undef LOOK_UP_FUSED_NAME
#undef LOOK_UP_SHIFT_AND_DYAD
shiftDyadEnd:  // as shiftDyad, then the end, with the dyad's result for value
    TAKE_FUSED_WORD;
    session.noDisplay = false;
    if (!(z = dyadSettingSelf(s[0].value, s[2].value, s[1].value))) goto out;
    if (!(z->type & step->accepts)) {
        s[1].value = w;
        (++s)[1].value = z;
        goto leave;
    }
    goto out;
shiftMonadParen:  // ( verb noun ): the monad's result alone stays
    TAKE_FUSED_WORD;
    session.noDisplay = false;
    if (!(z = monadSettingSelf(s[1].value, s[0].value))) goto out;
    CLOSE_PARENTHESIS;
    // Two words shifted (and checked), the first (a noun) into w and the second into x, then the
    // dyad of w with the verb and noun below: the start of the two steps that follow.
#define SHIFT_TWO_AND_DYAD                                                 \
    w = next[-1];                                                          \
    if (!(w->type & step->accepts)) goto leave;                            \
    x = next[-2];                                                          \
    if (!(x->type & step[1].accepts)) {                                    \
        --next;                                                            \
        (--s)->value = w;                                                  \
        goto leave;                                                        \
    }                                                                      \
    next -= 2;                                                             \
    step += 2;                                                             \
    session.noDisplay = false;                                             \
    if (!(z = dyadSettingSelf(w, s[1].value, s[0].value))) goto out
shift2Dyad:  // edge, noun, then verb noun below: the edge stays above the dyad's result
    SHIFT_TWO_AND_DYAD;
    s[0].value = x;
    s[1].value = z;
    if (!(z->type & step->accepts)) goto leave;
    NEXT_STEP;
    // The end of the two steps below: the dyad's result z checked, then a name shifted (and
    // checked) and z assigned to it by the copula x, which sits at s[0] with z at s[1] should the
    // plan be left; then the last word checked, and z is the value.
#define ASSIGN_TO_NAME_AND_END                                             \
    if (!(z->type & step->accepts)) {                                      \
        s[0].value = x;                                                    \
        s[1].value = z;                                                    \
        goto leave;                                                        \
    }                                                                      \
    w = next[-1];                                                          \
    if (!(w->type & step[1].accepts)) {                                    \
        s[0].value = x;                                                    \
        s[1].value = z;                                                    \
        goto leave;                                                        \
    }                                                                      \
    --next;                                                                \
    session.noDisplay = true;                                              \
    if (!assignName(w, z, replayTargetTable(x))) {                         \
        z = nullptr;                                                       \
        goto out;                                                          \
    }                                                                      \
    w = next[-1];                                                          \
    if (!(w->type & step[3].accepts)) {                                    \
        (++s)->value = z;                                                  \
        goto leave;                                                        \
    }                                                                      \
    goto out
shiftDyadIsNameEnd:  // as shiftDyad, then a name, the assignment of the result to it, the last word and the end
    TAKE_FUSED_WORD;
    session.noDisplay = false;
    if (!(z = dyadSettingSelf(s[0].value, s[2].value, s[1].value))) goto out;
    x = w;  // the copula, one entry up
    ++s;
    ASSIGN_TO_NAME_AND_END;
shift2DyadIsNameEnd:  // as shift2Dyad, then a name, the assignment of the result to it, the last word and the end
    SHIFT_TWO_AND_DYAD;
    ASSIGN_TO_NAME_AND_END;
#undef SHIFT_TWO_AND_DYAD
#undef ASSIGN_TO_NAME_AND_END
shiftEnd:  // the last word, then the value below it
    w = next[-1];
    if (!(w->type & step->accepts)) goto leave;
    z = s[0].value;
    goto out;
lookup:
    w = next[-1];
    if (w->type != T_NAME) goto leave;
    --next;
    if (!(z = nameReference(w))) goto out;
    (--s)->value = z;
    if (!(z->type & step->accepts)) goto leave;
    NEXT_STEP;
rule0:  // edge verb noun: monad
    session.noDisplay = false;
    z = monadSettingSelf(s[2].value, s[1].value);
    MADE(1, 2);
rule1:  // edge verb verb noun: monad of the second verb
    session.noDisplay = false;
    z = monadSettingSelf(s[3].value, s[2].value);
    MADE(2, 3);
monad1ShiftDyadEnd:  // as rule1, then the last word and the dyad of the entries below it, which is the value
    session.noDisplay = false;
    if (!(z = monadSettingSelf(s[3].value, s[2].value))) goto out;
    if (!(z->type & step->accepts)) {
        s = reducedValues<2, 3>(s, z);
        goto leave;
    }
    w = next[-1];
    if (!(w->type & step[1].accepts)) {
        s = reducedValues<2, 3>(s, z);
        goto leave;
    }
    --next;
    step += 2;
    session.noDisplay = false;
    x = z;
    if (!(z = dyadSettingSelf(s[0].value, x, s[1].value))) goto out;
    if (!(z->type & step->accepts)) {
        (s += 2)->value = w;
        s[1].value = z;
        goto leave;
    }
    goto out;
rule2:  // noun verb noun: dyad
    session.noDisplay = false;
    z = dyadSettingSelf(s[1].value, s[3].value, s[2].value);
    MADE(1, 3);
rule3:  // verb or noun, adverb
    session.noDisplay = false;
    session.selfFunction = outerSelf;
    z = functionAtomBody(s[2].value)->monad(s[1].value, s[2].value);
    MADE(1, 2);
rule4:  // verb or noun, conjunction, verb or noun
    session.noDisplay = false;
    session.selfFunction = outerSelf;
    z = functionAtomBody(s[2].value)->dyad(s[1].value, s[3].value, s[2].value);
    MADE(1, 3);
rule5:  // three verbs: fork
    session.noDisplay = false;
    z = makeFork(s[1].value, s[2].value, s[3].value);
    MADE(1, 3);
rule6:  // two verbs: hook
    session.noDisplay = false;
    z = makeHook(s[1].value, s[2].value);
    MADE(1, 2);
rule7:  // three operators
    session.noDisplay = false;
    z = makeTrident(s[1].value, s[2].value, s[3].value);
    MADE(1, 3);
rule8:  // two operators
    session.noDisplay = false;
    z = makeBident(s[1].value, s[2].value);
    MADE(1, 2);
rule9:  // conjunction, verb or noun; verb or noun, conjunction
    session.noDisplay = false;
    z = makeCurry(s[1].value, s[2].value);
    MADE(1, 2);
ruleIs:  // the assigned value stays where it is, the target and copula go
    session.noDisplay = true;
    if (!assignIn(s[0].value, replayTargetTable(s[1].value), s[2].value)) {
        z = nullptr;
        goto out;
    }
    s += 2;
    NEXT_STEP;
rule12:  // ( value )
    session.noDisplay = false;
    s[2].value = s[1].value;
    s += 2;
    NEXT_STEP;
end:  // the recorded run ended in a value, and this stack has the classes of that one
    z = s[1].value;
    goto out;
leave:  // the slot, busy, still holds the queue and its count
    session.selfFunction = outerSelf;
    z = leavePlan(held->words, next, s, stack + held->count);
    // A plan left once is recorded again on the next run, so that a line whose classes have
    // changed for good, or a queue at the address of a freed one, gets a plan of its own.
    if (--held->busy == 0) held->count = -held->count;
    return z;
out:
    session.selfFunction = outerSelf;
    --held->busy;
    return z;
#undef MADE
#undef NEXT_STEP
#undef TAKE_FUSED_WORD
#undef CLOSE_PARENTHESIS
}

// A queue parsed with a local table in use (a line of an explicit definition, or a text that one
// executes) and without a plan in its slot: noted on its first run, recorded on its second. A
// recording goes to a buffer of its own, so the slot is not held while it runs: the runs of the
// same line inside it (a recursive definition) record too, and the first to end installs its plan,
// which the later runs replay. A plan is installed only into a slot that still notes the queue,
// has no plan and no replay under way. A queue of marks alone (its value is the mark at the
// stack's bottom) gets none, so that a replay never reads the four marks that start the stack and
// need not write them.
[[gnu::noinline]] Value reduceUnplanned(PlanSlot& slot, const Value* words, int32_t count) {
    StackEntry stack[kEntriesOnStack];
    if (slot.words == words && slot.count == -count) {
        Recording recording;
        Value z = reduceWords<true>(words, count, stack, &recording);
        if (z && z->type != T_MARK && recording.length <= kPlanSteps && slot.words == words &&
            slot.count == -count && !slot.busy) {
            compilePlan(recording, slot.steps);
            bool nameLine = recording.length == 3 && recording.steps[0].op == OP_LOOKUP &&
                            recording.steps[1].op == OP_SHIFT && recording.steps[2].op == OP_END;
            slot.count = nameLine ? count + kNameLine : count;
        }
        return z;
    } else if (!slot.busy) {
        slot.words = words;
        slot.count = -count;
    }
    return reduceWords<false>(words, count, stack, nullptr);
}

// Leaves the plan of a line of one name, the name's value (null if the word was not a name) or
// the word after it being of another class: the slot notes the queue again, to record it on the
// next run as a replay left once does, and the general loop carries on from the same state.
[[gnu::noinline]] Value leaveNameLine(PlanSlot& slot, Value value) {
    const Value* words = slot.words;
    int32_t count = slot.count - kNameLine;
    slot.count = -count;
    StackEntry stack[kEntriesOnStack];
    const Value* next = words + count - 4;
    StackEntry* s = stack + count - 4;
    if (value) {
        --next;
        (--s)->value = value;
    }
    return leavePlan(words, next, s, stack + count);
}

// The plan of a line of one name (its lookup, its last word and the end, as lookupShiftEnd takes
// them), taken without the replay's frame: the lookup runs nothing that could parse the line
// again, so the slot needs no holding.
[[gnu::noinline]] Value replayNameLine(PlanSlot& slot, const Value* words, int32_t count) {
    session.noDisplay = false;
    const Value* next = words + count - 4;
    Value w = next[-1];
    if (w->type != T_NAME) return leaveNameLine(slot, nullptr);
    Value z = nameReference(w);
    if (!z) return nullptr;
    if (!(z->type & slot.steps[0].accepts) || !(next[-2]->type & slot.steps[1].accepts))
        return leaveNameLine(slot, z);
    return z;
}

[[gnu::noinline]] Value reduceLongWords(const Value* words, int32_t count);

// A queue parsed with a local table in use whose slot holds no plan for replay: the plan of a line
// of one name, or none.
[[gnu::noinline]] Value reduceWithoutPlan(PlanSlot& slot, const Value* words, int32_t count) {
    if (slot.words == words && slot.count == count + kNameLine) return replayNameLine(slot, words, count);
    if (count <= kEntriesOnStack) return reduceUnplanned(slot, words, count);
    return reduceLongWords(words, count);
}

// The stack of a sentence of usual length lives on the C++ stack; a longer one (a queue is one
// block, so it is bounded) in scratch space, where a refusal is "ws full".
[[gnu::noinline]] Value reduceOnce(const Value* words, int32_t count) {
    StackEntry stack[kEntriesOnStack];
    return reduceWords<false>(words, count, stack, nullptr);
}

[[gnu::noinline]] Value reduceLongWords(const Value* words, int32_t count) {
    ScratchArray<StackEntry> stack;
    if (!stack.allocate(size_t(count))) return nullptr;
    return reduceWords<false>(words, count, stack.data(), nullptr);
}

}  // namespace

int matchRule(const Value* entries) {
    StackEntry s[4] = {entryOf(entries[0]), entryOf(entries[1]), entryOf(entries[2]), entryOf(entries[3])};
    uint32_t rules = matchingRules(s);
    return rules ? __builtin_ctz(rules) : -1;
}

bool refuseRecursion() {
    signalError(E_LIMIT);
    return false;
}

// Every queue is a list (formWords makes each of them one, and so does the removal of a line's
// label), so its words are at the data offset of rank 1 without the rank being read.
Value parseSentence(Value queue) {
    return parseWords(reinterpret_cast<const Value*>(reinterpret_cast<const char*>(queue) + dataOffset(1)),
                      queue->count);
}

Value parseWords(const Value* words, int32_t count) {
    if (session.localTable) {
        // A line of an explicit definition, or a text that one executes, goes through its plan
        // slot (a queue longer than the stack on the C++ stack never gets a plan); a sentence at
        // the prompt runs once and never does.
        PlanSlot& slot = slotOf(words);
        if (slot.words == words && slot.count == count) return replay(slot, words, count);
        return reduceWithoutPlan(slot, words, count);
    } else if (count <= kEntriesOnStack) {
        return reduceOnce(words, count);
    }
    return reduceLongWords(words, count);
}

// $: applies the function the parser (or a name reference) is applying, one level deeper.
Value selfMonad(Value y, Value) {
    if (!session.selfFunction) return fail(E_SYNTAX);
    if (!enterRecursion()) return nullptr;
    Value z = applyMonad(y, session.selfFunction);
    leaveRecursion();
    return z;
}

Value selfDyad(Value x, Value y, Value) {
    if (!session.selfFunction) return fail(E_SYNTAX);
    if (!enterRecursion()) return nullptr;
    Value z = applyDyad(x, y, session.selfFunction);
    leaveRecursion();
    return z;
}

namespace {

// Executes a text as a sentence; an empty sentence gives the empty list, a function is an error.
// A text that executes itself nests as deep as other recursion, no deeper.
Value executeText(Value y) {
    RecursionLevel level;
    if (!level.entered() || !requireText(y)) return nullptr;
    Value queue = formWords(y);
    if (!queue) return nullptr;
    Value z = parseSentence(queue);
    session.noDisplay = false;
    if (!z) return nullptr;
    if (z->type == T_MARK) return constants.emptyList;
    return requireNoun(z);
}

}  // namespace

Value executeMonad(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, 1, executeMonad);
    TempScope scope;
    return scope.keep(executeText(y));
}

Value executeDyad(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, 1, 1, executeDyad);
    TempScope scope;
    Value z = executeText(y);
    if (z) return scope.keep(z);
    clearError();
    return scope.keep(executeText(x));
}
