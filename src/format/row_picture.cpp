// A value's picture as a tree of row writers, one per distinct value (shared boxes share theirs):
// literal arrays write their own bytes, numeric arrays format one row of atoms at a time by a
// column layout measured once, boxed arrays write rules and their boxes' rows. Sizes are 64-bit
// and saturate far above anything printable.
#include "format/row_picture.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>
#include "arrays/workspace.h"
#include "core/errors.h"
#include "format/display.h"
#include "format/number_format.h"
#include "format/rule.h"
#include "functions/primitive_entries.h"
#include "session/console.h"

namespace {

constexpr int64_t kCeiling = int64_t(1) << 50;
// Boxes nested deeper than this are "limit error", as they are for the format monad.
constexpr int32_t kMaxNesting = 128;

int64_t saturatedAdd(int64_t a, int64_t b) { return a > kCeiling - b ? kCeiling : a + b; }
int64_t saturatedMultiply(int64_t a, int64_t b) {
    if (a == 0 || b == 0) return 0;
    return a > kCeiling / b ? kCeiling : a * b;
}

// A picture: a literal array of some rank whose planes (the leading axes) hold rows of
// `columns` characters. As the contents of a box it is a table: its planes stacked with the
// blank lines between them.
class PictureNode {
public:
    virtual ~PictureNode() = default;
    // Writes row `row` of plane `plane`: exactly `columns` characters.
    virtual void writeLine(int64_t plane, int64_t row) const = 0;

    int64_t rows() const { return rows_; }
    int64_t columns() const { return columns_; }
    int64_t planes() const { return planes_; }
    int32_t rank() const { return int32_t(leading_.size()) + 2; }
    const std::vector<int32_t>& leadingAxes() const { return leading_; }
    // Levels of boxes inside, this one included.
    int32_t boxDepth() const { return boxDepth_; }
    int64_t tableRows() const { return blockHeights_.back(); }

