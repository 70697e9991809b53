// The libedit line reader: emacs-style editing keys, history recalled with the arrow keys and
// kept in "~/.quarn_history", Ctrl-C bound to discarding the line (the terminal's own interrupt
// character is off while a line is edited), Ctrl-D at an empty line the end of input.
#ifdef QUARN_HAVE_LIBEDIT
#include <cstdio>
#include <cstdlib>
#include <histedit.h>
#include <unistd.h>
#include "session/line_editor.h"

namespace {

constexpr int kHistoryEntries = 1000;
constexpr char kHistoryFileName[] = "/.quarn_history";

EditLine* editor = nullptr;
History* entries = nullptr;
std::string historyPath;
const char* currentPrompt = "";
bool lineDiscarded = false;

const char* promptText(EditLine*) { return currentPrompt; }

unsigned char discardLine(EditLine*, int) {
    lineDiscarded = true;
    return CC_NEWLINE;
}

// Ctrl-D: the end of input at an empty line, otherwise deleting the character under the cursor.
unsigned char endOrDelete(EditLine* e, int) {
    const LineInfo* line = el_line(e);
    if (line->buffer == line->lastchar) return CC_EOF;
    if (line->cursor == line->lastchar) return CC_ERROR;
    el_cursor(e, 1);
    el_deletestr(e, 1);
    return CC_REFRESH;
}

std::string historyFilePath() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + kHistoryFileName : std::string();
}

// The whole history written beside the old file and renamed over it, so that a failed save
// leaves the old file as it was.
void saveHistory() {
    if (historyPath.empty()) return;
    std::string temporary = historyPath + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return;
    FILE* out = fdopen(fd, "w");
    if (!out) {
        close(fd);
        unlink(temporary.c_str());
        return;
    }
    HistEvent event;
    bool written = ::history(entries, &event, H_SAVE_FP, out) >= 0 && std::fflush(out) == 0 && fsync(fd) == 0;
    written = std::fclose(out) == 0 && written;
    if (!written || std::rename(temporary.c_str(), historyPath.c_str()) != 0) unlink(temporary.c_str());
}

}  // namespace

void openLineEditor() {
    editor = el_init("quarn", stdin, stdout, stderr);
    if (!editor) return;
    entries = history_init();
    HistEvent event;
    ::history(entries, &event, H_SETSIZE, kHistoryEntries);
    ::history(entries, &event, H_SETUNIQUE, 1);
    historyPath = historyFilePath();
    if (!historyPath.empty()) ::history(entries, &event, H_LOAD, historyPath.c_str());
    el_set(editor, EL_EDITOR, "emacs");
    el_set(editor, EL_HIST, ::history, entries);
    el_set(editor, EL_PROMPT, promptText);
    el_set(editor, EL_SETTY, "-d", "-isig", nullptr);
    // What the editor leaves behind is the session's setting while a sentence runs (no echo,
    // no line collection), so that no typed-ahead key ever meets an echoing terminal.
    el_set(editor, EL_SETTY, "-x", "-echo", "-icanon", nullptr);
    // The wide form keeps the names as given; the narrow one copies them and never frees the copies.
    el_wset(editor, EL_ADDFN, L"quarn-discard-line", L"discard the line being typed", discardLine);
    el_set(editor, EL_BIND, "^C", "quarn-discard-line", nullptr);
    el_wset(editor, EL_ADDFN, L"quarn-end-or-delete", L"end of input, or delete a character", endOrDelete);
    el_set(editor, EL_BIND, "^D", "quarn-end-or-delete", nullptr);
    el_source(editor, nullptr);  // the user's ~/.editrc
}

TerminalRead readEditedLine(const char* prompt, ScratchArray<char>& line) {
    line.clear();
    if (!editor) return readPlainLine(prompt, line);
    currentPrompt = prompt;
    lineDiscarded = false;
    int count = 0;
    const char* text = el_gets(editor, &count);
    if (lineDiscarded) {
        std::fputs("\n", stdout);
        return TerminalRead::DISCARDED;
    }
    if (!text || count <= 0) return TerminalRead::END;
    size_t length = size_t(count);
    if (text[length - 1] == '\n') --length;
    if (!appendHostText(line, text, length)) return TerminalRead::REFUSED;
    bool blank = true;
    for (char ch : line) blank = blank && ch == ' ';
    if (!blank) {
        HistEvent event;
        ::history(entries, &event, H_ENTER, line.data());
        saveHistory();
    }
    return TerminalRead::LINE;
}

bool lineEditorShowsTypedAhead() { return editor != nullptr; }

void closeLineEditor() {
    if (!editor) return;
    el_end(editor);
    history_end(entries);
    editor = nullptr;
    entries = nullptr;
}
#endif
