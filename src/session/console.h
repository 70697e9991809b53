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

// Receives what would go to standard output (a library client's buffer); null restores stdout.
using OutputSink = void (*)(void* context, const char* bytes, size_t n);
void setOutputSink(OutputSink sink, void* context);
