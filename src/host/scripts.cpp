// Family 0 of m!:n, scripts: 0!:2 and 0!:3 run a text file (or the console) line by line with or
// without display, optionally writing a log; "profile.qs" runs once, before the first script's
// own lines; 0!:55 ends the session. Each script level saves and restores screen flag, input and log.
#include "host/scripts.h"
#include <climits>
#include <cstdio>
#include <cstdlib>
#include "arrays/constructors.h"
#include "format/display.h"
#include "functions/rank.h"
#include "host/files.h"
#include "host/foreign_services.h"
#include "session/console.h"
#include "core/errors.h"
#include "session/session.h"
#include "core/state.h"
#include "session/terminal.h"
#include "words/parser.h"

namespace {

constexpr char kStartupScript[] = "profile.qs";
constexpr char kEndOfTransmission = 4;

FILE* scriptStream() { return session.scriptInput ? session.scriptInput : stdin; }

[[noreturn]] void endSession() {
    if (session.logFile) std::fclose(session.logFile);
    session.logFile = nullptr;
    flushOutput();
    std::exit(0);
}

// The line is text for the host (see appendHostText).
void echoLine(const ScratchArray<char>& line, bool fromConsole) {
    if (fromConsole) {
        if (!session.logFile) return;
        std::fwrite(line.data(), 1, line.size(), session.logFile);
        std::fputc('\n', session.logFile);
        return;
    }
    size_t start = 0;
    while (start < line.size() && line[start] == ' ') ++start;
    writeTextUnmarked(line.data() + start);
    writeChar('\n');
}

// One line as a sentence of its own: its result displayed unless it was an assignment, its
// error dropped without a message, its temporaries released.
void runScriptLine(const ScratchArray<char>& line) {
    int32_t mark = tempMark();
    counters.sentenceHighWater = counters.bytesInUse;
    Value result = line.size() > size_t(INT32_MAX) ? fail(E_LIMIT) : evaluateSentence(int32_t(line.size()), line.data());
    if (result && !errorPending() && !session.noDisplay) (void)displayValue(result);
    clearError();
    releaseTo(mark);
}

void runLineLoop();

// Runs an open script (null: the console) with the screen flag and log given, then restores
// everything this level changed. The script and the log are closed here.
void runScriptStream(FILE* script, FILE* log, bool display) {
    const bool savedScreen = session.screenOutput;
    FILE* const savedInput = session.scriptInput;
    FILE* const savedLog = session.logFile;
    const bool savedNoDisplay = session.noDisplay;
    session.screenOutput = display;
    session.scriptInput = script;
    session.logFile = log;
    runLineLoop();
    writeChar('\n');
    if (script) std::fclose(script);
    if (log) std::fclose(log);
    session.screenOutput = savedScreen;
    session.scriptInput = savedInput;
    session.logFile = savedLog;
    session.noDisplay = savedNoDisplay;
}

void serveStartupScript() {
    session.startupScriptPending = false;
    FILE* profile = std::fopen(kStartupScript, "r");
    if (profile) runScriptStream(profile, nullptr, true);
}

// Runs lines to the end of the input, or to a line too long to hold ("ws full" left pending).
void runLineLoop() {
    if (session.startupScriptPending) serveStartupScript();
    ScratchArray<char> line;
    for (;;) {
        writeTextUnmarked(session.echoPrefix);
        if (!readScriptLine(line)) break;
        if (!line.empty() && line[line.size() - 1] == kEndOfTransmission) endSession();
        runScriptLine(line);
    }
}

// A script or log name: the boxed text, where an empty name stands for the console.
bool scriptNameOf(Value y, ScratchArray<char>& name) {
    if (y->type != T_BOX) {
        signalError(E_DOMAIN);
        return false;
    }
    name.clear();
    Value text = boxesOf(y)[0];
    return text->count == 0 || fileNameFromText(text, name);
}

// 0!:2 and 0!:3: y the script, x (or null) the log.
Value runScript(Value x, Value y, bool display) {
    ScratchArray<char> scriptName, logName;
    if (!scriptNameOf(y, scriptName) || (x && !scriptNameOf(x, logName))) return nullptr;
    FILE* script = nullptr;
    if (!scriptName.empty() && !(script = openFile(scriptName, "r"))) return nullptr;
    FILE* log = nullptr;
    if (!logName.empty() && !(log = openFile(logName, "a"))) {
        if (script) std::fclose(script);
        return nullptr;
    }
    // Scripts that run themselves nest no deeper than other recursion.
    if (!enterRecursion()) {
        if (script) std::fclose(script);
        if (log) std::fclose(log);
        return nullptr;
    }
    runScriptStream(script, log, display);
    leaveRecursion();
    // Each line's own error is dropped with the line: one still pending is the script's, a
    // line it could not hold.
    return errorPending() ? nullptr : constants.emptyList;
}

}  // namespace

bool readScriptLine(ScratchArray<char>& line) {
    FILE* in = scriptStream();
    if (in == stdin) flushOutput();
    ConsoleInputScope console(in == stdin);
    line.clear();
    int ch = 0;
    bool got = false, held = true;
    while ((ch = std::fgetc(in)) != EOF) {
        got = true;
        if (ch == '\n') break;
        char c = char(ch);
        if (held && !line.push(c)) held = false;
    }
    if (!held) return false;
    if (!got || !appendHostText(line, "", 0)) return false;
    echoLine(line, in == stdin);
    return true;
}

Value runScriptShown(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, monadicRankOf(self), runScriptShown);
    return runScript(nullptr, y, true);
}

Value runScriptShownLogged(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, leftRankOf(self), rightRankOf(self), runScriptShownLogged);
    return runScript(x, y, true);
}

Value runScriptQuiet(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, monadicRankOf(self), runScriptQuiet);
    return runScript(nullptr, y, false);
}

Value runScriptQuietLogged(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, leftRankOf(self), rightRankOf(self), runScriptQuietLogged);
    return runScript(x, y, false);
}

Value exitSession(Value, Value) { endSession(); }
