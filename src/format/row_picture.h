// The session's display of a value, written line by line as each line is drawn: the picture is
// output, not a value, so it is never built whole and may be larger than any block. The lines
// are exactly those of the format monad's picture; frame cells are handed to the console as
// frame cells, so only the console decides how a frame looks.
#pragma once
#include "arrays/array.h"

// Prints the picture of y, planes separated by blank lines; false when an error is pending
// (the picture could not be drawn, or a break stopped the printing).
[[nodiscard]] bool printPictureRows(Value y);
