// Boxed pictures: each box's contents drawn as a table and framed in a grid of line-drawing
// characters (session.boxChars); nesting shows as frames within frames. The first plane's
// frame is drawn once and copied to the others; the layout is found in one pass over the boxes.
#include <climits>
#include <cstring>
#include "arrays/constructors.h"
#include "format/display.h"
#include "core/errors.h"
#include "core/state.h"
#include "format/rule.h"

namespace {

// Each level of nesting adds two lines and two columns, so a picture nested this deep can
// never fit in a block; refusing here keeps the recursion shallow.
constexpr int32_t kMaxNesting = 128;
int32_t nestingDepth = 0;

int32_t layoutRows(Value y) { return y->rank < 2 ? 1 : shapeData(y)[y->rank - 2]; }
int32_t layoutColumns(Value y) { return y->rank < 1 ? 1 : shapeData(y)[y->rank - 1]; }

int64_t sumOf(Value list) {
    int64_t total = 0;
    for (int32_t i = 0; i < list->count; ++i) total += intsOf(list)[i];
    return total;
}

// The contents of every box as a table, in a boxed array of y's shape. The tables lie side by
// side in the picture, so once together they outgrow a block the picture is refused, before
// boxes that share one long value have each been drawn.
Value boxedTables(Value y) {
    Value b = allocShaped(T_BOX, y);
    if (!b) return nullptr;
    int64_t tableBytes = 0;
    for (int32_t m = 0; m < y->count; ++m) {
        Value table = formatTable(boxesOf(y)[m]);
        if (!(boxesOf(b)[m] = table)) return nullptr;
        tableBytes += table->count;
        if (tableBytes > session.maxValueBytes) return fail(E_LIMIT);
    }
    return b;
}

void drawFrame(char* plane, Value heights, Value widths, int64_t height, int64_t width) {
    for (int64_t line = 0; line < height - 1; ++line) drawRule(RULE_CONTENT, widths, plane + line * width);
    drawRule(RULE_TOP, widths, plane);
    int64_t line = 0;
    for (int32_t i = 0; i + 1 < heights->count; ++i) {
        line += intsOf(heights)[i];
        drawRule(RULE_SEPARATOR, widths, plane + line * width);
    }
    drawRule(RULE_BOTTOM, widths, plane + (height - 1) * width);
}

void copyTable(Value table, char* destination, int64_t lineWidth) {
    int32_t rows = shapeData(table)[0], columns = shapeData(table)[1];
    const char* in = charsOf(table);
    for (int32_t r = 0; r < rows; ++r, in += columns) std::memcpy(destination + r * lineWidth, in, size_t(columns));
}

// Each table at the top-left corner of its cell, just inside the rules above and to its left.
void placeTables(char* picture, Value b, Value heights, Value widths, int64_t planeBytes, int64_t width) {
    int32_t nr = heights->count, nc = widths->count;
    for (int32_t m = 0; m < b->count; picture += planeBytes) {
        int64_t top = 1;
        for (int32_t i = 0; i < nr; top += intsOf(heights)[i++]) {
            int64_t left = 1;
            for (int32_t j = 0; j < nc; left += intsOf(widths)[j++], ++m)
                copyTable(boxesOf(b)[m], picture + top * width + left, width);
        }
    }
}

Value drawPicture(Value y) {
    Value b = boxedTables(y);
    Value layout = b ? boxLayout(b) : nullptr;
    if (!layout) return nullptr;
    Value heights = boxesOf(layout)[0], widths = boxesOf(layout)[1];
    int64_t height = 1 + sumOf(heights), width = 1 + sumOf(widths);
    int64_t planes = y->count / (int64_t(heights->count) * widths->count);
    if (height > INT32_MAX || width > INT32_MAX) return fail(E_LIMIT);
    int64_t planeBytes = height * width;
    if (planeBytes > INT32_MAX || planes > INT32_MAX / planeBytes) return fail(E_LIMIT);

    int32_t rank = y->rank < 2 ? 2 : y->rank;
    int32_t shape[MAX_RANK];
    for (int32_t i = 0; i < rank - 2; ++i) shape[i] = shapeData(y)[i];
    shape[rank - 2] = int32_t(height);
    shape[rank - 1] = int32_t(width);
    Value z = allocArray(T_CHAR, int32_t(planes * planeBytes), rank, shape);
    if (!z) return nullptr;
    char* first = charsOf(z);
    drawFrame(first, heights, widths, height, width);
    for (int64_t p = 1; p < planes; ++p) std::memcpy(first + p * planeBytes, first, size_t(planeBytes));
    placeTables(first, b, heights, widths, planeBytes, width);
    return z;
}

}  // namespace

namespace {

// Rule output into a picture line: the box characters' bytes and blanks.
struct LineWriter {
    char* out;
    void frame(int32_t index, int64_t count) {
        std::memset(out, session.boxChars[index], size_t(count));
        out += count;
    }
    void blanks(int64_t count) {
        std::memset(out, ' ', size_t(count));
        out += count;
    }
};

}  // namespace

void drawRule(int32_t kind, Value widths, char* destination) {
    LineWriter line{destination};
    emitRule(kind, intsOf(widths), widths->count, line);
}

Value boxLayout(Value b) {
    int32_t nr = layoutRows(b), nc = layoutColumns(b);
    Value heights = allocList(T_INT, nr), widths = allocList(T_INT, nc);
    Value layout = allocList(T_BOX, 2);
    if (!heights || !widths || !layout) return nullptr;
    int32_t* h = intsOf(heights);
    int32_t* w = intsOf(widths);
    std::memset(h, 0, sizeof(int32_t) * size_t(nr));
    std::memset(w, 0, sizeof(int32_t) * size_t(nc));
    for (int32_t m = 0; m < b->count;)
        for (int32_t i = 0; i < nr; ++i)
            for (int32_t j = 0; j < nc; ++j, ++m) {
                const int32_t* s = shapeData(boxesOf(b)[m]);
                if (s[0] > h[i]) h[i] = s[0];
                if (s[1] > w[j]) w[j] = s[1];
            }
    // Each row and column gains one line for its rule; a table as long as a count can be has
    // no room for it.
    auto addRule = [](int32_t* sizes, int32_t n) {
        for (int32_t k = 0; k < n; ++k) {
            if (sizes[k] == INT32_MAX) return false;
            ++sizes[k];
        }
        return true;
    };
    if (!addRule(h, nr) || !addRule(w, nc)) return fail(E_LIMIT);
    boxesOf(layout)[0] = heights;
    boxesOf(layout)[1] = widths;
    return layout;
}

Value formatBoxed(Value y) {
    if (!y) return nullptr;
    if (nestingDepth >= kMaxNesting) return fail(E_LIMIT);
    ++nestingDepth;
    TempScope scope;
    Value z = scope.keep(drawPicture(y));
    --nestingDepth;
    return z;
}
