// `quarn FILE`: the lines of a file run as the session runs typed lines, for use from a shell.
#pragma once
#include <string>

// Runs the file's lines with their results shown and no banner or prompts. Returns 0 at the end
// of the file (or at a line ending in Ctrl-D); at the first failing line writes "FILE:LINE: message"
// and the line to standard error and returns kExitScriptFailed; a file that cannot be opened or
// read is a message on standard error and kExitUsage. A line running 0!:55 ends the program at
// once with status 0, as in the session.
[[nodiscard]] int runScriptFile(const std::string& path);
