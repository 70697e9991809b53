// The tree representation (5!:4): a function drawn as a tree growing from its root at the left
// towards its leaves at the right, with the box-drawing characters of the session. Pieces of
// the drawing are built as strips (columns of equal height side by side) in scratch space, so
// that a refusal is "ws full", and become one literal table at the end.
#include <cstring>
#include "arrays/constructors.h"
#include "arrays/scratch.h"
#include "format/display.h"
#include "functions/primitive_ids.h"
#include "functions/primitives.h"
#include "host/representations.h"
#include "core/errors.h"
#include "core/state.h"

namespace {

// A piece of the drawing: columns of equal height side by side, held as one matrix of
// characters, row after row.
struct Strip {
    int32_t height = 0, width = 0;  // the width is the sum of the columns' widths
    ScratchArray<int32_t> widths;   // of each column, at least one character each
    ScratchArray<char> cells;

    // Room for `rows` rows of `w` characters; false after "ws full".
    [[nodiscard]] bool allocate(int32_t rows, int32_t w) {
        height = rows;
        width = w;
        return cells.allocate(size_t(rows) * size_t(w));
    }
    size_t columns() const { return widths.size(); }
    char* row(int32_t r) { return cells.data() + size_t(r) * size_t(width); }
    const char* row(int32_t r) const { return cells.data() + size_t(r) * size_t(width); }
};

// Strips kept one after the other, each as its height, its columns and its characters.
class StripList {
public:
    [[nodiscard]] bool add(const Strip& s) {
        if (!entries_.push({s.height, s.width, widths_.size(), s.columns(), cells_.size()})) return false;
        size_t offset = 0;
        for (size_t j = 0; j < s.columns(); ++j) {
            if (!widths_.push(s.widths[j]) || !offsets_.push(offset)) return false;
            offset += size_t(s.widths[j]);
        }
        return cells_.append(s.cells.data(), size_t(s.height) * size_t(s.width));
    }
    size_t size() const { return entries_.size(); }
    int32_t height(size_t i) const { return entries_[i].height; }
    size_t columns(size_t i) const { return entries_[i].columns; }
    int32_t columnWidth(size_t i, size_t j) const { return widths_[entries_[i].firstWidth + j]; }
    // Row r of strip i from the start of its column j.
    const char* cell(size_t i, int32_t r, size_t j) const {
        const Entry& e = entries_[i];
        return cells_.data() + e.firstCell + size_t(r) * size_t(e.width) + offsets_[e.firstWidth + j];
    }

private:
    struct Entry {
        int32_t height, width;
        size_t firstWidth, columns, firstCell;
    };
    ScratchArray<Entry> entries_;
    ScratchArray<int32_t> widths_;
    ScratchArray<size_t> offsets_;  // of each column within its strip's rows
    ScratchArray<char> cells_;
};

// The box-drawing characters the drawing uses, read once per tree.
struct TreeChars {
    char h, topLeft, bottomLeft, bar, rightTee, cross, leftTee, bottomTee;
};

TreeChars currentTreeChars() {
    const uint8_t* b = session.boxChars;
    return {char(b[10]), char(b[0]), char(b[6]), char(b[9]), char(b[5]), char(b[4]), char(b[3]), char(b[7])};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a strip of this height and width can still be part of a drawing that fits in one
// block. Every strip is part of the final table, so a strip larger than a block ends the
// drawing at once ("limit error") instead of being carried up through every level of a deeply
// nested function.
[[nodiscard]] bool fitsInBlock(int64_t height, int64_t width) {
    if (height * width <= session.maxValueBytes) return true;
    signalError(E_LIMIT);
    return false;
}

class TreeBuilder {
public:
    explicit TreeBuilder(TreeChars chars) : c_(chars) {}

    [[nodiscard]] bool strip(Value v, Strip& out);
    [[nodiscard]] bool joinLabel(const char* label, int32_t n, const Strip& s, Strip& out) const;
    Value picture(const Strip& s) const;

private:
    TreeChars c_;

    [[nodiscard]] bool textLeaf(const char* text, int32_t n, Strip& out) const;
    [[nodiscard]] bool nounLeaf(Value v, Strip& out) const;
    [[nodiscard]] bool gerundList(Value gerund, bool convert, Strip& out);
    [[nodiscard]] bool childStrip(Value fn, int32_t i, Strip& out);
    [[nodiscard]] bool stackChildren(const StripList& children, Strip& out) const;
    void setJunctions(char* row, size_t n) const;
};

bool TreeBuilder::textLeaf(const char* text, int32_t n, Strip& out) const {
    if (!out.allocate(1, 2 + n) || !out.widths.allocate(1, 2 + n)) return false;
    out.cells[0] = c_.h;
    out.cells[1] = ' ';
    std::memcpy(out.cells.data() + 2, text, size_t(n));
    return true;
}

bool TreeBuilder::nounLeaf(Value v, Strip& out) const {
    if (v->type == T_CHAR && v->rank <= 1) return textLeaf(charsOf(v), v->count, out);
    Value t = formatTable(v);
    if (!t) return false;
    int32_t rows = shapeData(t)[0], cols = shapeData(t)[1];
    // The leaf is part of the drawing: one too large for a block is refused before its rows
    // are built (an empty table may have more rows than host memory could hold).
    if (int64_t(rows) * (2 + int64_t(cols)) > session.maxValueBytes) return signalError(E_LIMIT), false;
    if (!out.allocate(rows, 2 + cols) || !out.widths.allocate(1, 2 + cols)) return false;
    for (int32_t r = 0; r < rows; ++r) {
        char* row = out.row(r);
        row[0] = r == rows / 2 ? c_.h : ' ';
        row[1] = ' ';
        std::memcpy(row + 2, charsOf(t) + size_t(r) * size_t(cols), size_t(cols));
    }
    return true;
}

// The functions of a gerund as the children of a node labelled "0". The gerund of evoke and
// agenda is already converted (their h); the gerund of a tie is converted box by box.
bool TreeBuilder::gerundList(Value gerund, bool convert, Strip& out) {
    StripList children;
    for (int32_t i = 0; i < gerund->count; ++i) {
        Value fn = convert ? atomicToValue(boxesOf(gerund)[i]) : boxesOf(gerund)[i];
        Strip child;
        if (!fn || !strip(fn, child) || !children.add(child)) return false;
    }
    Strip stacked;
    if (!stackChildren(children, stacked) || !joinLabel("0", 1, stacked, out)) return false;
    return fitsInBlock(out.height, out.width);
}

bool isPrimitiveTie(Value v) { return isFunction(v) && idOf(v) == pid::TIE && operandCount(v) == 0; }

bool TreeBuilder::childStrip(Value fn, int32_t i, Strip& out) {
    Value operand = operandOf(fn, i);
    uint8_t id = idOf(fn);
    FunctionBody* body = bodyOf(fn);
    bool tieCurry = id == ID_CURRY && (isPrimitiveTie(body->f) || isPrimitiveTie(body->g));
    if (tieCurry && isNoun(operand) && operand->type == T_BOX && operand->rank <= 1 && operand->count > 0)
        return gerundList(operand, true, out);
    bool gerundOperand = (id == pid::EVOKE || id == pid::AGENDA) && i == 0 && isNoun(operand) && operand->rank <= 1 &&
                         body->h && body->h->type == T_BOX && body->h->count > 0;
    if (gerundOperand) return gerundList(body->h, false, out);
    return strip(operand, out);
}

bool TreeBuilder::strip(Value v, Strip& out) {
    if (isNoun(v)) return nounLeaf(v, out);
    if (!isFunction(v)) return signalError(E_DOMAIN), false;
    TempScope scope;
    Value text = nullptr;
    int32_t n = operandCount(v);
    if (isNamedReference(v)) text = referenceNameText(v);
    else if (n == 0) text = functionSpelling(v);
    if (text || errorPending()) {
        bool made = text && textLeaf(charsOf(text), text->count, out);
        scope.releaseAll();
        return made;
    }
    StripList children;
    for (int32_t i = 0; i < n; ++i) {
        Strip child;
        if (!childStrip(v, i, child) || !children.add(child)) return scope.releaseAll(), false;
    }
    Value label = functionSpelling(v);
    if (!label) return false;
    Strip stacked;
    bool made = stackChildren(children, stacked) && joinLabel(charsOf(label), label->count, stacked, out);
    scope.releaseAll();
    return made && fitsInBlock(out.height, out.width);
}

// The children one above the other, their columns aligned, with the connector in front of the
// first column.
bool TreeBuilder::stackChildren(const StripList& children, Strip& out) const {
    size_t k = children.size(), columns = 0;
    for (size_t i = 0; i < k; ++i) columns = children.columns(i) > columns ? children.columns(i) : columns;
    ScratchArray<int32_t> heights;
    if (!heights.allocate(k) || !out.widths.allocate(columns, 0)) return false;
    if (columns == 0) return out.allocate(0, 0);
    ScratchArray<int32_t>& widths = out.widths;
    for (size_t i = 0; i < k; ++i) {
        heights[i] = children.height(i);
        for (size_t j = 0; j < children.columns(i); ++j)
            if (children.columnWidth(i, j) > widths[j]) widths[j] = children.columnWidth(i, j);
    }
    auto firstChar = [&](size_t i, size_t j) {
        if (j >= children.columns(i) || children.height(i) == 0) return ' ';
        return children.cell(i, 0, j)[0];
    };
    auto lastRowFirstChar = [&](size_t i, size_t j) {
        if (j >= children.columns(i) || children.height(i) == 0) return ' ';
        return children.cell(i, children.height(i) - 1, j)[0];
    };
    // A blank line between two children whose drawings would otherwise touch.
    for (size_t i = 0; i + 1 < k; ++i) {
        for (size_t j = 0; j < columns; ++j) {
            char above = lastRowFirstChar(i, j), below = firstChar(i + 1, j);
            if ((above != ' ' && below == c_.topLeft) || (above == c_.bottomLeft && below != ' ')) {
                ++heights[i];
                break;
            }
        }
    }
    int64_t height = 0, width = 1;  // the connector's column
    for (size_t i = 0; i < k; ++i) height += heights[i];
    for (size_t j = 0; j < columns; ++j) width += widths[j];
    // The label's column still comes in front: a stack too large for a block is refused here.
    if (!fitsInBlock(height, width)) return false;
    if (width > INT32_MAX) return signalError(E_LIMIT), false;
    if (!out.allocate(int32_t(height), int32_t(width))) return false;
    int32_t r0 = 0;
    for (size_t i = 0; i < k; ++i) {
        for (int32_t r = 0; r < heights[i]; ++r) {
            char* row = out.row(r0 + r) + 1;
            for (size_t j = 0; j < columns; ++j) {
                size_t w = size_t(widths[j]);
                if (j >= children.columns(i) || r >= children.height(i)) {
                    std::memset(row, ' ', w);
                } else {
                    const char* cell = children.cell(i, r, j);
                    size_t cw = size_t(children.columnWidth(i, j));
                    char pad = cw && cell[cw - 1] == c_.h ? c_.h : ' ';
                    std::memcpy(row, cell, cw);
                    std::memset(row + cw, pad, w - cw);
                }
                row += w;
            }
        }
        r0 += heights[i];
    }
    // The connector: a line to the one branch, or a bar from the top branch to the bottom one.
    int32_t top = -1, bottom = -1, branches = 0;
    for (int32_t r = 0; r < out.height; ++r) {
        char* row = out.row(r);
        row[0] = ' ';
        if (row[1] != ' ') {
            if (top < 0) top = r;
            bottom = r;
            ++branches;
        }
    }
    if (out.height == 1 || branches == 1) {
        if (branches) out.row(top)[0] = c_.h;
    } else if (branches) {
        out.row(top)[0] = c_.topLeft;
        out.row(bottom)[0] = c_.bottomLeft;
        for (int32_t r = top + 1; r < bottom; ++r) out.row(r)[0] = c_.bar;
    }
    ++widths[0];
    return true;
}

// The label's column in front of a strip, the label in the middle of the first column's
// branches; a label that is a number is drawn as a line alone.
bool TreeBuilder::joinLabel(const char* label, int32_t n, const Strip& s, Strip& out) const {
    bool line = n == 0 || isDigit(label[0]);
    int32_t textWidth = line ? 1 : n + 4;
    int32_t top = -1, bottom = -1;
    for (int32_t r = 0; r < s.height; ++r) {
        if (s.row(r)[0] != ' ') {
            if (top < 0) top = r;
            bottom = r;
        }
    }
    int32_t labelRow = top < 0 ? 0 : top + (bottom - top + 1) / 2;
    if (int64_t(s.width) + textWidth > INT32_MAX) return signalError(E_LIMIT), false;
    if (!out.widths.allocate(s.columns() + 1) || !out.allocate(s.height, s.width + textWidth)) return false;
    out.widths[0] = textWidth;
    for (size_t j = 0; j < s.columns(); ++j) out.widths[j + 1] = s.widths[j];
    for (int32_t r = 0; r < s.height; ++r) {
        char* row = out.row(r);
        if (r != labelRow) {
            std::memset(row, ' ', size_t(textWidth));
        } else if (line) {
            row[0] = c_.h;
        } else {
            row[0] = c_.h;
            row[1] = ' ';
            std::memcpy(row + 2, label, size_t(n));
            row[n + 2] = ' ';
            row[n + 3] = c_.h;
        }
        std::memcpy(row + textWidth, s.row(r), size_t(s.width));
    }
    return true;
}

// Tees and crosses where lines meet, one pass in ravel order: the left neighbour as already
// rewritten, the right neighbour as it was.
void TreeBuilder::setJunctions(char* row, size_t n) const {
    for (size_t i = 0; i < n; ++i) {
        char left = i > 0 ? row[i - 1] : ' ', right = i + 1 < n ? row[i + 1] : ' ';
        char& ch = row[i];
        if (ch == c_.bar && left == c_.h) ch = c_.rightTee;
        if (ch == c_.rightTee && right == c_.h) ch = c_.cross;
        if (ch == c_.bar && right == c_.h) ch = c_.leftTee;
        if (ch == c_.bottomLeft && left == c_.h) ch = c_.bottomTee;
    }
}

Value TreeBuilder::picture(const Strip& s) const {
    int32_t height = s.height, width = s.width;
    if (int64_t(height) * width > INT32_MAX) return fail(E_LIMIT);
    int32_t shape[2] = {height, width};
    Value z = allocArray(T_CHAR, height * width, 2, shape);
    if (!z) return nullptr;
    for (int32_t r = 0; r < height; ++r) {
        char* row = charsOf(z) + size_t(r) * size_t(width);
        std::memcpy(row, s.row(r), size_t(width));
        setJunctions(row, size_t(width));
    }
    return z;
}

}  // namespace

Value treeRep(Value label, Value v) {
    if (!label || !v) return nullptr;
    TempScope scope;
    TreeBuilder builder(currentTreeChars());
    Strip s, labelled;
    if (!builder.strip(v, s) || !builder.joinLabel(charsOf(label), label->count, s, labelled)) return scope.keep(nullptr);
    return scope.keep(builder.picture(labelled));
}
