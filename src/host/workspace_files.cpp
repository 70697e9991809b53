// Family 2 of m!:n, workspace files: the classes and sorted names of a file's objects, creating a
// file from every global name, saving chosen names into it, loading all or chosen names
// (optionally only those not yet defined) and erasing names. Loading reads adjoining records in
// blocks of at most 8000 bytes; saving and erasing rewrite only what follows the last record kept.
#include "host/workspace_files.h"
#include <algorithm>
#include <climits>
#include "arrays/constructors.h"
#include "functions/function.h"
#include "functions/primitives.h"
#include "functions/rank.h"
#include "host/files.h"
#include "host/foreign_services.h"
#include "host/representations.h"
#include "core/errors.h"
#include "core/state.h"
#include "session/console.h"
#include "words/spelling.h"
#include "words/symbols.h"

namespace {

constexpr uint8_t ID_OPEN = 0x3e;     // >
constexpr uint8_t ID_SORT_UP = 0xa5;  // /:
constexpr uint8_t ID_WORDS = 0x9f;    // ;:

// ---- Reading the file ----

// n bytes at a position that must lie within the file: reading past its end is "interface error".
[[nodiscard]] Value readWithin(WorkspaceFile& ws, int64_t position, int64_t n) {
    if (position < 0 || n < 0 || position + n > ws.size) return fail(E_INTERFACE);
    return readFileBlock(ws.file, position, n);
}

// The one unnamed record (header, names or directory) that n bytes at a position must hold:
// anything else there, or a name anywhere in it, is "domain error". Nothing is assigned.
[[nodiscard]] Value readUnnamedRecord(WorkspaceFile& ws, int64_t position, int64_t n) {
    int32_t records = 0;
    Value v = visitRecords(readWithin(ws, position, n), [&records](const ParsedRecord& record) {
        if (!record.nested) ++records;
        if (!record.name) return true;
        signalError(E_DOMAIN);
        return false;
    });
    if (v && records != 1) return fail(E_DOMAIN);
    return v;
}

[[nodiscard]] bool checkSignature(WorkspaceFile& ws) {
    if (ws.size < WORKSPACE_SIGNATURE_LENGTH) return signalError(E_DOMAIN), false;
    Value head = readWithin(ws, 0, WORKSPACE_SIGNATURE_LENGTH);
    if (!head) return false;
    if (std::memcmp(charsOf(head), WORKSPACE_SIGNATURE, WORKSPACE_SIGNATURE_LENGTH) != 0)
        return signalError(E_DOMAIN), false;
    return true;
}

// The names are the words of a literal list, each a valid name, none twice.
[[nodiscard]] bool readNames(WorkspaceFile& ws) {
    Value text = readUnnamedRecord(ws, ws.header[0], ws.header[1]);
    if (!text) return false;
    if (text->type != T_CHAR || text->rank > 1) return signalError(E_DOMAIN), false;
    Value words = applyMonad(text, primitiveValue(ID_WORDS));
    if (!words) return false;
    for (int32_t i = 0; i < words->count; ++i) {
        Value w = boxesOf(words)[i];
        if (w->type != T_CHAR || !isValidName(w->count, charsOf(w))) return signalError(E_DOMAIN), false;
        if (!ws.names.push({charsOf(w), size_t(w->count)})) return false;
    }
    // A name twice is found next to itself among the names in order.
    ScratchArray<int32_t> order;
    if (!order.allocate(ws.names.size())) return false;
    for (size_t i = 0; i < order.size(); ++i) order[i] = int32_t(i);
    const NameList& names = ws.names;
    std::sort(order.begin(), order.end(), [&names](int32_t a, int32_t b) {
        NameText x = names[size_t(a)], y = names[size_t(b)];
        int c = std::memcmp(x.chars, y.chars, std::min(x.length, y.length));
        return c != 0 ? c < 0 : x.length < y.length;
    });
    for (size_t i = 1; i < order.size(); ++i)
        if (names[size_t(order[i - 1])] == names[size_t(order[i])]) return signalError(E_DOMAIN), false;
    return true;
}

// The directory is read from the end of the names record, where it always lies.
[[nodiscard]] bool readDirectory(WorkspaceFile& ws) {
    Value parsed = readUnnamedRecord(ws, int64_t(ws.header[0]) + ws.header[1], ws.header[3]);
    return parsed && directoryRows(parsed, int32_t(ws.names.size()), ws.directory);
}

// The names record follows the header and the value records, and the directory follows it.
[[nodiscard]] bool headerInPlace(const WorkspaceFile& ws) {
    const int32_t* h = ws.header;
    if (h[0] >= WORKSPACE_FIRST_RECORD && int64_t(h[0]) + h[1] == h[2]) return true;
    signalError(E_DOMAIN);
    return false;
}

[[nodiscard]] bool readContents(WorkspaceFile& ws) {
    if (!fileLength(ws.file, ws.size) || !checkSignature(ws)) return false;
    Value header = readUnnamedRecord(ws, WORKSPACE_SIGNATURE_LENGTH, WORKSPACE_HEADER_LENGTH);
    return header && headerNumbers(header, ws.header) && headerInPlace(ws) && readNames(ws) && readDirectory(ws);
}

// Before a file is changed: every row lies between the header and the names record, in
// increasing order of position, no two overlapping. A save relies on the rows to know where
// the records end, so one that points elsewhere would write where no record is.
[[nodiscard]] bool rowsInPlace(const WorkspaceFile& ws) {
    int64_t end = WORKSPACE_FIRST_RECORD;
    for (const DirectoryRow& row : ws.directory) {
        if (row.position < end || row.length <= 0 || int64_t(row.position) + row.length > ws.header[0])
            return signalError(E_DOMAIN), false;
        end = int64_t(row.position) + row.length;
    }
    return true;
}

// ---- Writing the file ----

[[nodiscard]] bool writeText(WorkspaceFile& ws, Value text) {
    if (!text) return false;
    if (ws.position > INT32_MAX - int64_t(text->count)) return signalError(E_LIMIT), false;
    if (!writeFileBlock(ws.output(), ws.position, text->count, charsOf(text))) return false;
    ws.position += text->count;
    return true;
}

// The record of an unnamed value, written at the current position; its length in `length`.
[[nodiscard]] bool writeUnnamed(WorkspaceFile& ws, Value v, int32_t& length) {
    Value record = textRecord(nullptr, v);
    if (!record) return false;
    length = record->count;
    return writeText(ws, record);
}

[[nodiscard]] Value namesText(const WorkspaceFile& ws) {
    ScratchArray<char> text;
    for (size_t i = 0; i < ws.names.size(); ++i)
        if (!text.append(ws.names[i].chars, ws.names[i].length) || !text.push(' ')) return nullptr;
    if (text.size() > size_t(INT32_MAX)) return fail(E_LIMIT);
    return charList(int32_t(text.size()), text.data());
}

[[nodiscard]] Value directoryTable(const WorkspaceFile& ws) {
    int32_t n = int32_t(ws.directory.size());
    int32_t shape[2] = {n, 3};
    Value z = allocArray(T_INT, 3 * n, 2, shape);
    if (!z) return nullptr;
    for (int32_t i = 0; i < n; ++i) {
        const DirectoryRow& row = ws.directory[size_t(i)];
        intsOf(z)[3 * i] = row.position;
        intsOf(z)[3 * i + 1] = row.length;
        intsOf(z)[3 * i + 2] = row.type;
    }
    return z;
}

[[nodiscard]] Value headerValue(const int32_t numbers[4]) {
    Value z = allocList(T_INT, 4);
    if (z) std::memcpy(intsOf(z), numbers, 4 * sizeof(int32_t));
    return z;
}

// Writes the named value's record at the current position and gives it a directory row.
[[nodiscard]] bool writeNamedRecord(WorkspaceFile& ws, Value key, NameText text, Value v) {
    int32_t mark = tempMark();
    Value record = textRecord(key, v);
    int32_t start = int32_t(ws.position);
    bool ok = record && writeText(ws, record);
    if (ok) ok = ws.names.push(text) && ws.directory.push({start, record->count, int32_t(v->type)});
    releaseTo(mark);
    return ok;
}

// Writing continues where the last record kept ends, or at the first record position.
void continueAfterLastRow(WorkspaceFile& ws) {
    ws.position = WORKSPACE_FIRST_RECORD;
    if (!ws.directory.empty()) {
        const DirectoryRow& last = ws.directory[ws.directory.size() - 1];
        ws.position = int64_t(last.position) + last.length;
    }
}

// Drops the names (and their rows) for which the predicate holds; false after "ws full".
template <typename Predicate>
[[nodiscard]] bool dropNames(WorkspaceFile& ws, Predicate drop) {
    ScratchArray<bool> keep;
    if (!keep.allocate(ws.names.size())) return false;
    size_t kept = 0;
    for (size_t i = 0; i < ws.names.size(); ++i) {
        keep[i] = !drop(ws.names[i], i);
        if (keep[i]) ws.directory[kept++] = ws.directory[i];
    }
    ws.names.keepOnly(keep.data());
    ws.directory.shrink(kept);
    return true;
}

// ---- Names ----

// The text a box of x holds, when it is literal of rank at most 1 (a scalar character counts as
// a one-character list). Names are matched by this exact text: nothing is trimmed.
bool boxedText(Value content, NameText& text) {
    if (content->type != T_CHAR || content->rank > 1) return false;
    text = {charsOf(content), size_t(content->count)};
    return true;
}

bool isConstantText(NameText text) { return text.length && text.chars[text.length - 1] == ':'; }

// Hides the local symbol table for its lifetime, so that only global names count.
class GlobalNamesOnly {
public:
    GlobalNamesOnly() : saved_(session.localTable) { session.localTable = nullptr; }
    GlobalNamesOnly(const GlobalNamesOnly&) = delete;
    GlobalNamesOnly& operator=(const GlobalNamesOnly&) = delete;
    ~GlobalNamesOnly() { session.localTable = saved_; }
private:
    Value saved_;
};

// The names bound globally to a noun, verb, adverb or conjunction.
[[nodiscard]] bool definedNames(NameList& defined) {
    int32_t mark = tempMark();
    Value classes = intProgression(4, 2, 1);
    Value list;
    {
        GlobalNamesOnly hidden;
        list = classes ? nameList(classes) : nullptr;
    }
    bool ok = list != nullptr;
    for (int32_t i = 0; ok && i < list->count; ++i)
        ok = defined.push({charsOf(boxesOf(list)[i]), size_t(boxesOf(list)[i]->count)});
    releaseTo(mark);
    return ok;
}

// The key and value of a global name given by its text.
[[nodiscard]] Value globalKey(NameText text) {
    Value t = charList(int32_t(text.length), text.chars);
    return t ? nameFromText(t) : nullptr;
}

// The text of a symbol-table key: the name, or the spelling of an argument name held as its id
// (in `buf`).
NameText keyText(Value key, char (&buf)[3]) {
    if (key->rank > 0) return {charsOf(key), size_t(key->count)};
    idSpellingText(bytesOf(key)[0], buf);
    return {buf, std::strlen(buf)};
}

int32_t classOfType(int32_t type) {
    switch (type) {
    case T_BOOL: case T_CHAR: case T_INT: case T_FLOAT: case T_COMPLEX: case T_BOX: return 2;
    case T_VERB: return 3;
    case T_ADVERB: return 4;
    case T_CONJ: return 5;
    default: return -1;
    }
}

// ---- The actions of the services ----

[[nodiscard]] bool createFromGlobals(WorkspaceFile& ws) {
    char start[WORKSPACE_FIRST_RECORD];
    std::memcpy(start, WORKSPACE_SIGNATURE, WORKSPACE_SIGNATURE_LENGTH);
    std::memset(start + WORKSPACE_SIGNATURE_LENGTH, ' ', WORKSPACE_HEADER_LENGTH);
    if (!writeFileBlock(ws.output(), 0, WORKSPACE_FIRST_RECORD, start)) return false;
    ws.position = WORKSPACE_FIRST_RECORD;
    Value table = session.globalTable;
    for (int32_t i = 0; i < table->count; ++i) {
        const SymbolEntry& e = entriesOf(table)[i];
        if (!e.name || e.name == constants.mark || !e.value) continue;
        char buf[3];
        if (!writeNamedRecord(ws, e.name, keyText(e.name, buf), e.value)) return false;
    }
    return finishWorkspaceFile(ws);
}

// 2!:2 dyad: t holds 1 for each name of x that is defined; those are (re)written at the end.
[[nodiscard]] Value saveNames(Value x, Value y) {
    NameList defined, selected;
    if (!definedNames(defined)) return nullptr;
    Value t = allocShaped(T_BOOL, x);
    if (!t) return nullptr;
    for (int32_t i = 0; i < x->count; ++i) {
        NameText text{};
        bool ok = boxedText(boxesOf(x)[i], text) && defined.contains(text);
        bytesOf(t)[i] = ok;
        if (ok && !selected.contains(text) && !selected.push(text)) return nullptr;
    }
    WorkspaceFile ws;
    if (!openWorkspaceFile(y, WorkspaceMode::Updating, ws)) return nullptr;
    if (!dropNames(ws, [&](NameText name, size_t) { return selected.contains(name); })) return nullptr;
    continueAfterLastRow(ws);
    for (size_t i = 0; i < selected.size(); ++i) {
        NameText text = selected[i];
        Value key = globalKey(text);
        Value v = key ? lookupIn(key, session.globalTable) : nullptr;
        if (!v) return errorPending() ? nullptr : fail(E_VALUE);
        if (!writeNamedRecord(ws, key, text, v)) return nullptr;
    }
    if (!finishWorkspaceFile(ws) || !ws.close()) return nullptr;
    return t;
}

// 2!:55 dyad: 1 for each name erased or absent but valid, 0 for text that is no valid name.
[[nodiscard]] Value eraseNamesFromFile(Value x, Value y) {
    WorkspaceFile ws;
    if (!openWorkspaceFile(y, WorkspaceMode::Updating, ws)) return nullptr;
    Value z = allocShaped(T_INT, x);
    if (!z) return nullptr;
    ScratchArray<bool> erased;
    if (!erased.allocate(ws.names.size(), false)) return nullptr;
    for (int32_t i = 0; i < x->count; ++i) {
        Value content = boxesOf(x)[i];
        NameText text{};
        int32_t at = boxedText(content, text) ? ws.names.indexOf(text) : -1;
        if (at >= 0) {
            erased[size_t(at)] = true;
            intsOf(z)[i] = 1;
            continue;
        }
        if (!requireText(content)) return nullptr;
        intsOf(z)[i] = isValidName(content->count, charsOf(content));
    }
    if (!dropNames(ws, [&](NameText, size_t i) { return erased[i]; })) return nullptr;
    continueAfterLastRow(ws);
    if (!finishWorkspaceFile(ws) || !ws.close()) return nullptr;
    return z;
}

// 2!:0 dyad.
[[nodiscard]] Value classesInFile(Value x, Value y) {
    WorkspaceFile ws;
    if (!openWorkspaceFile(y, WorkspaceMode::Reading, ws)) return nullptr;
    Value z = allocShaped(T_INT, x);
    if (!z) return nullptr;
    for (int32_t i = 0; i < x->count; ++i) {
        Value content = boxesOf(x)[i];
        NameText text{};
        bool literal = boxedText(content, text);
        int32_t at = literal ? ws.names.indexOf(text) : -1;
        if (at >= 0) intsOf(z)[i] = classOfType(ws.directory[size_t(at)].type);
        else intsOf(z)[i] = literal && isValidName(int32_t(text.length), text.chars) ? 0 : -1;
    }
    if (!ws.close()) return nullptr;
    return z;
}

// 2!:1 monad: the names sorted by their text, as the names sorted by their opened table.
[[nodiscard]] Value namesInFile(Value y) {
    WorkspaceFile ws;
    if (!openWorkspaceFile(y, WorkspaceMode::Reading, ws) || !ws.close()) return nullptr;
    Value names = allocList(T_BOX, int32_t(ws.names.size()));
    if (!names) return nullptr;
    for (size_t i = 0; i < ws.names.size(); ++i)
        if (!(boxesOf(names)[i] = charList(int32_t(ws.names[i].length), ws.names[i].chars))) return nullptr;
    Value keys = applyMonad(names, primitiveValue(ID_OPEN));
    return applyDyad(names, keys, primitiveValue(ID_SORT_UP));
}

// 2!:4 and 2!:5: x null for the monads. A constant name already defined is never replaced;
// with onlyNew no defined name is.
[[nodiscard]] Value loadFromFile(Value x, Value y, bool onlyNew) {
    NameList defined;
    if (!definedNames(defined)) return nullptr;
    WorkspaceFile ws;
    if (!openWorkspaceFile(y, WorkspaceMode::Reading, ws)) return nullptr;
    if (!dropNames(ws, [&](NameText name, size_t) { return (onlyNew || isConstantText(name)) && defined.contains(name); }))
        return nullptr;
    ScratchArray<DirectoryRow> rows;
    Value z = x ? allocShaped(T_BOOL, x) : scalarBool(true);
    if (!z) return nullptr;
    if (!x && !rows.append(ws.directory.data(), ws.directory.size())) return nullptr;
    ScratchArray<bool> chosen;
    if (!chosen.allocate(ws.names.size(), false)) return nullptr;
    for (int32_t i = 0; x && i < x->count; ++i) {
        NameText text{};
        int32_t at = boxedText(boxesOf(x)[i], text) ? ws.names.indexOf(text) : -1;
        bytesOf(z)[i] = at >= 0;
        if (at >= 0 && !chosen[size_t(at)] && !rows.push(ws.directory[size_t(at)])) return nullptr;
        if (at >= 0) chosen[size_t(at)] = true;
    }
    if (!loadRows(ws, rows) || !ws.close()) return nullptr;
    return z;
}

// The services of rank 0 (one box of x and one of y per call) run in their own temporaries scope.
#define AT_RANK_MONAD(entry) APPLY_MONAD_AT_RANK(y, self, monadicRankOf(self), entry)
#define AT_RANK_DYAD(entry) APPLY_DYAD_AT_RANK(x, y, self, leftRankOf(self), rightRankOf(self), entry)

[[nodiscard]] bool requireBoxed(Value x) {
    if (x->type == T_BOX) return true;
    signalError(E_DOMAIN);
    return false;
}

[[nodiscard]] Value loadNames(Value x, Value y) { return loadFromFile(x, y, false); }
[[nodiscard]] Value loadNewNames(Value x, Value y) { return loadFromFile(x, y, true); }
[[nodiscard]] Value loadAllNames(Value y) { return loadFromFile(nullptr, y, false); }
[[nodiscard]] Value loadAllNewNames(Value y) { return loadFromFile(nullptr, y, true); }

// A service on the file named in y alone.
template <Value (*run)(Value y)>
[[nodiscard]] Value fileService(Value y, Value self) {
    AT_RANK_MONAD(fileService<run>);
    TempScope scope;
    return scope.keep(run(y));
}

// A service on the names boxed in x and the file named in y.
template <Value (*run)(Value x, Value y)>
[[nodiscard]] Value namesService(Value x, Value y, Value self) {
    AT_RANK_DYAD(namesService<run>);
    TempScope scope;
    if (!requireBoxed(x)) return nullptr;
    return scope.keep(run(x, y));
}

}  // namespace

