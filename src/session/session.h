// The session loop, start-up and the line executor.
#pragma once
#include "arrays/array.h"

// Builds the permanent constants, the global table, tolerances, the message list and the
// break handler. Returns false when the workspace could not be built.
bool initialiseWorkspace();
// The workspace and the temporaries depth below which nothing is released: what the session and
// `quarn FILE` both start from. False (with a message on standard error) when it cannot be built.
bool startWorkspace();
// Executes one line (NUL-terminated) as a sentence: the result, the mark value for an empty
// line, or null with the error pending.
[[nodiscard]] Value executeLine(const char* text);
// The same for a line of n bytes, which may hold NUL characters: the whole line is the sentence.
[[nodiscard]] Value executeLine(const char* bytes, int32_t n);
// Forms the words of n bytes and parses them, without touching the error code or the
// temporaries: the part of executeLine that scripts share, since they run inside a sentence.
[[nodiscard]] Value evaluateSentence(int32_t n, const char* bytes);
// The time of day in seconds, the clock of the start time.
double sessionClockSeconds();
// The interactive loop; returns the exit status.
int runSession();
