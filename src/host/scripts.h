// The script line loop and the reading of script lines, shared with 1!:1.
#pragma once
#include <string>

// Reads the next line of the script input without its newline and echoes it: a line read from a
// file goes, without its leading blanks, to the screen (when on) and the log; a line read from
// the console goes to the log only. False at the end of input with nothing read.
[[nodiscard]] bool readScriptLine(std::string& line);
