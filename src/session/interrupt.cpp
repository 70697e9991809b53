// The interrupt key: during start-up it signals "break"; in pipe mode the session loop then
// only ends after the current line; at a terminal it keeps signalling "break", which stops the
// running sentence and keeps the session. Handlers touch nothing but the error code and the
// quit request count.
#include "session/interrupt.h"
#include <csignal>
#include "core/errors.h"
#include "core/state.h"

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

void terminalBreakHandler(int) { requestBreak(); }

}  // namespace

void requestBreak() {
    // A lock-free compare-and-swap: the first error of a sentence still wins, whichever thread
    // or handler gets there first.
    sig_atomic_t none = E_NONE;
    __atomic_compare_exchange_n(&session.errorCode, &none, sig_atomic_t(E_BREAK), false, __ATOMIC_SEQ_CST,
                                __ATOMIC_SEQ_CST);
}

void installBreakHandler() { std::signal(SIGINT, breakHandler); }

void installQuitHandler() { std::signal(SIGINT, quitHandler); }

void installTerminalBreakHandler() {
    struct sigaction action {};
    action.sa_handler = terminalBreakHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
}