// ---- The context ----

bool WorkspaceFile::close() {
    bool ok = !output() || replacement.commit();
    FILE* f = file;
    file = nullptr;
    return (!f || closeFile(f)) && ok;
}

bool openWorkspaceFile(Value y, WorkspaceMode mode, WorkspaceFile& ws) {
    ScratchArray<char> name;
    if (!fileNameOf(y, name)) return false;
    if (mode == WorkspaceMode::Writing) {
        flushOutput();
        return ws.replacement.begin(name, nullptr);
    }
    ws.file = openFile(name, mode == WorkspaceMode::Reading ? "rb" : "r+b");
    if (!ws.file || !readContents(ws)) return false;
    return mode == WorkspaceMode::Reading || (rowsInPlace(ws) && ws.replacement.begin(name, ws.file));
}

bool finishWorkspaceFile(WorkspaceFile& ws) {
    int32_t numbers[4];
    numbers[0] = int32_t(ws.position);
    Value text = namesText(ws);
    if (!text || !writeUnnamed(ws, text, numbers[1])) return false;
    numbers[2] = int32_t(ws.position);
    Value table = directoryTable(ws);
    if (!table || !writeUnnamed(ws, table, numbers[3])) return false;
    Value trailer = charListFromC(WORKSPACE_TRAILER);
    if (!writeText(ws, trailer)) return false;
    Value header = headerText(textRecord(nullptr, headerValue(numbers)));
    return header && writeFileBlock(ws.output(), WORKSPACE_SIGNATURE_LENGTH, header->count, charsOf(header));
}

