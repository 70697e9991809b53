// The interactive loop: prompt, read a line, execute it, show its result or its error.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include "arrays/block_allocator.h"
#include "arrays/constructors.h"
#include "format/display.h"
#include "session/console.h"
#include "core/errors.h"
#include "core/state.h"
#include "session/interrupt.h"
#include "session/line_reader.h"
#include "session/session.h"
#include "session/terminal.h"
#include "session/version.h"
#include "words/parser.h"
#include "words/word_formation.h"

namespace {

constexpr char kCtrlD = 4;

}  // namespace

Value executeLine(const char* text) { return executeLine(text, int32_t(std::strlen(text))); }

Value executeLine(const char* bytes, int32_t n) {
    clearError();
    counters.sentenceHighWater = counters.bytesInUse;
    releaseTo(session.sessionBaseMark);
    trimFreeBlocks();  // the previous line's peak, if it had one, is all free now
    return evaluateSentence(n, bytes);
}

Value evaluateSentence(int32_t n, const char* bytes) {
    Value queue = formWords(charList(n, bytes));
    if (!queue) return nullptr;
    if (boxesOf(queue)[1]->type == T_MARK) return constants.mark;
    return parseSentence(queue);
}

namespace {

// The message of the pending error; at a terminal a hint replaces it for a lone "exit",
// "quit" or "help" that names nothing.
void writeErrorMessage(std::string_view line) {
    if (writeTerminalHint(line, session.errorCode)) return;
    const char* message = errorMessage(session.errorCode);
    if (!message) return;
    writeDirect(message);
    writeDirect("\n");
}

// Prints the error of the line, or its result; an error raised while the result is displayed
// (a named verb whose name has lost its value) is reported too rather than lost.
void reportOutcome(Value result, std::string_view line) {
    if (session.errorCode != 0) {
        writeErrorMessage(line);
    } else if (!session.noDisplay && !displayValue(result) && session.errorCode != 0) {
        writeErrorMessage(line);
    }
}

// A line the host had no room for, dropped unexecuted, is reported as the error it is.
void writeRefusedLine() {
    writeDirect(errorMessage(E_WS_FULL));
    writeDirect("\n");
}

// Where the session's lines come from: the line editor at a terminal, else standard input, whose
// lines are taken whole whatever their length (a long line is never executed in part).
struct SessionInput {
    explicit SessionInput(bool atTerminal) : terminal(atTerminal) {}
    bool terminal;
    LineReader piped{stdin};
    ScratchArray<char> typed;
};

// Prompts and reads the next line of the session: false at the end of the session. A piped line
// the host has no room for is reported as "ws full" and the session goes on.
bool readSessionLine(SessionInput& input, std::string_view& line) {
    if (!input.terminal) {
        for (;;) {
            writeDirect("   ");
            flushOutput();
            LineRead read = input.piped.next();
            if (session.quitRequestCount != 0 || read == LineRead::END) return false;
            if (read == LineRead::LINE) {
                line = std::string_view(input.piped.text(), input.piped.length());
                return true;
            }
            writeRefusedLine();
        }
    }
    for (;;) {
        TerminalRead read = readTerminalLine(input.typed);
        if (read == TerminalRead::LINE) {
            line = std::string_view(input.typed.data(), input.typed.size());
            return true;
        }
        if (read == TerminalRead::END) {
            writeDirect("\n");
            return false;
        }
        if (read == TerminalRead::REFUSED) writeRefusedLine();
    }
}

// A sentence is a value, so a line longer than any value can be is "limit error" unexecuted.
Value executeSessionLine(std::string_view line) {
    if (line.size() > size_t(INT32_MAX)) {
        clearError();
        return fail(E_LIMIT);
    }
    return executeLine(line.data(), int32_t(line.size()));
}

}  // namespace

int runSession() {
    if (!startWorkspace()) return 1;
    bool terminal = startTerminalMode();
    if (!terminal) installQuitHandler();
    writeText(kBanner);
    writeText("\n");
    SessionInput input{terminal};
    std::string_view line;
    while (readSessionLine(input, line)) {
        if (!line.empty() && line.back() == kCtrlD) break;
        Value result = executeSessionLine(line);
        reportOutcome(result, line);
        flushOutput();
        if (session.quitRequestCount != 0) break;
    }
    flushOutput();
    endTerminalMode();
    return 0;
}
