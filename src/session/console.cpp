#include "session/console.h"
#include <cstdio>
#include <cstring>
#include "session/errors.h"
#include "session/state.h"

namespace {

bool unicodeFrames = false;

// The Unicode line characters, in the order of the box-drawing table.
const char* const kLineCharacters[BOX_CHAR_COUNT] = {"┌", "┬", "┐", "├", "┼", "┤", "└", "┴", "┘", "│", "─"};
constexpr size_t kLineCharacterBytes = 3;

// Writes all n bytes, stopping if the stream makes no progress (a closed output).
void writeAll(FILE* stream, const char* bytes, size_t n) {
    while (n > 0 && !errorPending()) {
        size_t written = std::fwrite(bytes, 1, n, stream);
        if (written == 0) return;
        bytes += written;
        n -= written;
    }
}

// n copies of the unit (of unitBytes bytes) to the stream, a buffer at a time.
void writeRepeated(FILE* stream, const char* unit, size_t unitBytes, int64_t n) {
    constexpr size_t kBufferBytes = 4096;
    char buffer[kBufferBytes];
    size_t perBuffer = kBufferBytes / unitBytes;
    for (size_t i = 0; i < perBuffer; ++i) std::memcpy(buffer + i * unitBytes, unit, unitBytes);
    while (n > 0 && !errorPending()) {
        size_t units = n < int64_t(perBuffer) ? size_t(n) : perBuffer;
        writeAll(stream, buffer, units * unitBytes);
        n -= int64_t(units);
    }
}

// n copies of one byte to the screen (if on) and the log (if open).
void writeRepeatedByte(char ch, int64_t n) {
    if (session.screenOutput) writeRepeated(stdout, &ch, 1, n);
    if (session.logFile) writeRepeated(session.logFile, &ch, 1, n);
}

bool drawsLineCharacters() {
    return unicodeFrames && std::memcmp(session.boxChars, DEFAULT_BOX_CHARS, BOX_CHAR_COUNT) == 0;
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

void beginRow() {
    if (session.logFile) std::fputc(0, session.logFile);
}

void writeRowBytes(const char* bytes, int64_t n) {
    if (session.screenOutput) writeAll(stdout, bytes, size_t(n));
    if (session.logFile) writeAll(session.logFile, bytes, size_t(n));
}

void writeRowBlanks(int64_t n) { writeRepeatedByte(' ', n); }

void writeRowFrame(int32_t index, int64_t n) {
    char ch = char(session.boxChars[index]);
    if (!drawsLineCharacters()) return writeRepeatedByte(ch, n);
    if (session.screenOutput) writeRepeated(stdout, kLineCharacters[index], kLineCharacterBytes, n);
    if (session.logFile) writeRepeated(session.logFile, &ch, 1, n);
}

void endRow() { writeChar('\n'); }

void writeBytes(int32_t n, const char* bytes) {
    beginRow();
    writeRowBytes(bytes, n);
    endRow();
}

void writeEmptyRows(int64_t n) {
    static const char kEmptyRow[2] = {0, '\n'};
    if (session.screenOutput) writeRepeated(stdout, kEmptyRow + 1, 1, n);
    if (session.logFile) writeRepeated(session.logFile, kEmptyRow, 2, n);
}

void writeNewlines(int64_t n) { writeRepeatedByte('\n', n); }

void writeDirect(const char* text) { std::fputs(text, stdout); }

void flushOutput() {
    std::fflush(stdout);
    if (session.logFile) std::fflush(session.logFile);
}

void setUnicodeFrames(bool on) { unicodeFrames = on; }
