// Interrupting the interpreter from outside the running sentence.
#pragma once

// Makes the running sentence stop with "break" at its next error check. Async-signal-safe: it
// only stores the error code when none is pending, so it may be called from a signal handler
// or from another thread.
void requestBreak();
