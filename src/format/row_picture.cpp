// A value's picture as a tree of row writers, one per distinct value (shared boxes share theirs):
// literal arrays write their own bytes, numeric arrays format one row of atoms at a time by a
// column layout measured once, boxed arrays write rules and their boxes' rows. Sizes are 64-bit
// and saturate far above anything printable.
#include "format/row_picture.h"
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include "arrays/host_memory.h"
#include "arrays/scratch.h"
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

// All the storage of one picture, its nodes and their arrays: cut in turn from blocks of the
// host-memory budget and given back together when the display ends (a value of millions of boxes
// has millions of nodes, each too small to be worth a block of its own, and none is freed early).
class PictureArena {
public:
    PictureArena() = default;
    PictureArena(const PictureArena&) = delete;
    PictureArena& operator=(const PictureArena&) = delete;
    ~PictureArena() {
        for (const Block& block : blocks_) hostFree(block.memory, block.bytes);
    }

    // Room for n elements of T, aligned as malloc aligns; null after "ws full".
    template <class T>
    T* allocate(size_t n) {
        if (n > (SIZE_MAX - kAlignment) / sizeof(T)) return signalError(E_WS_FULL), nullptr;
        return static_cast<T*>(allocateBytes(n * sizeof(T)));
    }

private:
    struct Block {
        void* memory;
        size_t bytes;
    };
    static constexpr size_t kBlockBytes = size_t(1) << 16, kAlignment = alignof(std::max_align_t);

    void* allocateBytes(size_t bytes) {
        bytes = bytes ? (bytes + kAlignment - 1) & ~(kAlignment - 1) : kAlignment;
        // A large array has a block of its own, leaving the current block to the small ones.
        if (bytes > kBlockBytes / 4) return newBlock(bytes);
        if (bytes > kBlockBytes - used_) {
            char* block = static_cast<char*>(newBlock(kBlockBytes));
            if (!block) return nullptr;
            current_ = block;
            used_ = 0;
        }
        void* memory = current_ + used_;
        used_ += bytes;
        return memory;
    }
    void* newBlock(size_t bytes) {
        void* memory = hostAllocate(bytes);
        if (!memory) return signalError(E_WS_FULL), nullptr;
        if (!blocks_.push({memory, bytes})) return hostFree(memory, bytes), nullptr;
        return memory;
    }

    ScratchArray<Block> blocks_;
    char* current_ = nullptr;
    size_t used_ = kBlockBytes;
};

// An array in the arena: its elements and their number.
template <class T>
struct Run {
    T* items = nullptr;
    size_t count = 0;

    // n elements from the arena, each `value`; false after "ws full".
    [[nodiscard]] bool allocate(PictureArena& arena, size_t n, const T& value = T()) {
        items = arena.allocate<T>(n);
        if (!items) return false;
        count = n;
        for (size_t i = 0; i < n; ++i) items[i] = value;
        return true;
    }
    size_t size() const { return count; }
    T& operator[](size_t i) const { return items[i]; }
    T* begin() const { return items; }
    T* end() const { return items + count; }
};

// A picture: a literal array of some rank whose planes (the leading axes) hold rows of
// `columns` characters. As the contents of a box it is a table: its planes stacked with the
// blank lines between them. A node is made empty in the arena, then filled by an init that is
// false after "ws full"; it holds nothing but arena memory, so it is never destroyed.
class PictureNode {
public:
    // Writes row `row` of plane `plane`: exactly `columns` characters.
    virtual void writeLine(int64_t plane, int64_t row) const = 0;

    int64_t rows() const { return rows_; }
    int64_t columns() const { return columns_; }
    int64_t planes() const { return planes_; }
    int32_t rank() const { return int32_t(leading_.size()) + 2; }
    const Run<int32_t>& leadingAxes() const { return leading_; }
    // Levels of boxes inside, this one included.
    int32_t boxDepth() const { return boxDepth_; }
    int64_t tableRows() const { return tableRows_; }

