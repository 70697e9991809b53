// Sentences, from word formation through the parser to execution and display, with the host
// services off. An input is up to a few lines, run one after another in the same session, so
// that a line can use the names an earlier one defined.
#include <cstring>
#include "fuzz_session.h"

namespace {

constexpr size_t kMaxLines = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::startSession();
    const char* text = reinterpret_cast<const char*>(data);
    const char* end = text + size;
    for (size_t line = 0; line < kMaxLines && text < end; ++line) {
        const char* newline = static_cast<const char*>(std::memchr(text, '\n', size_t(end - text)));
        const char* stop = newline ? newline : end;
        (void)fuzz::runLine(text, size_t(stop - text));
        text = stop + (newline ? 1 : 0);
    }
    fuzz::endInput();
    return 0;
}
