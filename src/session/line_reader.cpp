#include "session/line_reader.h"

namespace {

// Reads on to the end of the line (or of the stream), keeping nothing.
void skipRestOfLine(FILE* stream) {
    int ch;
    while ((ch = getc_unlocked(stream)) != EOF && ch != '\n') {
    }
}

}  // namespace

LineRead LineReader::next() {
    text_.clear();
    char chunk[4096];
    size_t used = 0;
    int ch;
    bool any = false;
    // Bytes are gathered in a small buffer and moved to the line a chunk at a time.
    while ((ch = getc_unlocked(stream_)) != EOF) {
        any = true;
        if (ch == '\n') break;
        chunk[used++] = char(ch);
        if (used == sizeof chunk) {
            if (!text_.append(chunk, used)) {
                skipRestOfLine(stream_);
                return LineRead::REFUSED;
            }
            used = 0;
        }
    }
    if (!any) return LineRead::END;
    // A NUL after the text, which the length does not count, for readers that want a C string.
    if (!appendHostText(text_, chunk, used)) return LineRead::REFUSED;
    return LineRead::LINE;
}
