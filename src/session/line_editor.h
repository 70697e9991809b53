// The line reader of terminal mode: libedit's editor with history kept in the user's home
// folder when the build has libedit, plain reads of the terminal otherwise.
#pragma once
#include <string>
#include "session/terminal.h"

void openLineEditor();
// Shows the prompt and reads one line without its newline.
TerminalRead readEditedLine(const char* prompt, ScratchArray<char>& line);
// True when the reader shows input typed ahead itself, so that the terminal need not echo it.
bool lineEditorShowsTypedAhead();
// Lets the terminal go.
void closeLineEditor();
// Prompt and read with the terminal's own line editing, without libedit.
TerminalRead readPlainLine(const char* prompt, ScratchArray<char>& line);
