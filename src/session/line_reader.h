// Lines of a stream (a piped session, a script file), each read whole whatever its length into
// scratch space from the host-memory budget. A line the host has no room for is read to its end
// and dropped, and said so, instead of ending the program.
#pragma once
#include <cstdint>
#include <cstdio>
#include "arrays/scratch.h"

enum class LineRead {
    LINE,     // text() holds the line without its newline
    REFUSED,  // the line did not fit in memory; it has been skipped
    END,      // end of the stream, or a read error (see failed())
};

class LineReader {
public:
    explicit LineReader(FILE* stream) : stream_(stream) {}
    LineRead next();
    bool failed() const { return std::ferror(stream_) != 0; }
    const char* text() const { return text_.data(); }
    size_t length() const { return text_.size(); }

private:
    FILE* stream_;
    ScratchArray<char> text_;
};