    // Row t of the table: a plane's row, or a blank line between planes.
    void writeTableRow(int64_t t) const {
        int64_t plane = 0;
        for (size_t j = leading_.size(); j > 0; --j) {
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
    ~PictureNode() = default;

    // leading: the axes before the last two (none for rank 2 or less).
    [[nodiscard]] bool setShape(PictureArena& arena, const int32_t* leading, int32_t leadingCount, int64_t rows,
                                int64_t columns, int32_t boxDepth) {
        rows_ = rows;
        columns_ = columns;
        boxDepth_ = boxDepth;
        planes_ = 1;
        tableRows_ = rows;
        // Most pictures are tables: only those of higher rank keep their axes and block heights.
        if (leadingCount == 0) return true;
        size_t n = size_t(leadingCount);
        if (!leading_.allocate(arena, n) || !blockHeights_.allocate(arena, n)) return false;
        for (size_t k = 0; k < n; ++k) planes_ = saturatedMultiply(planes_, leading_[k] = leading[k]);
        // Heights of the nested blocks: a plane, then blocks of planes separated by one blank
        // line, blocks of those separated by two, and so on; no blank lines without rows.
        int64_t below = planes_ == 0 ? 0 : rows;
        for (size_t j = 1; j <= n; ++j) {
            blockHeights_[j - 1] = below;
            int64_t count = leading_[n - j];
            below = below == 0 ? 0 : saturatedAdd(saturatedMultiply(count, below), saturatedMultiply(count - 1, int64_t(j)));
        }
        tableRows_ = below;
        return true;
    }

private:
    Run<int32_t> leading_;
    // blockHeights_[j]: the height of a block of level j, level 0 a plane; the table's is tableRows_.
    Run<int64_t> blockHeights_;
    int64_t rows_ = 0, columns_ = 0, planes_ = 1, tableRows_ = 0;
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
    [[nodiscard]] bool init(PictureArena& arena, Value t) {
        text_ = charsOf(t);
        RowShape g = rowShapeOf(t, t->rank < 1 ? 1 : shapeData(t)[t->rank - 1]);
        return setShape(arena, g.leading, g.leadingCount, g.rows, g.columns, 0);
    }
    void writeLine(int64_t plane, int64_t row) const override {
        writeRowBytes(text_ + (plane * rows() + row) * columns(), columns());
    }

private:
    const char* text_ = nullptr;
};

// Numbers right-aligned in columns one blank apart, as the format monad lays them out.
class NumericPicture : public PictureNode {
public:
    [[nodiscard]] bool init(PictureArena& arena, Value y, const NumericText& text) {
        atoms_ = dataOf(y);
        stride_ = storedElementSize(y->type);
        text_ = &text;
        if (!columnEnd_.allocate(arena, size_t(y->rank ? shapeData(y)[y->rank - 1] : 1))) return false;
        int64_t lineLength = numericColumnEnds(y, text, columnEnd_.begin());
        RowShape g = rowShapeOf(y, lineLength);
        return setShape(arena, g.leading, g.leadingCount, g.rows, g.columns, 0);
    }
    void writeLine(int64_t plane, int64_t row) const override {
        size_t columns = columnEnd_.size();
        const char* atom = atoms_ + size_t(plane * rows() + row) * columns * size_t(stride_);
        char cell[COMPLEX_CELL];
        int64_t position = 0;
        for (size_t j = 0; j < columns; ++j, atom += stride_) {
            text_->writer(cell, atom);
            int64_t length = int64_t(std::strlen(cell));
            writeRowBlanks(columnEnd_[j] - length - position);
            writeRowBytes(cell, length);
            position = columnEnd_[j];
        }
    }

private:
    const char* atoms_ = nullptr;
    int32_t stride_ = 0;
    const NumericText* text_ = nullptr;
    Run<int64_t> columnEnd_;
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
    [[nodiscard]] bool init(PictureArena& arena, Value y, Run<const PictureNode*> cells) {
        cells_ = cells;
        int32_t r = y->rank;
        const int32_t* s = shapeData(y);
        int32_t nr = r < 2 ? 1 : s[r - 2], nc = r < 1 ? 1 : s[r - 1];
        if (!heights_.allocate(arena, size_t(nr), 1) || !widths_.allocate(arena, size_t(nc), 1) ||
            !ruleLines_.allocate(arena, size_t(nr) + 1))
            return false;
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
        for (size_t i = 0; i < heights_.size(); ++i) {
            ruleLines_[i] = height - 1;
            height = saturatedAdd(height, heights_[i]);
        }
        ruleLines_[heights_.size()] = height - 1;
        for (int64_t w : widths_) width = saturatedAdd(width, w);
        return setShape(arena, s, r > 2 ? r - 2 : 0, height, width, depth + 1);
    }

    void writeLine(int64_t plane, int64_t line) const override {
        // The rule at or above the line: rule i is the top of layout row i, the last the bottom.
        size_t i = size_t(std::upper_bound(ruleLines_.begin(), ruleLines_.end(), line) - ruleLines_.begin()) - 1;
        ConsoleRule out;
        if (ruleLines_[i] == line) {
            int32_t kind = i == 0 ? RULE_TOP : i + 1 == ruleLines_.size() ? RULE_BOTTOM : RULE_SEPARATOR;
            return emitRule(kind, widths_.begin(), int32_t(widths_.size()), out);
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
    Run<const PictureNode*> cells_;
    Run<int64_t> heights_, widths_;
    Run<int64_t> ruleLines_;
};

// The picture of each distinct value met, found by the value's address: open addressing with
// linear probing, kept at most half full.
class PictureTable {
public:
    const PictureNode* find(Value key) const {
        if (slots_.empty()) return nullptr;
        for (size_t i = slotOf(key, shift_);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].key == key) return slots_[i].node;
            if (!slots_[i].key) return nullptr;
        }
    }
    // Adds a value not yet in the table; false after "ws full".
    [[nodiscard]] bool insert(Value key, const PictureNode* node) {
        if (2 * (count_ + 1) > slots_.size() && !grow()) return false;
        place(slots_, shift_, {key, node});
        ++count_;
        return true;
    }

private:
    struct Entry {
        Value key;
        const PictureNode* node;
    };

    // The top bits of a Fibonacci hash of the address: 64 - shift of them, one slot number.
    static size_t slotOf(Value key, int shift) {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull) >> shift);
    }
    static void place(ScratchArray<Entry>& slots, int shift, Entry entry) {
        size_t i = slotOf(entry.key, shift);
        while (slots[i].key) i = (i + 1) & (slots.size() - 1);
        slots[i] = entry;
    }
    bool grow() {
        int shift = slots_.empty() ? 64 - 4 : shift_ - 1;
        ScratchArray<Entry> larger;
        if (!larger.allocate(size_t(1) << (64 - shift), Entry{nullptr, nullptr})) return false;
        for (const Entry& entry : slots_)
            if (entry.key) place(larger, shift, entry);
        slots_.swap(larger);
        shift_ = shift;
        return true;
    }

