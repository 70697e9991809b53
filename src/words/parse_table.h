// The parse table: thirteen rules tried in order against the top four stack entries.
#pragma once
#include "arrays/array.h"

// An action receives the stack (the entries from p on) and the offsets of the first and last
// entries it consumes, and returns the value that replaces them.
using ParseAction = Value (*)(Value* stack, int32_t first, int32_t last);

// The translation of explicit text into tacit form walks the same table over a stack of
// (value, translation) pairs; its actions report success, a failed translation, or an error.
struct TranslationEntry {
    Value value;
    Value translation;  // null when the entry does not depend on the arguments
};
enum class TranslateStatus { Done, Untranslatable, Error };
struct ParseRule;
struct TranslationWalk;  // the state of one translation (functions/explicit_translate.h)
// A translation action receives the walk, its rule (for the positions and the parser's own action,
// which evaluates the entries' values) and the stack from p on; on Done it fills `result`, the
// entry that replaces the consumed ones.
using TranslateAction = TranslateStatus (*)(TranslationWalk& walk, const ParseRule& rule,
                                            TranslationEntry* stack, TranslationEntry& result);

struct ParseRule {
    uint32_t masks[4];
    ParseAction action;
    // Alternative actions used when explicit text is translated into a tacit verb (:11) or
    // conjunction (:12) by walking the same table over a stack of its own.
    TranslateAction verbTranslation;
    TranslateAction conjunctionTranslation;
    int32_t first;
    int32_t last;
};

constexpr int PARSE_RULE_COUNT = 13;
extern const ParseRule parseTable[PARSE_RULE_COUNT];
// The rule whose patterns the four entries match, or -1.
int matchRule(const Value* entries);
// The rule index of assignment, whose action sets the no-display flag.
constexpr int RULE_IS = 11;

// Puts the entry made by the rule in place of the entries it consumed (first to last from p)
// and moves the entries before them up behind it; p then indexes the top of the shorter stack.
template <class Entry>
void reduceStack(Entry* stack, int32_t& p, const ParseRule& rule, const Entry& made) {
    stack[p + rule.last] = made;
    for (int32_t i = rule.first - 1; i >= 0; --i) stack[p + rule.last - rule.first + i] = stack[p + i];
    p += rule.last - rule.first;
}

namespace parse_masks {
constexpr uint32_t EDGE = 0x3400, EDGE_AVN = 0x34ff, VERB = 0x40, NOUN = 0x3f, ADV = 0x80, CONJ = 0x100,
                   VN = 0x7f, OP = 0x180, CAVN = 0x1ff, NAME_NOUN = 0x23f, COPULA = 0x1000, LPAR = 0x400,
                   RPAR = 0x800, ANY = 0xffffffff;
}
