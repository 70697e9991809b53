// File names and block access, shared by the file services and the workspace-file services.
#pragma once
#include <cstdio>
#include "arrays/array.h"
#include "arrays/scratch.h"

// The name held in the boxed y, as text for the host (see appendHostText): "domain error" when y is
// not boxed or its contents are not literal, "length error" for an empty name, "ws full" when
// there is no room for its copy.
[[nodiscard]] bool fileNameOf(Value y, ScratchArray<char>& name);
// The same for the contents of such a box.
[[nodiscard]] bool fileNameFromText(Value text, ScratchArray<char>& name);

// Opens the named file in a host mode ("rb", "wb", "ab", "r+b"); null after "interface error".
[[nodiscard]] FILE* openFile(const ScratchArray<char>& name, const char* mode);
// Closes f; false after "interface error" when buffered output could not be written.
[[nodiscard]] bool closeFile(FILE* f);
// The size of an open file, found by seeking to its end; false after "interface error".
[[nodiscard]] bool fileLength(FILE* f, int64_t& size);
// n bytes read at a position, as a new literal list; null after "interface error".
[[nodiscard]] Value readFileBlock(FILE* f, int64_t position, int64_t n);
// Writes n bytes at a position; false after "interface error".
[[nodiscard]] bool writeFileBlock(FILE* f, int64_t position, int32_t n, const char* bytes);

// Closes a file when it goes out of scope unless it was closed (or released) explicitly.
class FileCloser {
public:
    explicit FileCloser(FILE* f) : f_(f) {}
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    ~FileCloser() {
        if (f_) std::fclose(f_);
    }
    [[nodiscard]] bool close() {
        FILE* f = f_;
        f_ = nullptr;
        return closeFile(f);
    }
private:
    FILE* f_;
};
