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
// Row heights and column widths of a boxed array of tables: a boxed list (heights; widths).
[[nodiscard]] Value boxLayout(Value b);

// Rule kinds of drawRule: top, separator, bottom, and the content line between rules.
constexpr int32_t RULE_TOP = 0;
constexpr int32_t RULE_SEPARATOR = 3;
constexpr int32_t RULE_BOTTOM = 6;
constexpr int32_t RULE_CONTENT = 9;
// Writes one picture line of 1 + (sum of widths) characters at destination.
void drawRule(int32_t kind, Value widths, char* destination);

// Blank lines printed before plane k (k > 0) of a literal array of the given rank and shape.
int32_t blankLinesBefore(int64_t k, int32_t rank, const int32_t* shape);

// The boxed array a verb, adverb or conjunction is drawn as: its boxed representation (a
// primitive's spelling in a one-item list); a named reference shows the name's value.
[[nodiscard]] Value functionBoxes(Value fn);
// The picture of a verb, adverb or conjunction, drawn from its boxed representation.
[[nodiscard]] Value functionPicture(Value fn);