    ScratchArray<Entry> slots_;
    size_t count_ = 0;
    int shift_ = 64;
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
        if (const PictureNode* found = pictures_.find(y)) {
            if (depth + found->boxDepth() > kMaxNesting) return failed(E_LIMIT);
            return found;
        }
        const PictureNode* picture = make(y, depth);
        return picture && pictures_.insert(y, picture) ? picture : nullptr;
    }

private:
    static std::nullptr_t failed(int code) {
        signalError(code);
        return nullptr;
    }

    // A node of type Node in the arena, filled by its init; null after a failure.
    template <class Node, class... Args>
    const PictureNode* create(Args&&... args) {
        Node* memory = arena_.allocate<Node>(1);
        if (!memory) return nullptr;
        Node* node = new (memory) Node;
        return node->init(arena_, std::forward<Args>(args)...) ? node : nullptr;
    }

    const PictureNode* make(Value y, int32_t depth) {
        if (y->count == 0) {
            Value empty = formatMonad(y, nullptr);
            return empty ? create<LiteralPicture>(empty) : nullptr;
        }
        if (y->type == T_CHAR) return create<LiteralPicture>(y);
        if (y->type != T_BOX) {
            const NumericText* text = numericTextOf(y->type);
            if (!text) return failed(E_DOMAIN);
            return create<NumericPicture>(y, *text);
        }
        if (depth >= kMaxNesting) return failed(E_LIMIT);
        Run<const PictureNode*> cells;
        if (!cells.allocate(arena_, size_t(y->count))) return nullptr;
        for (size_t m = 0; m < cells.size(); ++m)
            if (!(cells[m] = build(boxesOf(y)[m], depth + 1))) return nullptr;
        return create<BoxedPicture>(y, cells);
    }

    PictureArena arena_;
    PictureTable pictures_;
};

// Prints the planes of the picture, the blank lines of displayValue between them.
bool printPlanes(const PictureNode& picture) {
    if (picture.rows() == 0) return true;
    // A picture is never a value, but its lines and their length are still counts: more than a
    // 32-bit count of either is "limit error" (such a picture's printing would never end).
    if (picture.tableRows() > INT32_MAX || picture.columns() > INT32_MAX) return signalError(E_LIMIT), false;
    const Run<int32_t>& leading = picture.leadingAxes();
    ScratchArray<int32_t> shape;
    if (!shape.allocate(leading.size() + 1)) return false;
    for (size_t k = 0; k < leading.size(); ++k) shape[k] = leading[k];
    shape[leading.size()] = int32_t(std::min<int64_t>(picture.rows(), INT32_MAX));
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
