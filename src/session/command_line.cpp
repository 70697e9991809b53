// The option table and the parser over it. A new option is one more row: its spellings, the
// name of its value (null for a flag), its line of help, and a handler that checks the value
// and records it in the CommandLine (returning what was wrong, or null).
#include "session/command_line.h"
#include <cstdlib>
#include <cstring>
#include "session/version.h"

namespace {

using OptionHandler = const char* (*)(const char* value, CommandLine& options);

// valueName settles what apply receives: applyOption passes null to a row whose valueName is null
// and a non-null, possibly empty, string to the others, so handlers need not test for null.
struct OptionRow {
    const char* longName;   // "--help"
    char shortName;         // 'h', or 0 for none
    const char* valueName;  // "N" for --name=N; null for an option without a value
    const char* help;
    OptionHandler apply;
};

const char* selectHelp(const char*, CommandLine& options) {
    options.mode = ProgramMode::Help;
    return nullptr;
}

// Help wins in either order: after --help this leaves the mode alone, and in "--version --help"
// selectHelp overwrites Version.
const char* selectVersion(const char*, CommandLine& options) {
    if (options.mode != ProgramMode::Help) options.mode = ProgramMode::Version;
    return nullptr;
}

// Decimal digits only, from the specified 65520 up to the 32-bit ceiling of logical sizes.
const char* setMaxValueBytes(const char* value, CommandLine& options) {
    const char* problem = "needs an integer from 65520 to 2147483647";
    size_t length = std::strlen(value);
    // strtoll alone would accept leading blanks and a sign, so only digits pass. Ten characters,
    // the length of 2147483647, keep the number at or below 9999999999, which long long holds, so
    // the range test sees the true value. Leading zeros count towards the ten.
    if (length == 0 || length > 10 || std::strspn(value, "0123456789") != length) return problem;
    long long n = std::strtoll(value, nullptr, 10);
    if (n < MAX_BLOCK_BYTES || n > MAX_VALUE_BYTES_CEILING) return problem;
    options.maxValueBytes = int32_t(n);
    return nullptr;
}

// clang-format off
const OptionRow kOptions[] = {
    {"--help",    'h', nullptr, "show this help and exit",        selectHelp},
    {"--version", 'V', nullptr, "show the version line and exit", selectVersion},
    {"--max-value-bytes", 0, "N", "largest value in bytes, 65520 (default) to 2147483647", setMaxValueBytes},
};
// clang-format on

const OptionRow* findOption(const std::string& spelling) {
    for (const OptionRow& row : kOptions) {
        if (spelling == row.longName) return &row;
        // The size test keeps one-letter options from being joined: "-h" matches, "-hV" matches no
        // row.
        if (row.shortName && spelling.size() == 2 && spelling[0] == '-' && spelling[1] == row.shortName) return &row;
    }
    return nullptr;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// One option argument; false (with the problem recorded) when it is unknown or misused.
bool applyOption(const std::string& argument, CommandLine& options) {
    // Splits at the first '=': "--max-value-bytes=70000" gives equals 17, a spelling of 17
    // characters and the value from index 18. Without '=', equals is npos and substr takes the
    // whole argument.
    const size_t equals = argument.find('=');
    const std::string spelling = argument.substr(0, equals);
    const OptionRow* row = findOption(spelling);
    if (!row) {
        options.problem = "unknown option " + quoted(spelling);
        return false;
    }
    const bool hasValue = equals != std::string::npos;
    if (row->valueName && !hasValue) {
        options.problem = "option " + quoted(row->longName) + " needs a value: " + row->longName + "=" + row->valueName;
        return false;
    }
    if (!row->valueName && hasValue) {
        options.problem = "option " + quoted(row->longName) + " takes no value";
        return false;
    }
    // The value points into argument, so a handler must convert or copy it before returning.
    // "--max-value-bytes=" counts as having a value and arrives as an empty string, which
    // setMaxValueBytes rejects.
    const char* problem = row->apply(hasValue ? argument.c_str() + equals + 1 : nullptr, options);
    if (problem) {
        options.problem = "option " + quoted(row->longName) + ": " + problem;
        return false;
    }
    return true;
}

}  // namespace

// Stops at the first problem, so that is the one reported; it overrides the mode even when --help
// came earlier.
CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Only the first "--" is a marker; a later one is taken as a file name, as is a lone "-",
        // which the size test below lets through.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            if (!applyOption(argument, options)) break;
        } else if (argument.empty()) {
            // An empty scriptPath means that no file was given yet, so an empty argument is
            // refused rather than stored.
            options.problem = "an empty script file name";
            break;
        } else if (!options.scriptPath.empty()) {
            options.problem = "more than one script file: " + quoted(options.scriptPath) + " and " + quoted(argument);
            break;
        } else {
            options.scriptPath = argument;
        }
    }
    // Help and Version stay as they are even when a file is named; only a plain Session turns into
    // Script.
    if (!options.problem.empty()) options.mode = ProgramMode::UsageError;
    else if (options.mode == ProgramMode::Session && !options.scriptPath.empty()) options.mode = ProgramMode::Script;
    return options;
}

void writeHelp(FILE* out) {
    std::fputs("Usage: quarn [OPTION]... [FILE]\n"
               "The Quarn 4.1 interpreter. Without FILE it runs an interactive session on standard input.\n"
               "With FILE it runs the file's lines as sentences, showing their results on standard output\n"
               "without banner or prompts, and stops at the first failing line with FILE:LINE: message\n"
               "and the line on standard error.\n"
               "\nOptions:\n",
               out);
    for (const OptionRow& row : kOptions) {
        std::string spelling = row.shortName ? std::string("-") + row.shortName + ", " : "    ";
        spelling += row.longName;
        if (row.valueName) spelling += std::string("=") + row.valueName;
        // The widest spelling, --max-value-bytes=N after four blanks, takes 23 of the 26 columns;
        // one over 26 would push its help text out of line.
        std::fprintf(out, "  %-26s %s\n", spelling.c_str(), row.help);
    }
    // These numbers repeat kExitScriptFailed and kExitUsage by hand and have to change with them.
    std::fputs("\nExit status: 0 when the session or the script ends normally (also through 0!:55),\n"
               "1 when a line of FILE fails, 2 for a bad option or a FILE that cannot be read.\n",
               out);
}

void writeVersion(FILE* out) { std::fputs(kBanner, out); }

void writeUsageProblem(FILE* out, const std::string& problem) {
    std::fprintf(out, "quarn: %s\nTry 'quarn --help' for more information.\n", problem.c_str());
}
