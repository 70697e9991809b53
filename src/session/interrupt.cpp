// The interrupt key: during start-up it signals "break"; afterwards it only asks the session
// loop to end after the current line. Handlers touch nothing but these two variables.
#include <csignal>
#include "core/errors.h"
#include "core/state.h"
#include "session/interrupt.h"
#include "session/session.h"

namespace {

void breakHandler(int) {
    requestBreak();
    std::signal(SIGINT, breakHandler);
}

void quitHandler(int) {
    session.quitRequestCount = session.quitRequestCount + 1;
    // Not reinstalled: later interrupts are ignored.
    std::signal(SIGINT, SIG_IGN);
}

}  // namespace

void requestBreak() {
    if (session.errorCode == 0) session.errorCode = E_BREAK;
}

void installBreakHandler() { std::signal(SIGINT, breakHandler); }

void installQuitHandler() { std::signal(SIGINT, quitHandler); }
