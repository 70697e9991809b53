// Display of values on the console and the pictures the format monad returns.
#pragma once
#include "arrays/array.h"

// Prints y; returns y, or null when an error became pending while printing.
[[nodiscard]] Value displayValue(Value y);
// The monad of format followed by toTable: a literal table.
[[nodiscard]] Value formatTable(Value y);
// A literal array of any rank as a table, planes separated by blank lines.
[[nodiscard]] Value toTable(Value t);
// The picture of a non-empty boxed array.
[[nodiscard]] Value formatBoxed(Value y);
