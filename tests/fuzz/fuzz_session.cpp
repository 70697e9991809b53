#include "fuzz_session.h"
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/time.h>
#include "arrays/workspace.h"
#include "format/display.h"
#include "core/errors.h"
#include "session/session.h"
#include "core/state.h"

namespace fuzz {
namespace {

// Processor time one line may take before it is broken off; far above what any sane sentence
// needs under the sanitizers, and small enough that an endless one costs little of a run.
constexpr long kLineBudgetMicroseconds = 500000;

// The settings a sentence can change through 9!:x, put back after every input.
struct Settings {
    int32_t randomSeed;
    int32_t printPrecision;
    uint8_t boxChars[sizeof session.boxChars];
    char echoPrefix[sizeof session.echoPrefix];
    Value errorMessages;  // held by a reference of the harness, so it is never freed
};

Settings startupSettings;
int64_t baselineBytes = 0;
int64_t baselineBlocks = 0;

// Works like the break key: the running sentence stops at its next allocation.
void onBudgetSpent(int) {
    if (session.errorCode == 0) session.errorCode = E_BREAK;
}

void setBudgetTimer(long microseconds) {
    itimerval timer = {};
    timer.it_value.tv_sec = microseconds / 1000000;
    timer.it_value.tv_usec = microseconds % 1000000;
    setitimer(ITIMER_VIRTUAL, &timer, nullptr);
}

void saveSettings() {
    startupSettings.randomSeed = session.randomSeed;
    startupSettings.printPrecision = session.printPrecision;
    std::memcpy(startupSettings.boxChars, session.boxChars, sizeof session.boxChars);
    std::memcpy(startupSettings.echoPrefix, session.echoPrefix, sizeof session.echoPrefix);
    startupSettings.errorMessages = retain(session.errorMessages);
}

void restoreSettings() {
    session.randomSeed = startupSettings.randomSeed;
    session.printPrecision = startupSettings.printPrecision;
    std::memcpy(session.boxChars, startupSettings.boxChars, sizeof session.boxChars);
    std::memcpy(session.echoPrefix, startupSettings.echoPrefix, sizeof session.echoPrefix);
    if (session.errorMessages != startupSettings.errorMessages) {
        release(session.errorMessages);
        session.errorMessages = retain(startupSettings.errorMessages);
    }
}

// Unbinds every global name, constants too, and empties the erased slots, so that the table is
// as start-up made it and names from earlier inputs never fill it.
void clearGlobalNames() {
    Value table = session.globalTable;
    SymbolEntry* entries = entriesOf(table);
    for (int32_t i = 0; i < table->count; ++i) {
        if (entries[i].value) {
            release(entries[i].name);
            release(entries[i].value);
            entries[i].value = nullptr;
        }
        entries[i].name = nullptr;
    }
}

}  // namespace

void fault(const char* what) {
    std::fprintf(stderr, "fuzz harness: %s\n", what);
    std::abort();
}

void startSession(bool hostServices) {
    static bool started = false;
    if (started) return;
    started = true;
    if (!initialiseWorkspace()) fault("the workspace could not be built");
    session.sessionBaseMark = tempMark();
    session.startupScriptPending = false;
    session.screenOutput = false;
    session.hostServicesOff = !hostServices;
    std::signal(SIGVTALRM, onBudgetSpent);
    saveSettings();
    resetSession();
    baselineBytes = counters.bytesInUse;
    baselineBlocks = liveBlockCount();
}

// An array with more rows than this is not displayed: an empty one is shown as that many empty
// lines, exactly as specified, and that only costs time.
constexpr int64_t kMostRowsShown = 1 << 20;

int64_t rowCount(Value v) {
    int64_t rows = 1;
    for (int32_t i = 0; i + 1 < v->rank; ++i) rows = std::min<int64_t>(rows * shapeData(v)[i], kMostRowsShown + 1);
    return rows;
}

void show(Value v) {
    if (v && !session.noDisplay && (!isNoun(v) || rowCount(v) <= kMostRowsShown)) (void)displayValue(v);
    clearError();  // the session loop reports an error of the display and goes on
}

Value runLine(const char* bytes, size_t n) {
    setBudgetTimer(kLineBudgetMicroseconds);
    Value result = executeLine(bytes, int32_t(n));
    if (session.errorCode == 0) show(result);
    setBudgetTimer(0);
    return session.errorCode == 0 ? result : nullptr;
}

void resetSession() {
    clearError();
    releaseTo(session.sessionBaseMark);
    clearGlobalNames();
    restoreSettings();
    session.noDisplay = false;
}

const char* differenceFromBaseline() {
    if (counters.bytesInUse != baselineBytes) return "7!:0 is not back where it was";
    if (liveBlockCount() != baselineBlocks) return "blocks are left over";
    if (session.recursionDepth != 0 || session.localTable) return "a definition is still active";
    if (session.logFile || session.scriptInput || session.screenOutput) return "script state is left over";
    return nullptr;
}

void endInput() {
    resetSession();
    if (const char* difference = differenceFromBaseline()) fault(difference);
}

}  // namespace fuzz
