// Plain reads of the terminal: the reader when libedit is missing from the build, and the one
// libedit falls back to when it cannot drive the terminal. The terminal edits the line itself;
// the interrupt key interrupts the read and discards the line.
#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include "session/line_editor.h"

TerminalRead readPlainLine(const char* prompt, ScratchArray<char>& line) {
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    line.clear();
    bool refused = false;  // the rest of a line the host has no room for is read and dropped
    for (;;) {
        char ch;
        ssize_t got = read(STDIN_FILENO, &ch, 1);
        if (got < 0 && errno == EINTR) {
            std::fputs("\n", stdout);
            return TerminalRead::DISCARDED;
        }
        if (got <= 0 && line.empty() && !refused) return TerminalRead::END;
        if (got <= 0 || ch == '\n')
            return !refused && appendHostText(line, "", 0) ? TerminalRead::LINE : TerminalRead::REFUSED;
        if (!refused && !line.push(ch)) refused = true;
    }
}

#ifndef QUARN_HAVE_LIBEDIT
void openLineEditor() {}
TerminalRead readEditedLine(const char* prompt, ScratchArray<char>& line) { return readPlainLine(prompt, line); }
bool lineEditorShowsTypedAhead() { return false; }
void closeLineEditor() {}
#endif
