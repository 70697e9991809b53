// Terminal mode: the line reader (libedit, or plain reads when the build lacks it), the history
// file, and the terminal settings while a sentence runs. Between lines the terminal neither
// echoes nor collects lines itself, so input typed or pasted while a sentence runs waits,
// unlimited in length, until the line reader shows and reads it after the results.
#include "session/terminal.h"
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>
#include "core/errors.h"
#include "session/console.h"
#include "session/interrupt.h"
#include "session/line_editor.h"

namespace {

bool terminalMode = false;
bool haveSavedSettings = false;
termios savedSettings{};

// No echo and no line collection, when the line reader shows typed-ahead input itself (otherwise
// the terminal's own settings); the interrupt key a signal while a sentence runs, and a plain
// character while a line is awaited, so that one pressed as the prompt appears, before the
// line editor has taken the terminal, still reaches the editor and discards the line.
void applyLineSettings(bool interruptSignals) {
    if (!haveSavedSettings || !lineEditorShowsTypedAhead()) return;
    termios settings = savedSettings;
    settings.c_lflag &= tcflag_t(~(ECHO | ICANON));
    if (interruptSignals) settings.c_lflag |= ISIG;
    else settings.c_lflag &= tcflag_t(~ISIG);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &settings);
}

void applyRunningSettings() { applyLineSettings(true); }

void restoreSavedSettings() {
    if (haveSavedSettings) tcsetattr(STDIN_FILENO, TCSADRAIN, &savedSettings);
}

// LC_CTYPE from the environment, kept only when it is UTF-8 (the interpreter's own text
// handling is byte-wise and locale-free either way).
bool chooseUtf8Locale() {
    if (!std::setlocale(LC_CTYPE, "")) return false;
    const char* codeset = nl_langinfo(CODESET);
    bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    if (!utf8) std::setlocale(LC_CTYPE, "C");
    return utf8;
}

bool isOnlyWord(std::string_view line, const char* word) {
    size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return false;
    size_t end = line.find_last_not_of(' ') + 1;
    return line.compare(start, end - start, word) == 0;
}

}  // namespace

void chooseFramesForOutput() {
    if (isatty(STDOUT_FILENO)) setUnicodeFrames(chooseUtf8Locale());
}

bool startTerminalMode() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
    terminalMode = true;
    haveSavedSettings = tcgetattr(STDIN_FILENO, &savedSettings) == 0;
    std::atexit(endTerminalMode);
    chooseFramesForOutput();
    installTerminalBreakHandler();
    openLineEditor();
    applyRunningSettings();
    return true;
}

TerminalRead readTerminalLine(ScratchArray<char>& line) {
    flushOutput();
    applyLineSettings(false);
    TerminalRead outcome = readEditedLine("   ", line);
    applyRunningSettings();
    return outcome;
}

void endTerminalMode() {
    if (!terminalMode) return;
    closeLineEditor();
    restoreSavedSettings();
}

ConsoleInputScope::ConsoleInputScope(bool readsConsole) : active_(readsConsole && terminalMode) {
    if (active_) restoreSavedSettings();
}

ConsoleInputScope::~ConsoleInputScope() {
    if (!active_) return;
    std::clearerr(stdin);  // an interrupted read must not end later reads
    applyRunningSettings();
}

bool writeTerminalHint(std::string_view line, int errorCode) {
    if (!terminalMode || errorCode != E_VALUE) return false;
    if (isOnlyWord(line, "exit") || isOnlyWord(line, "quit")) {
        writeDirect("Ctrl-D at an empty prompt ends the session (or 0!:55 '')\n");
        return true;
    }
    if (isOnlyWord(line, "help")) {
        writeDirect("Type a sentence and press Enter; Ctrl-C stops a running sentence; "
                    "Ctrl-D at an empty prompt ends the session\n");
        return true;
    }
    return false;
}
