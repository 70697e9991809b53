// A file rewritten all or nothing: the new contents are built in a file of their own beside the
// old one (same folder, a name made by mkstemp), flushed to disk and renamed over the old file
// in one step. Until then the old file is untouched, so a write that fails, an interrupt or the
// end of the process leave it byte for byte as it was.
#pragma once
#include <cstdio>
#include "arrays/scratch.h"

class ReplacementFile {
public:
    ReplacementFile() = default;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    // Abandons a file not committed: it is closed and removed.
    ~ReplacementFile();

    // Starts the replacement of the file named `path` (a symbolic link is followed to the file it
    // names). With `old` (that file, open) the new file starts as a copy of its contents. A path
    // that names something other than a regular file, or a file the session may not write, is
    // "interface error", as is any failure of the host; the path is text for the host (see
    // appendHostText), and no room to hold the paths made from it is "ws full".
    [[nodiscard]] bool begin(const ScratchArray<char>& path, FILE* old);
    FILE* file() const { return file_; }
    // Flushes the new file to disk, gives it the old file's permissions and renames it over the
    // old one; false after "interface error", the old file untouched.
    [[nodiscard]] bool commit();

private:
    void abandon();

    FILE* file_ = nullptr;
    ScratchArray<char> target_, temporary_;  // text for the host; no temporary file when empty
    unsigned mode_ = 0;
    bool keepOwner_ = false;
    unsigned owner_ = 0, group_ = 0;
};
