// The tree representation (5!:4): a function drawn as a tree growing from its root at the left
// towards its leaves at the right, with the box-drawing characters of the session. Pieces of
// the drawing are built as strips (lists of columns of equal height) in scratch memory and
// become one literal table at the end.
#include <string>
#include <vector>
#include "arrays/constructors.h"
#include "format/display.h"
#include "functions/primitive_ids.h"
#include "functions/primitives.h"
#include "host/representations.h"
#include "core/errors.h"
#include "core/state.h"

namespace {

struct Table {
    int32_t width = 0;
    std::vector<std::string> rows;  // each exactly width characters
    int32_t height() const { return int32_t(rows.size()); }
};
using Strip = std::vector<Table>;

// The box-drawing characters the drawing uses, read once per tree.
struct TreeChars {
    char h, topLeft, bottomLeft, bar, rightTee, cross, leftTee, bottomTee;
};

TreeChars currentTreeChars() {
    const uint8_t* b = session.boxChars;
    return {char(b[10]), char(b[0]), char(b[6]), char(b[9]), char(b[5]), char(b[4]), char(b[3]), char(b[7])};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a strip can still be part of a drawing that fits in one block. Every strip is part
// of the final table, so a strip larger than a block ends the drawing at once ("limit error")
// instead of being carried up through every level of a deeply nested function.
[[nodiscard]] bool fitsInBlock(const Strip& s) {
    int64_t width = 0;
    for (const Table& t : s) width += t.width;
    if (s.empty() || int64_t(s[0].height()) * width <= session.maxValueBytes) return true;
    signalError(E_LIMIT);
    return false;
}

class TreeBuilder {
public:
    explicit TreeBuilder(TreeChars chars) : c_(chars) {}

    [[nodiscard]] bool strip(Value v, Strip& out);
    Strip joinLabel(const std::string& label, Strip s) const;
    Value picture(const Strip& s) const;

private:
    TreeChars c_;

    Strip textLeaf(const char* text, int32_t n) const;
    [[nodiscard]] bool nounLeaf(Value v, Strip& out) const;
    [[nodiscard]] bool gerundList(Value gerund, bool convert, Strip& out);
    [[nodiscard]] bool childStrip(Value fn, int32_t i, Strip& out);
    Strip stackChildren(const std::vector<Strip>& children) const;
    void addConnector(Table& first) const;
    void setJunctions(std::string& row) const;
};

Strip TreeBuilder::textLeaf(const char* text, int32_t n) const {
    Table t;
    t.width = 2 + n;
    t.rows.push_back(std::string(1, c_.h) + ' ' + std::string(text, size_t(n)));
    return {t};
}

bool TreeBuilder::nounLeaf(Value v, Strip& out) const {
    if (v->type == T_CHAR && v->rank <= 1) {
        out = textLeaf(charsOf(v), v->count);
        return true;
    }
    Value t = formatTable(v);
    if (!t) return false;
    int32_t rows = shapeData(t)[0], cols = shapeData(t)[1];
    // The leaf is part of the drawing: one too large for a block is refused before its rows
    // are built (an empty table may have more rows than host memory could hold).
    if (int64_t(rows) * (2 + int64_t(cols)) > session.maxValueBytes) return signalError(E_LIMIT), false;
    Table leaf;
    leaf.width = 2 + cols;
    for (int32_t r = 0; r < rows; ++r) {
        std::string row = r == rows / 2 ? std::string(1, c_.h) + ' ' : std::string("  ");
        row.append(charsOf(t) + size_t(r) * size_t(cols), size_t(cols));
        leaf.rows.push_back(row);
    }
    out = {leaf};
    return true;
}

// The functions of a gerund as the children of a node labelled "0". The gerund of evoke and
// agenda is already converted (their h); the gerund of a tie is converted box by box.
bool TreeBuilder::gerundList(Value gerund, bool convert, Strip& out) {
    std::vector<Strip> children(static_cast<size_t>(gerund->count));
    for (int32_t i = 0; i < gerund->count; ++i) {
        Value fn = convert ? atomicToValue(boxesOf(gerund)[i]) : boxesOf(gerund)[i];
        if (!fn || !strip(fn, children[size_t(i)])) return false;
    }
    out = joinLabel("0", stackChildren(children));
    return fitsInBlock(out);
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
        if (text) out = textLeaf(charsOf(text), text->count);
        scope.releaseAll();
        return text != nullptr;
    }
    std::vector<Strip> children(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        if (!childStrip(v, i, children[size_t(i)])) return scope.releaseAll(), false;
    Value label = functionSpelling(v);
    if (!label) return false;
    out = joinLabel(std::string(charsOf(label), size_t(label->count)), stackChildren(children));
    scope.releaseAll();
    return fitsInBlock(out);
}

// The children one above the other, their columns aligned, with the connector in front.
Strip TreeBuilder::stackChildren(const std::vector<Strip>& children) const {
    size_t k = children.size(), columns = 0;
    for (const Strip& s : children) columns = s.size() > columns ? s.size() : columns;
    std::vector<int32_t> heights(k), widths(columns, 0);
    for (size_t i = 0; i < k; ++i) {
        heights[i] = children[i][0].height();
        for (size_t j = 0; j < children[i].size(); ++j)
            if (children[i][j].width > widths[j]) widths[j] = children[i][j].width;
    }
    auto firstChar = [&](size_t i, size_t j) {
        if (j >= children[i].size()) return ' ';
        const Table& t = children[i][j];
        return t.height() && t.width ? t.rows[0][0] : ' ';
    };
    auto lastRowFirstChar = [&](size_t i, size_t j) {
        if (j >= children[i].size()) return ' ';
        const Table& t = children[i][j];
        return t.height() == heights[i] && t.height() && t.width ? t.rows.back()[0] : ' ';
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
    Strip result(columns);
    for (size_t j = 0; j < columns; ++j) {
        Table& col = result[j];
        col.width = widths[j];
        for (size_t i = 0; i < k; ++i) {
            const Table* cell = j < children[i].size() ? &children[i][j] : nullptr;
            for (int32_t r = 0; r < heights[i]; ++r) {
                if (!cell || r >= cell->height()) {
                    col.rows.push_back(std::string(size_t(widths[j]), ' '));
                    continue;
                }
                const std::string& row = cell->rows[size_t(r)];
                char pad = !row.empty() && row.back() == c_.h ? c_.h : ' ';
                col.rows.push_back(row + std::string(size_t(widths[j] - cell->width), pad));
            }
        }
    }
    if (columns) addConnector(result[0]);
    return result;
}

void TreeBuilder::addConnector(Table& first) const {
    std::vector<int32_t> branches;
    for (int32_t r = 0; r < first.height(); ++r)
        if (first.width && first.rows[size_t(r)][0] != ' ') branches.push_back(r);
    std::string connector(size_t(first.height()), ' ');
    if (first.height() == 1 || branches.size() == 1) {
        if (!branches.empty()) connector[size_t(branches[0])] = c_.h;
    } else if (!branches.empty()) {
        int32_t top = branches.front(), bottom = branches.back();
        connector[size_t(top)] = c_.topLeft;
        connector[size_t(bottom)] = c_.bottomLeft;
        for (int32_t r = top + 1; r < bottom; ++r) connector[size_t(r)] = c_.bar;
    }
    for (int32_t r = 0; r < first.height(); ++r) first.rows[size_t(r)].insert(0, 1, connector[size_t(r)]);
    ++first.width;
}

Strip TreeBuilder::joinLabel(const std::string& label, Strip s) const {
    std::string text = label.empty() || isDigit(label[0]) ? std::string(1, c_.h)
                                                          : std::string(1, c_.h) + ' ' + label + ' ' + c_.h;
    const Table& first = s[0];
    int32_t top = -1, bottom = -1;
    for (int32_t r = 0; r < first.height(); ++r) {
        if (first.width && first.rows[size_t(r)][0] != ' ') {
            if (top < 0) top = r;
            bottom = r;
        }
    }
    int32_t row = top < 0 ? 0 : top + (bottom - top + 1) / 2;
    Table t;
    t.width = int32_t(text.size());
    for (int32_t r = 0; r < first.height(); ++r) t.rows.push_back(r == row ? text : std::string(text.size(), ' '));
    s.insert(s.begin(), t);
    return s;
}

// Tees and crosses where lines meet, one pass in ravel order: the left neighbour as already
// rewritten, the right neighbour as it was.
void TreeBuilder::setJunctions(std::string& row) const {
    for (size_t i = 0; i < row.size(); ++i) {
        char left = i > 0 ? row[i - 1] : ' ', right = i + 1 < row.size() ? row[i + 1] : ' ';
        char& ch = row[i];
        if (ch == c_.bar && left == c_.h) ch = c_.rightTee;
        if (ch == c_.rightTee && right == c_.h) ch = c_.cross;
        if (ch == c_.bar && right == c_.h) ch = c_.leftTee;
        if (ch == c_.bottomLeft && left == c_.h) ch = c_.bottomTee;
    }
}

Value TreeBuilder::picture(const Strip& s) const {
    int32_t height = s[0].height(), width = 0;
    for (const Table& t : s) width += t.width;
    if (int64_t(height) * width > INT32_MAX) return fail(E_LIMIT);
    int32_t shape[2] = {height, width};
    Value z = allocArray(T_CHAR, height * width, 2, shape);
    if (!z) return nullptr;
    for (int32_t r = 0; r < height; ++r) {
        std::string row;
        for (const Table& t : s) row += t.rows[size_t(r)];
        setJunctions(row);
        row.copy(charsOf(z) + size_t(r) * size_t(width), size_t(width));
    }
    return z;
}

}  // namespace

Value treeRep(Value label, Value v) {
    if (!label || !v) return nullptr;
    TempScope scope;
    TreeBuilder builder(currentTreeChars());
    Strip s;
    if (!builder.strip(v, s)) return scope.keep(nullptr);
    std::string text(charsOf(label), size_t(label->count));
    return scope.keep(builder.picture(builder.joinLabel(text, s)));
}