    // Row t of the table: a plane's row, or a blank line between planes.
    void writeTableRow(int64_t t) const {
        int64_t plane = 0;
        for (size_t j = blockHeights_.size() - 1; j > 0; --j) {
            // A block of level j holds blocks of level j-1, each followed by j blank lines.
            int64_t period = blockHeights_[j - 1] + int64_t(j);
            int64_t inner = t % period;
            if (inner >= blockHeights_[j - 1]) return writeRowBlanks(columns_);
            plane = plane * leading_[leading_.size() - j] + t / period;
            t = inner;
        }
        writeLine(plane, t);
    }

protected:
    // leading: the axes before the last two (none for rank 2 or less).
    void setShape(const int32_t* leading, int32_t leadingCount, int64_t rows, int64_t columns, int32_t boxDepth) {
        leading_.assign(leading, leading + leadingCount);
        rows_ = rows;
        columns_ = columns;
        boxDepth_ = boxDepth;
        planes_ = 1;
        for (int32_t axis : leading_) planes_ = saturatedMultiply(planes_, axis);
        // Heights of the nested blocks: a plane, then blocks of planes separated by one blank
        // line, blocks of those separated by two, and so on; no blank lines without rows.
        blockHeights_.assign(1, planes_ == 0 ? 0 : rows);
        for (size_t j = 1; j <= leading_.size(); ++j) {
            int64_t count = leading_[leading_.size() - j], below = blockHeights_.back();
            int64_t height = below == 0 ? 0 : saturatedAdd(saturatedMultiply(count, below), saturatedMultiply(count - 1, int64_t(j)));
            blockHeights_.push_back(height);
        }
    }

private:
    std::vector<int32_t> leading_;
    std::vector<int64_t> blockHeights_;
    int64_t rows_ = 0, columns_ = 0, planes_ = 1;
    int32_t boxDepth_ = 0;
};

// The leading axes, rows and columns of a literal array read as planes of rows.
struct RowShape {
    const int32_t* leading;
    int32_t leadingCount;
    int64_t rows;
    int64_t columns;
};

RowShape rowShapeOf(Value t, int64_t lastAxis) {
    int32_t r = t->rank;
    const int32_t* s = shapeData(t);
    return {s, r > 2 ? r - 2 : 0, r < 2 ? 1 : s[r - 2], lastAxis};
}

class LiteralPicture : public PictureNode {
public:
    explicit LiteralPicture(Value t) : text_(charsOf(t)) {
        RowShape g = rowShapeOf(t, t->rank < 1 ? 1 : shapeData(t)[t->rank - 1]);
        setShape(g.leading, g.leadingCount, g.rows, g.columns, 0);
    }
    void writeLine(int64_t plane, int64_t row) const override {
        writeRowBytes(text_ + (plane * rows() + row) * columns(), columns());
    }

private:
    const char* text_;
};

// Numbers right-aligned in columns one blank apart, as the format monad lays them out.
class NumericPicture : public PictureNode {
public:
    NumericPicture(Value y, const NumericText& text)
        : atoms_(dataOf(y)), stride_(storedElementSize(y->type)), text_(text),
          columnEnd_(size_t(y->rank ? shapeData(y)[y->rank - 1] : 1)) {
        int64_t lineLength = numericColumnEnds(y, text, columnEnd_.data());
        RowShape g = rowShapeOf(y, lineLength);
        setShape(g.leading, g.leadingCount, g.rows, g.columns, 0);
    }
    void writeLine(int64_t plane, int64_t row) const override {
        size_t columns = columnEnd_.size();
        const char* atom = atoms_ + size_t(plane * rows() + row) * columns * size_t(stride_);
        char cell[COMPLEX_CELL];
        int64_t position = 0;
        for (size_t j = 0; j < columns; ++j, atom += stride_) {
            text_.writer(cell, atom);
            int64_t length = int64_t(std::strlen(cell));
            writeRowBlanks(columnEnd_[j] - length - position);
            writeRowBytes(cell, length);
            position = columnEnd_[j];
        }
    }

private:
    const char* atoms_;
    int32_t stride_;
    const NumericText& text_;
    std::vector<int64_t> columnEnd_;
};

// Rule output to the console.
struct ConsoleRule {
    void frame(int32_t index, int64_t count) const { writeRowFrame(index, count); }
    void blanks(int64_t count) const { writeRowBlanks(count); }
};

// A grid of framed cells, each box's table at the top-left corner of its cell; every plane of
// the grid has the same frame.
class BoxedPicture : public PictureNode {
public:
    // cells: the picture of every box of y, in ravel order.
    BoxedPicture(Value y, std::vector<const PictureNode*> cells) : cells_(std::move(cells)) {
        int32_t r = y->rank;
        const int32_t* s = shapeData(y);
        int32_t nr = r < 2 ? 1 : s[r - 2], nc = r < 1 ? 1 : s[r - 1];
        heights_.assign(size_t(nr), 1);
        widths_.assign(size_t(nc), 1);
        int32_t depth = 0;
        for (size_t m = 0; m < cells_.size(); ++m) {
            const PictureNode* cell = cells_[m];
            int64_t& h = heights_[(m / size_t(nc)) % size_t(nr)];
            int64_t& w = widths_[m % size_t(nc)];
            h = std::max(h, saturatedAdd(cell->tableRows(), 1));
            w = std::max(w, saturatedAdd(cell->columns(), 1));
            depth = std::max(depth, cell->boxDepth());
        }
        int64_t height = 1, width = 1;
        for (int64_t h : heights_) {
            ruleLines_.push_back(height - 1);
            height = saturatedAdd(height, h);
        }
        ruleLines_.push_back(height - 1);
        for (int64_t w : widths_) width = saturatedAdd(width, w);
        setShape(s, r > 2 ? r - 2 : 0, height, width, depth + 1);
    }

