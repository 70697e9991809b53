// The actions that translate explicit text into tacit form: the parse table's two further
// entry points, for the verb translation (:11) and the conjunction translation (:12).
#pragma once
#include "words/parse_table.h"

#define TRANSLATE_ACTION(name) \
    TranslateStatus name(TranslationWalk& walk, const ParseRule& rule, TranslationEntry* s, TranslationEntry& result)

// Both translations
TRANSLATE_ACTION(translateFromValues);   // evaluates the values; a translated entry fails
TRANSLATE_ACTION(translateAssignment);   // assigns, and records the name's translation
TRANSLATE_ACTION(translateParenthesis);  // the inner entry unchanged
// Verb translation (:11)
TRANSLATE_ACTION(translateVerbMonad);
TRANSLATE_ACTION(translateVerbDyad);
// Conjunction translation (:12)
TRANSLATE_ACTION(translateConjAdverb);
TRANSLATE_ACTION(translateConjConjunction);
TRANSLATE_ACTION(translateConjHook);
TRANSLATE_ACTION(translateConjFork);

#undef TRANSLATE_ACTION
