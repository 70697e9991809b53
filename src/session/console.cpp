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

// The bytes of the row being written to one stream, gathered so that a row made of many pieces
// costs few host writes.
class RowBuffer {
public:
    void put(const char* bytes, size_t n) {
        if (used_ + n > sizeof data_) flush();
        if (n > sizeof data_) return writeAll(stream_, bytes, n);
        std::memcpy(data_ + used_, bytes, n);
        used_ += n;
    }
    // n copies of the unit of unitBytes bytes.
    void repeat(const char* unit, size_t unitBytes, int64_t n) {
        while (n > 0 && !errorPending()) {
            if (used_ + unitBytes > sizeof data_) flush();
            size_t room = (sizeof data_ - used_) / unitBytes;
            size_t units = n < int64_t(room) ? size_t(n) : room;
            if (unitBytes == 1) std::memset(data_ + used_, *unit, units);
            else
                for (size_t i = 0; i < units; ++i) std::memcpy(data_ + used_ + i * unitBytes, unit, unitBytes);
            used_ += units * unitBytes;
            n -= int64_t(units);
        }
    }
    void flush() {
        if (used_ > 0) writeAll(stream_, data_, used_);
        used_ = 0;
    }
    void setStream(FILE* stream) { stream_ = stream; }

private:
    char data_[8192];
    size_t used_ = 0;
    FILE* stream_ = nullptr;
};

RowBuffer screenRow, logRow;

// n copies of one byte to the screen (if on) and the log (if open).
void writeRepeatedByte(char ch, int64_t n) {
    if (session.screenOutput) screenRow.repeat(&ch, 1, n);
    if (session.logFile) logRow.repeat(&ch, 1, n);
}

// The row is written through the buffers: flushes them, with the row's newline.
void finishRow(char last) {
    if (session.screenOutput) {
        screenRow.put(&last, 1);
        screenRow.flush();
    }
    if (session.logFile) {
        logRow.put(&last, 1);
        logRow.flush();
    }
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
    screenRow.setStream(stdout);
    logRow.setStream(session.logFile);
    if (session.logFile) logRow.put("", 1);  // the log's marker: one 0 byte
}

void writeRowBytes(const char* bytes, int64_t n) {
    if (session.screenOutput) screenRow.put(bytes, size_t(n));
    if (session.logFile) logRow.put(bytes, size_t(n));
}

void writeRowBlanks(int64_t n) { writeRepeatedByte(' ', n); }

void writeRowFrame(int32_t index, int64_t n) {
    char ch = char(session.boxChars[index]);
    if (!drawsLineCharacters()) return writeRepeatedByte(ch, n);
    if (session.screenOutput) screenRow.repeat(kLineCharacters[index], kLineCharacterBytes, n);
    if (session.logFile) logRow.repeat(&ch, 1, n);
}

void endRow() { finishRow('\n'); }

void writeBytes(int32_t n, const char* bytes) {
    beginRow();
    writeRowBytes(bytes, n);
    endRow();
}

// Whole rows at a time: the row buffers hold the repeated unit.
void writeEmptyRows(int64_t n) {
    screenRow.setStream(stdout);
    logRow.setStream(session.logFile);
    static const char kEmptyRow[2] = {0, '\n'};
    if (session.screenOutput) screenRow.repeat(kEmptyRow + 1, 1, n);
    if (session.logFile) logRow.repeat(kEmptyRow, 2, n);
    screenRow.flush();
    logRow.flush();
}

void writeNewlines(int64_t n) {
    screenRow.setStream(stdout);
    logRow.setStream(session.logFile);
    writeRepeatedByte('\n', n);
    screenRow.flush();
    logRow.flush();
}

void writeDirect(const char* text) { std::fputs(text, stdout); }

void flushOutput() {
    std::fflush(stdout);
    if (session.logFile) std::fflush(session.logFile);
}

void setUnicodeFrames(bool on) { unicodeFrames = on; }
