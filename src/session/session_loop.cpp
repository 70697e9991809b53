// The interactive loop: prompt, read a line, execute it, show its result or its error.
#include <cstdio>
#include <cstring>
#include <string>
#include "arrays/block_allocator.h"
#include "arrays/constructors.h"
#include "format/display.h"
#include "session/console.h"
#include "core/errors.h"
#include "core/state.h"
#include "session/interrupt.h"
#include "session/session.h"
#include "session/terminal.h"
#include "session/version.h"
#include "words/parser.h"
#include "words/word_formation.h"

namespace {

constexpr char kCtrlD = 4;

// Reads one line without its newline. False at end of input with nothing read.
// Lines of any length are taken whole, so a long line is never executed in part.
bool readLine(FILE* stream, std::string& line) {
    line.clear();
    int ch;
    while ((ch = std::fgetc(stream)) != EOF) {
        if (ch == '\n') return true;
        line.push_back(char(ch));
    }
    return !line.empty();
}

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
void writeErrorMessage(const std::string& line) {
    if (writeTerminalHint(line, session.errorCode)) return;
    const char* message = errorMessage(session.errorCode);
    if (!message) return;
    writeDirect(message);
    writeDirect("\n");
}

// Prints the error of the line, or its result; an error raised while the result is displayed
// (a named verb whose name has lost its value) is reported too rather than lost.
void reportOutcome(Value result, const std::string& line) {
    if (session.errorCode != 0) {
        writeErrorMessage(line);
    } else if (!session.noDisplay && !displayValue(result) && session.errorCode != 0) {
        writeErrorMessage(line);
    }
}

// Prompts and reads the next line of the session: false at the end of the session.
bool readSessionLine(bool terminal, std::string& line) {
    if (!terminal) {
        writeDirect("   ");
        flushOutput();
        bool got = readLine(stdin, line);
        return session.quitRequestCount == 0 && got;
    }
    for (;;) {
        TerminalRead read = readTerminalLine(line);
        if (read == TerminalRead::LINE) return true;
        if (read == TerminalRead::END) {
            writeDirect("\n");
            return false;
        }
    }
}

}  // namespace

int runSession() {
    if (!startWorkspace()) return 1;
    bool terminal = startTerminalMode();
    if (!terminal) installQuitHandler();
    writeText(kBanner);
    writeText("\n");
    std::string line;
    while (readSessionLine(terminal, line)) {
        if (!line.empty() && line.back() == kCtrlD) break;
        Value result = executeLine(line.data(), int32_t(line.size()));
        reportOutcome(result, line);
        flushOutput();
        if (session.quitRequestCount != 0) break;
    }
    flushOutput();
    endTerminalMode();
    return 0;
}
