// Terminal mode of the console, chosen once at start-up when standard input and standard output
// are both terminals: line editing and history (through libedit when the build has it), the
// interrupt key breaking the running sentence, frames in Unicode line characters on a UTF-8
// locale. In every other case the console stays in pipe mode, byte for byte as specified.
#pragma once
#include <string>
#include "arrays/scratch.h"
#include <string_view>

// Frames in Unicode line characters when standard output is a terminal with a UTF-8 locale (also
// for `quarn FILE` run at a terminal); code page 437 bytes everywhere else.
void chooseFramesForOutput();

// Decides the mode and, for terminal mode, sets it up. True in terminal mode.
bool startTerminalMode();

enum class TerminalRead {
    LINE,       // a line was entered
    DISCARDED,  // the interrupt key threw away the line being typed
    END,        // the end of input at an empty prompt
    REFUSED,    // the host had no room for the line, which has been dropped
};
// Prompts with three blanks and reads one line, without its newline, of any length, into scratch
// space with a NUL after it that its size does not count.
TerminalRead readTerminalLine(ScratchArray<char>& line);

// Puts the terminal back as the session found it; also done at exit.
void endTerminalMode();

// While one made for the console lives, the terminal echoes and edits typed input itself: for
// sentences that read a line from the console (a script run from the console, 1!:1 of 1).
class ConsoleInputScope {
public:
    explicit ConsoleInputScope(bool readsConsole);
    ~ConsoleInputScope();
    ConsoleInputScope(const ConsoleInputScope&) = delete;
    ConsoleInputScope& operator=(const ConsoleInputScope&) = delete;

private:
    bool active_;
};

// A short hint when a line that is only "exit", "quit" or "help" failed with "value error";
// true when it was written in place of the message.
bool writeTerminalHint(std::string_view line, int errorCode);
