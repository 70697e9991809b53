#include "session/console.h"
#include <cstdio>
#include <cstring>
#include "core/errors.h"
#include "core/state.h"

namespace {

OutputSink outputSink = nullptr;
void* outputSinkContext = nullptr;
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

// Everything meant for standard output passes here, so a library client can take it instead.
// Rows of a result are written in full or stopped by a pending error; texts go out as they are.
void writeScreen(const char* bytes, size_t n, bool isRow = false) {
    if (outputSink) outputSink(outputSinkContext, bytes, n);
    else if (isRow) writeAll(stdout, bytes, n);
    else std::fwrite(bytes, 1, n, stdout);
}

void writeScreenRow(const char* bytes, size_t n) { writeScreen(bytes, n, true); }
void writeLogRow(const char* bytes, size_t n) {
    if (session.logFile) writeAll(session.logFile, bytes, n);
}

// The bytes of the row being written to the screen or the log, gathered so that a row made of
// many pieces costs few writes.
class RowBuffer {
public:
    explicit RowBuffer(void (*emit)(const char*, size_t)) : emit_(emit) {}
    void put(const char* bytes, size_t n) {
        if (used_ + n > sizeof data_) flush();
        if (n > sizeof data_) return emit_(bytes, n);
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
        if (used_ > 0) emit_(data_, used_);
        used_ = 0;
    }

private:
    void (*emit_)(const char*, size_t);
    char data_[8192];
    size_t used_ = 0;
};

RowBuffer screenRow(writeScreenRow), logRow(writeLogRow);

// n copies of a unit to the screen (if on) and of a log unit to the log (if open).
void writeRepeated(const char* unit, size_t unitBytes, const char* logUnit, size_t logUnitBytes, int64_t n) {
    if (session.screenOutput) screenRow.repeat(unit, unitBytes, n);
    if (session.logFile) logRow.repeat(logUnit, logUnitBytes, n);
}

void writeRepeatedByte(char ch, int64_t n) { writeRepeated(&ch, 1, &ch, 1, n); }

void flushRows() {
    screenRow.flush();
    logRow.flush();
}

// Until the box characters are set with 9!:7, which is then written exactly as given.
bool drawsLineCharacters() { return unicodeFrames && !session.boxCharsChosen; }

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

void beginRow() {
    if (session.logFile) logRow.put("", 1);  // the log's marker: one 0 byte
}

void writeRowBytes(const char* bytes, int64_t n) {
    if (session.screenOutput) screenRow.put(bytes, size_t(n));
    if (session.logFile) logRow.put(bytes, size_t(n));
}

void writeRowBlanks(int64_t n) { writeRepeatedByte(' ', n); }

void writeRowFrame(int32_t index, int64_t n) {
    char ch = char(session.boxChars[index]);
    if (drawsLineCharacters()) writeRepeated(kLineCharacters[index], kLineCharacterBytes, &ch, 1, n);
    else writeRepeatedByte(ch, n);
}

void endRow() {
    flushRows();
    writeChar('\n');
}

void writeBytes(int32_t n, const char* bytes) {
    beginRow();
    writeRowBytes(bytes, n);
    endRow();
}

void writeEmptyRows(int64_t n) {
    static const char kEmptyRow[2] = {0, '\n'};  // in the log each row has its marker
    writeRepeated(kEmptyRow + 1, 1, kEmptyRow, 2, n);
    flushRows();
}

void writeNewlines(int64_t n) {
    writeRepeatedByte('\n', n);
    flushRows();
}

void writeDirect(const char* text) { writeScreen(text, std::strlen(text)); }

void flushOutput() {
    std::fflush(stdout);
    if (session.logFile) std::fflush(session.logFile);
}

void setUnicodeFrames(bool on) { unicodeFrames = on; }
