// Explicit definition: functions made by `:` from text, run line by line in a local table.
#pragma once
#include "arrays/array.h"

// Runs the valence that the call selects (dyadic when x and y are present and self is a verb;
// adverbs and conjunctions run their monadic text with their operands as x. and y.) and returns
// the value of the last line executed, or null.
[[nodiscard]] Value runExplicit(Value x, Value y, Value self);

// m : n when n is not 11 or 12: an explicit verb (text on either side, or u : v with two verbs),
// or, when n is the number 1 or 2, an explicit adverb or conjunction of the text m.
[[nodiscard]] Value defineExplicit(Value m, Value n);

// m : 11 and m : 12: the tacit verb or operator train equivalent to a one-sentence text, or the
// explicit definition it falls back to.
[[nodiscard]] Value translateVerb(Value m);
[[nodiscard]] Value translateConjunction(Value m);
