// Family 0 of m!:n, host commands: 0!:1 runs a command line through the host's command
// interpreter; 0!:0 also captures its standard output through a private temporary file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include "arrays/constructors.h"
#include "arrays/scratch.h"
#include "functions/rank.h"
#include "host/foreign_services.h"
#include "session/console.h"
#include "core/errors.h"
#include "core/state.h"

namespace {

// The command text of y, as text for the host (see appendHostText): literal, without NUL (which
// would cut the command short); false after the error.
bool commandOf(Value y, ScratchArray<char>& command) {
    if (!requireText(y)) return false;
    if (y->count && std::memchr(charsOf(y), 0, size_t(y->count))) return signalError(E_DOMAIN), false;
    command.clear();
    return appendHostText(command, charsOf(y), size_t(y->count));
}

// Runs the command line; false after "interface error" unless it exited with status 0.
bool runCommand(const ScratchArray<char>& command) {
    flushOutput();  // the command's own output must follow ours
    int status = std::system(command.data());
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    signalError(E_INTERFACE);
    return false;
}

// A path quoted for the command interpreter, added to the command; false after "ws full".
bool appendShellQuoted(ScratchArray<char>& command, const ScratchArray<char>& path) {
    if (!appendHostText(command, "'")) return false;
    for (char c : path)
        if (!(c == '\'' ? appendHostText(command, "'\\''") : appendHostText(command, &c, 1))) return false;
    return appendHostText(command, "'");
}

// A new, empty, private temporary file; its descriptor, or -1 after "interface error" (or
// "ws full" for its name).
int makeTemporaryFile(ScratchArray<char>& path) {
    const char* dir = std::getenv("TMPDIR");
    if (!appendHostText(path, dir && *dir ? dir : "/tmp") || !appendHostText(path, "/quarnXXXXXX")) return -1;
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

Value captureCommandOutput(ScratchArray<char>& command) {
    ScratchArray<char> path;
    int fd = makeTemporaryFile(path);
    if (fd < 0) return nullptr;
    bool redirected = appendHostText(command, "   > ") && appendShellQuoted(command, path);
    Value z = redirected && runCommand(command) ? readDescriptor(fd) : nullptr;
    ::close(fd);
    ::unlink(path.data());
    return z;
}

}  // namespace

Value hostCommandOutput(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, monadicRankOf(self), hostCommandOutput);
    TempScope scope;
    ScratchArray<char> command;
    if (!commandOf(y, command)) return nullptr;
    return scope.keep(captureCommandOutput(command));
}

Value hostCommand(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, monadicRankOf(self), hostCommand);
    ScratchArray<char> command;
    if (!commandOf(y, command) || !runCommand(command)) return nullptr;
    return constants.emptyList;
}
