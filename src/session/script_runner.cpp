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
#include "core/errors.h"
#include "session/session.h"
#include "session/terminal.h"
#include "core/state.h"

namespace {

constexpr char kCtrlD = 4;

// A line of the file, read whole whatever its length; getline reports a failed allocation
// instead of aborting, so no line can bring the program down.
class LineReader {
public:
    explicit LineReader(FILE* file) : file_(file) {}
    ~LineReader() { std::free(buffer_); }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // False at the end of the file or on a read error (see failed()).
    bool next() {
        errno = 0;
        length_ = getline(&buffer_, &capacity_, file_);
        if (length_ < 0) return false;
        if (length_ > 0 && buffer_[length_ - 1] == '\n') --length_;
        return true;
    }
    bool failed() const { return std::ferror(file_) != 0; }
    const char* text() const { return buffer_; }
    int32_t length() const { return int32_t(length_); }
    bool tooLong() const { return length_ > INT32_MAX; }

private:
    FILE* file_;
    char* buffer_ = nullptr;
    size_t capacity_ = 0;
    ssize_t length_ = 0;
};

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

void reportFailure(const std::string& path, long lineNumber, const LineReader& line) {
    flushOutput();  // results before the message, when both go to one place
    const char* message = errorMessage(session.errorCode);
    std::fprintf(stderr, "%s:%ld: %s\n", path.c_str(), lineNumber, message ? message : "error");
    std::fwrite(line.text(), 1, size_t(line.length()), stderr);
    std::fputc('\n', stderr);
}

int runLines(const std::string& path, FILE* file) {
    LineReader line(file);
    for (long lineNumber = 1; line.next(); ++lineNumber) {
        if (line.tooLong()) {
            writeProblem(path, "a line too long to execute");
            return kExitUsage;
        }
        if (line.length() > 0 && line.text()[line.length() - 1] == kCtrlD) return 0;
        Value result = executeLine(line.text(), line.length());
        const bool shown = showOutcome(result);
        flushOutput();
        if (!shown) {
            reportFailure(path, lineNumber, line);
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
