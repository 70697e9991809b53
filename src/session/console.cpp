#include "session/console.h"
#include <cstdio>
#include <cstring>
#include "core/errors.h"
#include "core/state.h"

namespace {

OutputSink outputSink = nullptr;
void* outputSinkContext = nullptr;

// Writes all n bytes, stopping if the stream makes no progress (a closed output).
void writeAll(FILE* stream, const char* bytes, size_t n) {
    while (n > 0 && !errorPending()) {
        size_t written = std::fwrite(bytes, 1, n, stream);
        if (written == 0) return;
        bytes += written;
        n -= written;
    }
}

// Everything meant for standard output passes here, so a library client can take it instead.
// Rows of a result are written in full or stopped by a pending error; texts go out as they are.
void writeScreen(const char* bytes, size_t n, bool isRow = false) {
    if (outputSink) outputSink(outputSinkContext, bytes, n);
    else if (isRow) writeAll(stdout, bytes, n);
    else std::fwrite(bytes, 1, n, stdout);
}

}  // namespace

void setOutputSink(OutputSink sink, void* context) {
    outputSink = sink;
    outputSinkContext = context;
}

void writeTextUnmarked(const char* text) {
    size_t n = std::strlen(text);
    if (session.screenOutput) writeScreen(text, n);
    if (session.logFile) std::fwrite(text, 1, n, session.logFile);
}

void writeText(const char* text) {
    if (session.logFile) std::fputc(0, session.logFile);
    writeTextUnmarked(text);
}

void writeChar(char ch) {
    if (session.screenOutput) writeScreen(&ch, 1);
    if (session.logFile) std::fputc(ch, session.logFile);
}

void writeBytes(int32_t n, const char* bytes) {
    if (session.screenOutput) writeScreen(bytes, size_t(n), true);
    if (session.logFile) {
        std::fputc(0, session.logFile);
        writeAll(session.logFile, bytes, size_t(n));
    }
    writeChar('\n');
}

void writeDirect(const char* text) { writeScreen(text, std::strlen(text)); }

void flushOutput() {
    std::fflush(stdout);
    if (session.logFile) std::fflush(session.logFile);
}
