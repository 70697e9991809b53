// Family 1 of m!:n: files read and written as literal lists, whole or at a position, their size,
// their erasure, and reading one line of input. Every file is opened and closed within the call.
#include "host/files.h"
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include "arrays/constructors.h"
#include "format/display.h"
#include "functions/rank.h"
#include "host/foreign_services.h"
#include "host/scripts.h"
#include "session/console.h"
#include "core/errors.h"
#include "core/state.h"

bool fileNameFromText(Value text, ScratchArray<char>& name) {
    if (text->count == 0) {
        signalError(E_LENGTH);
        return false;
    }
    if (!requireText(text)) return false;
    name.clear();
    return appendHostText(name, charsOf(text), size_t(text->count));
}

bool fileNameOf(Value y, ScratchArray<char>& name) {
    if (y->type != T_BOX) {
        signalError(E_DOMAIN);
        return false;
    }
    return fileNameFromText(boxesOf(y)[0], name);
}

FILE* openFile(const ScratchArray<char>& name, const char* mode) {
    // The file may be the open log (a nested script's log, a file written or read by a logged
    // script): what the log holds so far goes to the host first, so that the two streams
    // never overtake each other.
    flushOutput();
    // A NUL would silently name a different file to the host.
    FILE* f = !name.empty() && !std::memchr(name.data(), 0, name.size()) ? std::fopen(name.data(), mode) : nullptr;
    // A folder opens for reading on some hosts but has no content to read or size to report.
    struct stat info {};
    if (f && fstat(fileno(f), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(f);
        f = nullptr;
    }
    if (!f) signalError(E_INTERFACE);
    return f;
}

bool closeFile(FILE* f) {
    if (std::fclose(f) == 0) return true;
    signalError(E_INTERFACE);
    return false;
}

bool fileLength(FILE* f, int64_t& size) {
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long end = std::ftell(f);
        if (end >= 0) {
            size = end;
            return true;
        }
    }
    signalError(E_INTERFACE);
    return false;
}

Value readFileBlock(FILE* f, int64_t position, int64_t n) {
    if (n > INT32_MAX) return fail(E_LIMIT);
    Value z = allocList(T_CHAR, int32_t(n));
    if (!z) return nullptr;
    if (n == 0) return z;
    if (std::fseek(f, long(position), SEEK_SET) != 0) return fail(E_INTERFACE);
    if (std::fread(charsOf(z), 1, size_t(n), f) != size_t(n)) return fail(E_INTERFACE);
    return z;
}

bool writeFileBlock(FILE* f, int64_t position, int32_t n, const char* bytes) {
    bool ok = std::fseek(f, long(position), SEEK_SET) == 0 && std::fwrite(bytes, 1, size_t(n), f) == size_t(n);
    if (!ok) signalError(E_INTERFACE);
    return ok;
}