bool loadRows(WorkspaceFile& ws, ScratchArray<DirectoryRow>& rows) {
    // Whether a record read at a position is the one a row of the file gives there, by its
    // place, its length and its name: the only records a load assigns.
    auto isRowRecord = [&ws](int64_t position, const ParsedRecord& record) {
        if (record.nested || !record.name) return false;
        char buf[3];
        NameText text = keyText(record.name, buf);
        for (size_t i = 0; i < ws.directory.size(); ++i) {
            const DirectoryRow& row = ws.directory[i];
            if (row.position == position && row.length == record.length && ws.names[i] == text) return true;
        }
        return false;
    };
    ScratchArray<BlockRead> blocks;
    if (!planBlockReads(rows, blocks)) return false;
    for (const BlockRead& block : blocks) {
        int32_t mark = tempMark();
        Value text = readWithin(ws, block.position, block.length);
        bool ok = text && visitRecords(text, [&](const ParsedRecord& record) {
            if (record.nested && !record.name) return true;
            if (!isRowRecord(block.position + record.start, record)) return signalError(E_DOMAIN), false;
            return assignName(record.name, record.value, session.globalTable) != nullptr;
        }) != nullptr;
        releaseTo(mark);
        if (!ok) return false;
    }
    return true;
}

bool planBlockReads(ScratchArray<DirectoryRow>& rows, ScratchArray<BlockRead>& blocks) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const DirectoryRow& a, const DirectoryRow& b) { return a.position < b.position; });
    blocks.clear();
    for (const DirectoryRow& row : rows) {
        if (!blocks.empty()) {
            BlockRead& last = blocks[blocks.size() - 1];
            if (last.position + last.length == row.position && last.length + row.length <= WORKSPACE_BLOCK_LIMIT) {
                last.length += row.length;
                continue;
            }
        }
        if (!blocks.push({row.position, row.length})) return false;
    }
    return true;
}

