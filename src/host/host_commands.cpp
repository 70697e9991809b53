// Family 0 of m!:n, host commands: 0!:1 runs a command line through the host's command
// interpreter; 0!:0 also captures its standard output through a private temporary file.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include "arrays/constructors.h"
#include "functions/rank.h"
#include "host/foreign_services.h"
#include "session/console.h"
#include "core/errors.h"
#include "core/state.h"

namespace {

// The command text of y: literal, without NUL (which would cut the command short).
bool commandOf(Value y, std::string& command) {
    if (!requireText(y)) return false;
    command.assign(charsOf(y), size_t(y->count));
    if (command.find('\0') == std::string::npos) return true;
    signalError(E_DOMAIN);
    return false;
}

// Runs the command line; false after "interface error" unless it exited with status 0.
bool runCommand(const std::string& command) {
    flushOutput();  // the command's own output must follow ours
    int status = std::system(command.c_str());
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    signalError(E_INTERFACE);
    return false;
}

// A path quoted for the command interpreter.
std::string shellQuoted(const std::string& path) {
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A new, empty, private temporary file; its descriptor, or -1 after "interface error".
int makeTemporaryFile(std::string& path) {
    const char* dir = std::getenv("TMPDIR");
    path = std::string(dir && *dir ? dir : "/tmp") + "/quarnXXXXXX";
    int fd = ::mkstemp(path.data());
    if (fd < 0) signalError(E_INTERFACE);
    return fd;
}

// The whole content of the file open on fd, as a literal list.
Value readDescriptor(int fd) {
    off_t size = ::lseek(fd, 0, SEEK_END);
    if (size < 0) return fail(E_INTERFACE);
    if (size > INT32_MAX) return fail(E_LIMIT);
    Value z = allocList(T_CHAR, int32_t(size));
    if (!z) return nullptr;
    for (off_t done = 0; done < size;) {
        ssize_t got = ::pread(fd, charsOf(z) + done, size_t(size - done), done);
        if (got <= 0) return fail(E_INTERFACE);
        done += got;
    }
    return z;
}

Value captureCommandOutput(const std::string& command) {
    std::string path;
    int fd = makeTemporaryFile(path);
    if (fd < 0) return nullptr;
    Value z = runCommand(command + "   > " + shellQuoted(path)) ? readDescriptor(fd) : nullptr;
    ::close(fd);
    ::unlink(path.c_str());
    return z;
}

}  // namespace

Value hostCommandOutput(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, monadicRankOf(self), hostCommandOutput);
    TempScope scope;
    std::string command;
    if (!commandOf(y, command)) return nullptr;
    return scope.keep(captureCommandOutput(command));
}

Value hostCommand(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, monadicRankOf(self), hostCommand);
    std::string command;
    if (!commandOf(y, command) || !runCommand(command)) return nullptr;
    return constants.emptyList;
}
