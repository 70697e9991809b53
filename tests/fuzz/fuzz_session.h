// The one session every fuzz harness runs its inputs in: built once, with the host services off
// and the screen silent, each input bounded in time, and after each input the names, settings
// and temporaries put back, with the workspace checked to be exactly as it was before.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "arrays/array.h"

namespace fuzz {

// Builds the workspace on the first call. hostServices says whether files, commands and the
// like stay available (only the workspace-file harness, whose sentences are fixed, wants them).
void startSession(bool hostServices = false);

// Executes one line and displays its result (to nowhere), as the session loop would.
// A line that runs longer than a fixed budget of processor time is stopped with "break".
Value runLine(const char* bytes, size_t n);
inline Value runLine(const std::string& line) { return runLine(line.data(), line.size()); }

// Displays a value as the session loop does, with the screen off; an error of the display is
// cleared, as the session loop clears it after its message.
void show(Value v);

// Erases every name, restores the session settings and releases the temporaries.
void resetSession();
// After resetSession: null when the workspace holds exactly the blocks and bytes it held after
// start-up and no definition or script is still active; otherwise what differs.
const char* differenceFromBaseline();

// resetSession, then abort unless the workspace is back at its baseline.
void endInput();

// Reports a broken property of the harness's own checks and aborts, so libFuzzer keeps the input.
[[noreturn]] void fault(const char* what);

}  // namespace fuzz
