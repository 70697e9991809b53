// Cutting a line into words and turning the words into the parser's queue.
#pragma once
#include "arrays/array.h"

// Element 0: signed word count (negative when the last word is a comment); then (start, length) pairs.
[[nodiscard]] Value wordBoundaries(Value text);
// The word queue: mark, the words, four marks. A trailing comment is dropped.
[[nodiscard]] Value formWords(Value text);
// A literal noun from a quoted word (quotes included; doubled quotes taken as one).
[[nodiscard]] Value parseString(int32_t length, const char* chars);
