#include "session/console.h"
#include <cstdio>
#include <cstring>
#include "core/errors.h"
#include "core/state.h"

namespace {

// Writes all n bytes, stopping if the stream makes no progress (a closed output).
void writeAll(FILE* stream, const char* bytes, size_t n) {
    while (n > 0 && !errorPending()) {
        size_t written = std::fwrite(bytes, 1, n, stream);
        if (written == 0) return;
        bytes += written;
        n -= written;
    }
}

}  // namespace

void writeTextUnmarked(const char* text) {
    size_t n = std::strlen(text);
    if (session.screenOutput) std::fwrite(text, 1, n, stdout);
    if (session.logFile) std::fwrite(text, 1, n, session.logFile);
}

void writeText(const char* text) {
    if (session.logFile) std::fputc(0, session.logFile);
    writeTextUnmarked(text);
}

void writeChar(char ch) {
    if (session.screenOutput) std::fputc(ch, stdout);
    if (session.logFile) std::fputc(ch, session.logFile);
}

void writeBytes(int32_t n, const char* bytes) {
    if (session.screenOutput) writeAll(stdout, bytes, size_t(n));
    if (session.logFile) {
        std::fputc(0, session.logFile);
        writeAll(session.logFile, bytes, size_t(n));
    }
    writeChar('\n');
}

void writeDirect(const char* text) { std::fputs(text, stdout); }

void flushOutput() {
    std::fflush(stdout);
    if (session.logFile) std::fflush(session.logFile);
}
