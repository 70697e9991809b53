// The interrupt key and other requests to stop the running sentence.
#pragma once

// Makes the running sentence stop with "break" at its next check for a pending error, unless
// an error is pending already. Async-signal-safe, and safe to call from any thread.
void requestBreak();

// Start-up: the interrupt key signals "break".
void installBreakHandler();
// The session loop of pipe mode: the interrupt key only asks the loop to end after the current line.
void installQuitHandler();
// Terminal mode: the interrupt key signals "break" for as long as the session runs, and blocking
// host calls return early (no restart), so that a waiting sentence notices it.
void installTerminalBreakHandler();
