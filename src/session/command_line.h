// The program's arguments: options read from one table, then at most one script file.
// Options are spelled --name (or their one-letter form -x) and, when they take a value,
// --name=VALUE; "--" ends the options, so a file whose name starts with "-" can still be run.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include "arrays/array.h"

enum class ProgramMode { Session, Script, Help, Version, UsageError };

// Exit statuses of the program besides 0.
constexpr int kExitScriptFailed = 1;  // a line of the script file failed
constexpr int kExitUsage = 2;         // a bad option, or a script file that cannot be read

struct CommandLine {
    ProgramMode mode = ProgramMode::Session;
    std::string scriptPath;  // the FILE of `quarn FILE`
    std::string problem;     // what was wrong, when mode is UsageError
    int32_t maxValueBytes = MAX_BLOCK_BYTES;  // --max-value-bytes=N, the session's largest value
};

[[nodiscard]] CommandLine parseCommandLine(int argc, const char* const* argv);
// The usage text, one line for every row of the option table.
void writeHelp(FILE* out);
void writeVersion(FILE* out);
// "quarn: <problem>" and a pointer to --help, for a UsageError.
void writeUsageProblem(FILE* out, const std::string& problem);