namespace {

Value readWholeFile(const ScratchArray<char>& name) {
    FILE* f = openFile(name, "rb");
    if (!f) return nullptr;
    FileCloser closer(f);
    int64_t size = 0;
    if (!fileLength(f, size)) return nullptr;
    return readFileBlock(f, 0, size);
}

// A number standing in place of a file name must be this one; "domain error" otherwise.
bool isTheNumber(Value y, int32_t expected) {
    int32_t n = 0;
    if (!isNumeric(y)) signalError(E_DOMAIN);
    else if (scalarIntArg(y, n) && n != expected) signalError(E_DOMAIN);
    return !errorPending();
}

// 1!:1 with the number 1: the next line of input, read and echoed as a script line is.
Value readInputLine(Value y) {
    if (!isTheNumber(y, 1)) return nullptr;
    ScratchArray<char> line;
    if (!readScriptLine(line) && errorPending()) return nullptr;
    if (line.empty()) return charList(0, "");  // the end of the input reads as an empty line
    if (line.size() > size_t(INT32_MAX)) return fail(E_LIMIT);
    return charList(int32_t(line.size()), line.data());
}

// 1!:2 and 1!:3 with the number 2 in place of a file name: x is displayed and returned.
Value displayInstead(Value x, Value y) {
    if (!isTheNumber(y, 2) || !displayValue(x)) return nullptr;
    return copyArray(x);
}

Value writeWholeFile(Value x, Value y, const char* mode) {
    if (y->type != T_BOX) return displayInstead(x, y);
    if (x->type != T_CHAR) return fail(E_DOMAIN);
    ScratchArray<char> name;
    if (!fileNameOf(y, name)) return nullptr;
    FILE* f = openFile(name, mode);
    if (!f) return nullptr;
    FileCloser closer(f);
    if (x->count && std::fwrite(charsOf(x), 1, size_t(x->count), f) != size_t(x->count)) return fail(E_INTERFACE);
    if (!closer.close()) return nullptr;
    return constants.emptyList;
}

// The (name; position [, length]) argument of indexed access, checked against the file's size.
struct IndexedAccess {
    ScratchArray<char> name;
    int64_t position = 0;
    int64_t length = -1;  // -1: to the end of the file
};

bool parseIndexedArgument(Value y, bool reading, IndexedAccess& a) {
    if (y->type != T_BOX) {
        signalError(E_DOMAIN);
        return false;
    }
    if (y->count != 2) {
        signalError(E_LENGTH);
        return false;
    }
    if (!fileNameFromText(boxesOf(y)[0], a.name)) return false;
    Value index = asIntegers(boxesOf(y)[1]);
    if (!index) return false;
    if (index->rank > 1) {
        signalError(E_RANK);
        return false;
    }
    int32_t allowed = reading ? 2 : 1;
    if (index->count < 1 || index->count > allowed || (index->count == 2 && intsOf(index)[1] < 0)) {
        signalError(E_LENGTH);
        return false;
    }
    a.position = intsOf(index)[0];
    if (index->count == 2) a.length = intsOf(index)[1];
    return true;
}

// Makes the position non-negative and checks that [position, position + length) lies in the file.
bool placeInFile(IndexedAccess& a, int64_t size) {
    bool ok = a.position >= -size && a.position < size;
    if (ok && a.position < 0) a.position += size;
    if (ok && a.length < 0) a.length = size - a.position;
    ok = ok && a.position + a.length <= size;
    if (!ok) signalError(E_INDEX);
    return ok;
}

// Opens the file in the mode and finds its length, then returns use(file, length, closer), the
// file being closed after (unless use closed it). Null when the file cannot be opened or measured.
template <class Use>
[[nodiscard]] Value withMeasuredFile(const ScratchArray<char>& name, const char* mode, Use use) {
    FILE* f = openFile(name, mode);
    if (!f) return nullptr;
    FileCloser closer(f);
    int64_t size = 0;
    if (!fileLength(f, size)) return nullptr;
    return use(f, size, closer);
}

}  // namespace

Value fileNonce(Value, Value) { return fail(E_NONCE); }

Value fileRead(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, monadicRankOf(self), fileRead);
    TempScope scope;
    if (y->type != T_BOX) return scope.keep(readInputLine(y));
    ScratchArray<char> name;
    if (!fileNameOf(y, name)) return nullptr;
    return scope.keep(readWholeFile(name));
}

Value fileWrite(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, leftRankOf(self), rightRankOf(self), fileWrite);
    TempScope scope;
    return scope.keep(writeWholeFile(x, y, "wb"));
}

Value fileAppend(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, leftRankOf(self), rightRankOf(self), fileAppend);
    TempScope scope;
    return scope.keep(writeWholeFile(x, y, "ab"));
}

Value fileSize(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, monadicRankOf(self), fileSize);
    TempScope scope;
    ScratchArray<char> name;
    if (!fileNameOf(y, name)) return nullptr;
    return withMeasuredFile(name, "rb", [&](FILE*, int64_t size, FileCloser&) {
        // A size beyond 32 bits is still reported, as a floating number.
        return scope.keep(size <= INT32_MAX ? scalarInt(int32_t(size)) : scalarFloat(double(size)));
    });
}

Value fileReadIndexed(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, monadicRankOf(self), fileReadIndexed);
    TempScope scope;
    IndexedAccess a;
    if (!parseIndexedArgument(y, true, a)) return nullptr;
    return withMeasuredFile(a.name, "rb", [&](FILE* f, int64_t size, FileCloser&) -> Value {
        if (!placeInFile(a, size)) return nullptr;
        return scope.keep(readFileBlock(f, a.position, a.length));
    });
}

Value fileWriteIndexed(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, leftRankOf(self), rightRankOf(self), fileWriteIndexed);
    TempScope scope;
    if (x->type != T_CHAR) return fail(E_DOMAIN);
    IndexedAccess a;
    if (!parseIndexedArgument(y, false, a)) return nullptr;
    a.length = x->count;
    return withMeasuredFile(a.name, "r+b", [&](FILE* f, int64_t size, FileCloser& closer) -> Value {
        if (!placeInFile(a, size)) return nullptr;
        if (!writeFileBlock(f, a.position, x->count, charsOf(x)) || !closer.close()) return nullptr;
        return constants.emptyList;
    });
}

Value fileErase(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, monadicRankOf(self), fileErase);
    TempScope scope;
    ScratchArray<char> name;
    if (!fileNameOf(y, name)) return nullptr;
    FILE* f = openFile(name, "rb");
    if (!f) return nullptr;
    std::fclose(f);
    // unlink never removes a directory, which the host's remove would.
    return scope.keep(scalarBool(::unlink(name.data()) == 0));
}
