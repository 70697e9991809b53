// The script line loop and the reading of script lines, shared with 1!:1.
#pragma once
#include "arrays/scratch.h"

// Reads the next line of the script input without its newline and echoes it: a line read from a
// file goes, without its leading blanks, to the screen (when on) and the log; a line read from
// the console goes to the log only. False at the end of input with nothing read, and false after
// "ws full" for a line too long to hold (the rest of which is then passed over).
[[nodiscard]] bool readScriptLine(ScratchArray<char>& line);