bool headerNumbers(Value parsed, int32_t numbers[4]) {
    if (!isNumeric(parsed) || parsed->rank != 1 || parsed->count != 4) return signalError(E_DOMAIN), false;
    int32_t mark = tempMark();
    Value ints = asIntegers(parsed);
    bool ok = ints != nullptr;
    for (int32_t i = 0; ok && i < 4; ++i) {
        numbers[i] = intsOf(ints)[i];
        if (numbers[i] < 0) ok = false, signalError(E_DOMAIN);
    }
    releaseTo(mark);
    return ok;
}

bool directoryRows(Value parsed, int32_t nameCount, ScratchArray<DirectoryRow>& rows) {
    if (parsed->rank != 2) return signalError(E_RANK), false;
    if (shapeData(parsed)[0] != nameCount || shapeData(parsed)[1] != 3) return signalError(E_LENGTH), false;
    rows.clear();
    if (nameCount == 0) return true;
    if (parsed->type != T_INT) return signalError(E_DOMAIN), false;
    const int32_t* d = intsOf(parsed);
    if (!rows.reserve(size_t(nameCount))) return false;
    for (int32_t i = 0; i < nameCount; ++i) (void)rows.push({d[3 * i], d[3 * i + 1], d[3 * i + 2]});
    return true;
}

