// One line of a boxed picture's frame, written through an output that is told which cells are
// frame cells (by their index in the box-drawing table) and which are blanks. The picture
// values and the console's row-by-row display draw their rules with the same code.
#pragma once
#include <cstdint>
#include "format/display.h"

constexpr int32_t BOX_VERTICAL = 9;
constexpr int32_t BOX_HORIZONTAL = 10;

// Left end, then for each column width w the filler w-1 times and a junction, the last junction
// being the right end. Out has frame(index, count) and blanks(count).
template <class Width, class Out>
void emitRule(int32_t kind, const Width* widths, int32_t columns, Out& out) {
    bool content = kind == RULE_CONTENT;
    out.frame(content ? BOX_VERTICAL : kind, 1);
    for (int32_t j = 0; j < columns; ++j) {
        if (content) out.blanks(widths[j] - 1);
        else out.frame(BOX_HORIZONTAL, widths[j] - 1);
        bool last = j + 1 == columns;
        out.frame(content ? BOX_VERTICAL : last ? kind + 2 : kind + 1, 1);
    }
}
