/*
 * Keeps the session's one pending error code, where zero means none, and looks up message texts by
 * code.
 */
#include "core/errors.h"
#include "session/console.h"
#include "core/state.h"

namespace {
// Indexed by error code; entry 0 is unused.
const char* const kMessages[ERROR_CODE_COUNT + 1] = {
    nullptr,
    "break",
    "defn error",
    "domain error",
    "ill-formed name",
    "ill-formed number",
    "index error",
    "interface error",
    "length error",
    "limit error",
    "nonce error",
    "not reassignable",
    "open quote",
    "rank error",
    "spelling error",
    "syntax error",
    "system error",
    "value error",
    "ws full",
};
}  // namespace

const char* errorMessage(int code) {
    // Code 18 gives "ws full"; 0, negatives and 19 give null instead of indexing outside the
    // messages.
    return code >= 1 && code <= ERROR_CODE_COUNT ? kMessages[code] : nullptr;
}

void signalError(int code) {
    // Later signals are dropped until clearError: E_RANK after E_DOMAIN leaves 3 pending.
    if (session.errorCode == 0) session.errorCode = code;
}

bool errorPending() { return session.errorCode != 0; }

void clearError() { session.errorCode = 0; }

void reportSystemFault() { writeText("bp\n"); }
