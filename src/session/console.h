// Output of results: to the screen while the screen flag is on, and to the log file when one
// is open, each item of interpreter output marked in the log by a 0 byte.
#pragma once
#include <cstddef>
#include <cstdint>

void writeText(const char* text);
void writeTextUnmarked(const char* text);
void writeChar(char ch);
// n bytes (which may contain NULs) followed by a newline.
void writeBytes(int32_t n, const char* bytes);
// Straight to standard output, bypassing the screen flag and the log: the prompt and error messages.
void writeDirect(const char* text);
void flushOutput();

// One displayed row written in pieces, so that a row never has to be held whole: the same bytes
// as writeBytes of the whole row. Frame cells are given by their index in the box-drawing table.
void beginRow();
void writeRowBytes(const char* bytes, int64_t n);
void writeRowBlanks(int64_t n);
void writeRowFrame(int32_t index, int64_t n);
void endRow();
// n rows of no characters, as n calls of writeBytes(0, ...), and n plain newlines (the blank
// lines between planes); both stop early once an error is pending.
void writeEmptyRows(int64_t n);
void writeNewlines(int64_t n);

// On a terminal that shows UTF-8, frame cells are drawn with the Unicode line characters until
// the box-drawing characters are set with 9!:7. The log always gets the table's bytes.
void setUnicodeFrames(bool on);

// Receives what would go to standard output (a library client's buffer); null restores stdout.
using OutputSink = void (*)(void* context, const char* bytes, size_t n);
void setOutputSink(OutputSink sink, void* context);
