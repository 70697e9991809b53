// Workspace files: named values kept as text records in one file, with a names record and a
// directory of (position, length, type code) per name, so that single objects can be listed,
// loaded, replaced or erased without reading or rewriting the whole file.
//
// Layout: the 20-byte signature, a 50-byte header (the record of names_pos, names_len, dir_pos,
// dir_len padded with blanks), the value records from byte 70, the names record, the directory
// record and the trailer. Saving and erasing rewrite only what follows the last record kept.
#pragma once
#include <cstdio>
#include <cstring>
#include "arrays/array.h"
#include "arrays/scratch.h"
#include "host/replacement_file.h"

inline constexpr char WORKSPACE_SIGNATURE[] = "9pwsis 0 09n- 0 1   ";
inline constexpr char WORKSPACE_TRAILER[] = "8pend 0 0";
constexpr int32_t WORKSPACE_SIGNATURE_LENGTH = 20;
constexpr int32_t WORKSPACE_HEADER_LENGTH = 50;
constexpr int32_t WORKSPACE_FIRST_RECORD = 70;
// Adjoining records are read together while the block stays within this many bytes.
constexpr int64_t WORKSPACE_BLOCK_LIMIT = 8000;

struct DirectoryRow {
    int32_t position;
    int32_t length;
    int32_t type;  // the type code of the value as it was saved
};

enum class WorkspaceMode { Reading, Updating, Writing };

// The characters of a name, held elsewhere.
struct NameText {
    const char* chars;
    size_t length;
    bool operator==(const NameText& other) const {
        return length == other.length && std::memcmp(chars, other.chars, length) == 0;
    }
};

// Names one after another in scratch space, as many as a file or the session holds: every
// addition is false after "ws full".
class NameList {
public:
    [[nodiscard]] bool push(NameText name) {
        return spans_.push({chars_.size(), name.length}) && chars_.append(name.chars, name.length);
    }
    size_t size() const { return spans_.size(); }
    bool empty() const { return spans_.empty(); }
    NameText operator[](size_t i) const { return {chars_.data() + spans_[i].start, spans_[i].length}; }
    // The place of the first name spelled as `name`, or -1.
    int32_t indexOf(NameText name) const {
        for (size_t i = 0; i < size(); ++i)
            if ((*this)[i] == name) return int32_t(i);
        return -1;
    }
    bool contains(NameText name) const { return indexOf(name) >= 0; }
    // Keeps the names at the places where keep[i] is true, in their order.
    void keepOnly(const bool* keep) {
        size_t kept = 0, end = 0;
        for (size_t i = 0; i < spans_.size(); ++i) {
            if (!keep[i]) continue;
            Span s = spans_[i];
            std::memmove(chars_.data() + end, chars_.data() + s.start, s.length);
            spans_[kept++] = {end, s.length};
            end += s.length;
        }
        spans_.shrink(kept);
        chars_.shrink(end);
    }

private:
    struct Span {
        size_t start, length;
    };
    ScratchArray<Span> spans_;
    ScratchArray<char> chars_;
};

// An open workspace file for the duration of one service call. Services that change the file
// write a complete new file beside it (a copy of the old one when updating) and rename it over
// the old one when they close: a change either happens whole or not at all. Closed (and a new
// file not yet committed abandoned) on destruction unless closed explicitly.
struct WorkspaceFile {
    FILE* file = nullptr;                       // the file as it was, for reading
    ReplacementFile replacement;                // the new file, when the service changes it
    int64_t size = 0;                           // length of the file when it was opened
    int64_t position = WORKSPACE_FIRST_RECORD;  // where the next record is written
    NameList names;                             // in the order of the directory's rows
    ScratchArray<DirectoryRow> directory;
    int32_t header[4] = {};  // names_pos, names_len, dir_pos, dir_len as read

    WorkspaceFile() = default;
    WorkspaceFile(const WorkspaceFile&) = delete;
    WorkspaceFile& operator=(const WorkspaceFile&) = delete;
    ~WorkspaceFile() {
        if (file) std::fclose(file);
    }
    // Commits the new file, if any, and closes the old; false after "interface error".
    [[nodiscard]] bool close();
    FILE* output() const { return replacement.file(); }
};

// Opens the file named by the boxed y. Reading and updating check the signature and read the
// header, the names and the directory, without assigning anything; updating also checks that
// every directory row lies, in order and without overlap, between the header and the names
// record. Updating and writing start the new file (writing an empty one, reading nothing).
[[nodiscard]] bool openWorkspaceFile(Value y, WorkspaceMode mode, WorkspaceFile& ws);
// Writes the names record, the directory and the trailer at the current position, then the
// header at byte 20.
[[nodiscard]] bool finishWorkspaceFile(WorkspaceFile& ws);
// Reads and parses the records of the given rows, assigning each named value globally. Each row
// must hold exactly one record, of the row's name ("domain error" otherwise). The rows are
// put in order of position.
[[nodiscard]] bool loadRows(WorkspaceFile& ws, ScratchArray<DirectoryRow>& rows);

// ---- Parts of the above that work on plain values ----

struct BlockRead {
    int64_t position;
    int64_t length;
};
// The reads that cover the rows, which are sorted by position: records lying back to back
// merged while the block stays within WORKSPACE_BLOCK_LIMIT bytes. False after "ws full".
[[nodiscard]] bool planBlockReads(ScratchArray<DirectoryRow>& rows, ScratchArray<BlockRead>& blocks);
// The four non-negative integers of a parsed header; "domain error" for anything else.
[[nodiscard]] bool headerNumbers(Value parsed, int32_t numbers[4]);
// The rows of a parsed directory of a file holding nameCount names: "rank error" unless a
// table, "length error" unless nameCount by 3, "domain error" unless integer (or empty).
[[nodiscard]] bool directoryRows(Value parsed, int32_t nameCount, ScratchArray<DirectoryRow>& rows);
// The header as written at byte 20: a record taken to exactly 50 characters, padded with blanks.
[[nodiscard]] Value headerText(Value record);