    void writeLine(int64_t plane, int64_t line) const override {
        // The rule at or above the line: rule i is the top of layout row i, the last the bottom.
        size_t i = size_t(std::upper_bound(ruleLines_.begin(), ruleLines_.end(), line) - ruleLines_.begin()) - 1;
        ConsoleRule out;
        if (ruleLines_[i] == line) {
            int32_t kind = i == 0 ? RULE_TOP : i + 1 == ruleLines_.size() ? RULE_BOTTOM : RULE_SEPARATOR;
            return emitRule(kind, widths_.data(), int32_t(widths_.size()), out);
        }
        int64_t local = line - ruleLines_[i] - 1;
        size_t first = (size_t(plane) * heights_.size() + i) * widths_.size();
        out.frame(BOX_VERTICAL, 1);
        for (size_t j = 0; j < widths_.size(); ++j) {
            const PictureNode* cell = cells_[first + j];
            int64_t used = 0;
            if (local < cell->tableRows()) {
                cell->writeTableRow(local);
                used = cell->columns();
            }
            out.blanks(widths_[j] - 1 - used);
            out.frame(BOX_VERTICAL, 1);
        }
    }

private:
    std::vector<const PictureNode*> cells_;
    std::vector<int64_t> heights_, widths_;
    std::vector<int64_t> ruleLines_;
};

// Builds the pictures of a value and everything in it, one per distinct value.
class PictureBuilder {
public:
    // The picture of y with `depth` boxes around it; null with the error pending on failure,
    // null without one for a value that has no picture.
    const PictureNode* build(Value y, int32_t depth) {
        if (isFunction(y)) {
            Value boxes = functionBoxes(y);
            return boxes ? build(boxes, depth) : nullptr;
        }
        if (!isNoun(y)) return nullptr;
        auto found = pictures_.find(y);
        if (found != pictures_.end()) {
            if (depth + found->second->boxDepth() > kMaxNesting) return failed(E_LIMIT);
            return found->second.get();
        }
        std::unique_ptr<PictureNode> picture = make(y, depth);
        if (!picture) return nullptr;
        return (pictures_[y] = std::move(picture)).get();
    }

private:
    static std::nullptr_t failed(int code) {
        signalError(code);
        return nullptr;
    }

    std::unique_ptr<PictureNode> make(Value y, int32_t depth) {
        if (y->count == 0) {
            Value empty = formatMonad(y, nullptr);
            return empty ? std::make_unique<LiteralPicture>(empty) : nullptr;
        }
        if (y->type == T_CHAR) return std::make_unique<LiteralPicture>(y);
        if (y->type != T_BOX) {
            const NumericText* text = numericTextOf(y->type);
            if (!text) return failed(E_DOMAIN);
            return std::make_unique<NumericPicture>(y, *text);
        }
        if (depth >= kMaxNesting) return failed(E_LIMIT);
        std::vector<const PictureNode*> cells(size_t(y->count));
        for (int32_t m = 0; m < y->count; ++m) {
            const PictureNode* cell = build(boxesOf(y)[m], depth + 1);
            if (!cell) return nullptr;
            cells[size_t(m)] = cell;
        }
        return std::make_unique<BoxedPicture>(y, std::move(cells));
    }

    std::unordered_map<Value, std::unique_ptr<PictureNode>> pictures_;
};

// Prints the planes of the picture, the blank lines of displayValue between them.
bool printPlanes(const PictureNode& picture) {
    if (picture.rows() == 0) return true;
    // A picture is never a value, but its lines and their length are still counts: more than a
    // 32-bit count of either is "limit error" (such a picture's printing would never end).
    if (picture.tableRows() > INT32_MAX || picture.columns() > INT32_MAX) return signalError(E_LIMIT), false;
    const std::vector<int32_t>& leading = picture.leadingAxes();
    std::vector<int32_t> shape(leading);
    shape.push_back(int32_t(std::min<int64_t>(picture.rows(), INT32_MAX)));
    for (int64_t k = 0; k < picture.planes(); ++k) {
        if (k > 0) writeNewlines(blankLinesBefore(k, picture.rank(), shape.data()));
        if (picture.columns() == 0) {
            writeEmptyRows(picture.rows());
        } else {
            for (int64_t r = 0; r < picture.rows() && !errorPending(); ++r) {
                beginRow();
                picture.writeLine(k, r);
                endRow();
            }
        }
        if (errorPending()) return false;
    }
    return true;
}

}  // namespace

bool printPictureRows(Value y) {
    PictureBuilder builder;
    const PictureNode* picture = builder.build(y, 0);
    return picture ? printPlanes(*picture) : false;
}
