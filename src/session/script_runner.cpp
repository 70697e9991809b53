// `quarn FILE`. Each line is executed exactly as the session loop executes a typed line, so the
// profile.qs request stays pending until the file's first 0!:2 or 0!:3, as in a session, and
// scripts run from the file drop their own errors silently. The interrupt key keeps the break
// handler of start-up: it stops the running line with "break", which fails the file like any error.
#include "session/script_runner.h"
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "format/display.h"
#include "session/command_line.h"
#include "session/console.h"
#include "session/line_reader.h"
#include "core/errors.h"
#include "session/session.h"
#include "session/terminal.h"
#include "core/state.h"

namespace {

constexpr char kCtrlD = 4;


void writeProblem(const std::string& path, const char* problem) {
    std::fprintf(stderr, "quarn: %s: %s\n", path.c_str(), problem);
}

// Opens a script file for reading; null (with the reason written) for a missing, unreadable or
// directory path. Pipes and devices are fine: `quarn <(generate)` works.
FILE* openScript(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        writeProblem(path, std::strerror(errno));
        return nullptr;
    }
    struct stat status {};
    if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        writeProblem(path, std::strerror(EISDIR));
        return nullptr;
    }
    return file;
}

// Shows a line's result as the session does; false when the line, or the display of its
// result, left an error pending.
bool showOutcome(Value result) {
    if (errorPending()) return false;
    return session.noDisplay || displayValue(result) || !errorPending();
}

// The failing line's number and message, then the line itself when it was read.
void reportFailure(const std::string& path, long lineNumber, const char* message, const LineReader* line) {
    flushOutput();  // results before the message, when both go to one place
    std::fprintf(stderr, "%s:%ld: %s\n", path.c_str(), lineNumber, message ? message : "error");
    if (!line) return;
    std::fwrite(line->text(), 1, line->length(), stderr);
    std::fputc('\n', stderr);
}

int runLines(const std::string& path, FILE* file) {
    LineReader line(file);
    for (long lineNumber = 1;; ++lineNumber) {
        LineRead read = line.next();
        if (read == LineRead::END) break;
        if (read == LineRead::REFUSED) {
            // Not even read whole: the file fails here, as at a line that fails.
            reportFailure(path, lineNumber, errorMessage(E_WS_FULL), nullptr);
            return kExitScriptFailed;
        }
        if (line.length() > size_t(INT32_MAX)) {
            writeProblem(path, "a line too long to execute");
            return kExitUsage;
        }
        if (line.length() > 0 && line.text()[line.length() - 1] == kCtrlD) return 0;
        Value result = executeLine(line.text(), int32_t(line.length()));
        const bool shown = showOutcome(result);
        flushOutput();
        if (!shown) {
            reportFailure(path, lineNumber, errorMessage(session.errorCode), &line);
            return kExitScriptFailed;
        }
    }
    if (line.failed()) {
        writeProblem(path, std::strerror(errno ? errno : EIO));
        return kExitUsage;
    }
    return 0;
}

}  // namespace

int runScriptFile(const std::string& path) {
    FILE* file = openScript(path);
    if (!file) return kExitUsage;
    chooseFramesForOutput();
    int status = startWorkspace() ? runLines(path, file) : kExitScriptFailed;
    std::fclose(file);
    flushOutput();
    return status;
}