Value headerText(Value record) {
    if (!record) return nullptr;
    Value z = allocList(T_CHAR, WORKSPACE_HEADER_LENGTH);
    if (!z) return nullptr;
    int32_t n = std::min(record->count, WORKSPACE_HEADER_LENGTH);
    std::memset(charsOf(z), ' ', WORKSPACE_HEADER_LENGTH);
    std::memcpy(charsOf(z), charsOf(record), size_t(n));
    return z;
}

// ---- The services ----

Value workspaceFileClasses(Value x, Value y, Value self) { return namesService<classesInFile>(x, y, self); }

Value workspaceFileNames(Value y, Value self) { return fileService<namesInFile>(y, self); }

Value workspaceFileCreate(Value y, Value self) {
    AT_RANK_MONAD(workspaceFileCreate);
    TempScope scope;
    WorkspaceFile ws;
    if (!openWorkspaceFile(y, WorkspaceMode::Writing, ws) || !createFromGlobals(ws) || !ws.close()) return nullptr;
    return scope.keep(scalarBool(true));
}

Value workspaceFileSave(Value x, Value y, Value self) { return namesService<saveNames>(x, y, self); }

Value workspaceFileNonce(Value, Value) { return fail(E_NONCE); }

// The file is opened and checked first, so that its errors come before "nonce error".
Value workspaceFileNonceDyad(Value x, Value y, Value self) {
    AT_RANK_DYAD(workspaceFileNonceDyad);
    TempScope scope;
    WorkspaceFile ws;
    if (!openWorkspaceFile(y, WorkspaceMode::Reading, ws)) return nullptr;
    return fail(E_NONCE);
}

Value workspaceFileLoadAll(Value y, Value self) { return fileService<loadAllNames>(y, self); }

Value workspaceFileLoad(Value x, Value y, Value self) { return namesService<loadNames>(x, y, self); }

Value workspaceFileLoadAllNew(Value y, Value self) { return fileService<loadAllNewNames>(y, self); }

Value workspaceFileLoadNew(Value x, Value y, Value self) { return namesService<loadNewNames>(x, y, self); }

Value workspaceFileErase(Value x, Value y, Value self) { return namesService<eraseNamesFromFile>(x, y, self); }
