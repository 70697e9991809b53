// The sentence parser: words move one at a time from the right end of the queue onto a stack
// (the same array, used in place); after each move the parse table is tried on the top four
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

Value targetTable(Value copula) {
    bool local = session.localTable && intsOf(copula)[0] == 1;
    return local ? session.localTable : session.globalTable;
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

Value isAction(Value* s, int32_t first, int32_t last) {
    Value target = s[first], value = s[last];
    Value table = targetTable(s[first + 1]);
    if (target->type == T_NAME) return assignName(target, value, table) ? value : nullptr;
    Value saved = indirectTable;
    indirectTable = table;
    Value done = dyadAtRank(target, value, nullptr, 0, 0, assignCell);
    indirectTable = saved;
    return done ? value : nullptr;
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

// The rules whose pattern at the position accepts the type. Every value's type is one of the
// single-bit type codes (allocArray makes no other), so its bit position indexes the sets; the top
// bit, which no type code uses, keeps the index in range whatever the word holds.
inline uint32_t acceptingRules(int position, uint32_t type) {
    return ruleSets.accepting[position][__builtin_ctz(type | 0x80000000u)];
}

inline int firstMatchingRule(const Value* entries) {
    uint32_t rules = acceptingRules(0, entries[0]->type) & acceptingRules(1, entries[1]->type) &
                     acceptingRules(2, entries[2]->type) & acceptingRules(3, entries[3]->type);
    return rules ? __builtin_ctz(rules) : -1;
}

// The parser keeps, beside each stack entry, the four sets of its type (position j in bits 16j
// to 16j + 15), so that matching reads one array instead of four value headers.
struct PositionSets {
    uint64_t ofBit[32];
};

constexpr PositionSets buildPositionSets() {
    PositionSets sets{};
    for (int bit = 0; bit < 32; ++bit)
        for (int position = 0; position < 4; ++position)
            sets.ofBit[bit] |= uint64_t(ruleSets.accepting[position][bit]) << (16 * position);
    return sets;
}

constexpr PositionSets positionSets = buildPositionSets();

inline uint64_t setsOf(Value v) { return positionSets.ofBit[__builtin_ctz(v->type | 0x80000000u)]; }

inline int firstMatchingRule(const uint64_t* sets) {
    uint64_t rules = sets[0] & (sets[1] >> 16) & (sets[2] >> 32) & (sets[3] >> 48) & 0xffff;
    return rules ? __builtin_ctz(uint32_t(rules)) : -1;
}

constexpr int32_t kSetsOnStack = 64;

}  // namespace

int matchRule(const Value* entries) { return firstMatchingRule(entries); }

bool enterRecursion() {
    if (session.recursionDepth + 1 > MAX_RECURSION_DEPTH) {
        signalError(E_LIMIT);
        return false;
    }
    ++session.recursionDepth;
    return true;
}

void leaveRecursion() { --session.recursionDepth; }

// The parser reduces a copy of the queue's words, since it overwrites them as it goes and the
// queue holds them: on the C++ stack for a sentence of usual length, else in scratch space (a
// queue is one block, so the copy is bounded), where a refusal is "ws full".
constexpr int32_t kWordsOnStack = 48;

Value parseSentence(Value queue) {
    int32_t count = queue->count;
    Value wordsOnStack[kWordsOnStack];
    ScratchArray<Value> wordsOnHeap;
    Value* words = wordsOnStack;
    if (count > kWordsOnStack) {
        if (!wordsOnHeap.allocate(size_t(count))) return nullptr;
        words = wordsOnHeap.data();
    }
    std::memcpy(words, boxesOf(queue), sizeof(Value) * size_t(count));
    return parseWords(words, count);
}

Value parseWords(Value* items, int32_t count) {
    session.noDisplay = false;
    // A queue holds at most one block of words, so the host buffer of a long one is bounded.
    uint64_t setsOnStack[kSetsOnStack];
    ScratchArray<uint64_t> setsOnHeap;
    uint64_t* sets = setsOnStack;
    if (count > kSetsOnStack) {
        if (!setsOnHeap.allocate(size_t(count))) return nullptr;
        sets = setsOnHeap.data();
    }
    int32_t p = count - 4, q = p;
    for (int32_t i = p; i < count; ++i) sets[i] = setsOf(items[i]);
    while (q >= 0) {
        int r = firstMatchingRule(sets + p);
        if (r >= 0) {
            const ParseRule& rule = parseTable[r];
            session.noDisplay = r == RULE_IS;
            Value result = rule.action(items + p, rule.first, rule.last);
            if (!result) return nullptr;
            int32_t top = p;
            reduceStack(sets, top, rule, setsOf(result));
            reduceStack(items, p, rule, result);
            continue;
        }
        if (q > 0) {
            Value w = items[q - 1];
            if (w->type == T_NAME && items[p]->type != T_COPULA) {
                w = nameReference(w);
                if (!w) return nullptr;
            }
            items[--p] = w;
            sets[p] = setsOf(w);
        }
        --q;
    }
    uint32_t resultMask = NOUN_MASK | FUNCTION_MASK | T_MARK;
    if ((items[p + 1]->type & resultMask) && items[p + 2]->type == T_MARK) return items[p + 1];
    return fail(E_SYNTAX);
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
