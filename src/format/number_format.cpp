// The atom writers (boolean, integer, floating, complex) and the column layout of the format
// monad for numeric arrays. Fast paths: booleans skip the width scan and the text cells (every
// boolean text is one character); other types format each atom once into a fixed-size cell.
#include "format/number_format.h"
#include <charconv>
#include <cstring>
#include "arrays/constructors.h"
#include "format/scratch_buffer.h"
#include "core/state.h"

namespace {

constexpr int32_t kMinPrecision = 1;
constexpr int32_t kMaxPrecision = 20;
// The room first given to each atom's text: a number of six digits with its point and a blank.
constexpr size_t kTypicalTextLength = 8;

int32_t printDigits() {
    int32_t p = session.printPrecision;
    return p < kMinPrecision ? kMinPrecision : p > kMaxPrecision ? kMaxPrecision : p;
}

// The text of one double into a cell of at least FLOAT_CELL bytes; returns its end.
char* writeFloat(char* destination, double d) {
    if (d == 0) d = 0;  // negative zero shows no sign
    // to_chars in general form with a precision gives exactly the text of "%.*g", much faster.
    char host[48];
    *std::to_chars(host, host + sizeof host - 1, d, std::chars_format::general, printDigits()).ptr = 0;
    const char* s = host;
    char* out = destination;
    bool negative = *s == '-';
    if (negative) *out++ = '_';
    if (*s == '-' || *s == '+') ++s;
    if (*s == 'i' || *s == 'I') {
        std::strcpy(destination, negative ? "__" : "_");
        return destination + std::strlen(destination);
    }
    if (*s == 'n' || *s == 'N') {
        std::strcpy(destination, "_.");
        return destination + 2;
    }
    if (*s == '.') *out++ = '0';
    std::strcpy(out, s);
    cleanExponent(destination, false);
    return destination + std::strlen(destination);
}

// Booleans: every text is one character, so columns are one wide and two apart.
Value formatBooleanTable(Value y, Value z, int32_t rows, int32_t columns) {
    const uint8_t* atoms = bytesOf(y);
    char* out = charsOf(z);
    std::memset(out, ' ', size_t(z->count));
    for (int32_t r = 0; r < rows; ++r, out += 2 * columns - 1)
        for (int32_t j = 0; j < columns; ++j) out[2 * j] = *atoms++ ? '1' : '0';
    return z;
}

// The literal result: y's shape with the last axis replaced by the line length, a scalar a list.
Value allocTextTable(Value y, int32_t rows, int32_t lineLength) {
    int32_t rank = y->rank ? y->rank : 1;
    int32_t shape[MAX_RANK];
    if (y->rank) std::memcpy(shape, shapeData(y), sizeof(int32_t) * size_t(y->rank));
    shape[rank - 1] = lineLength;
    return allocArray(T_CHAR, rows * lineLength, rank, shape);
}

// Working space of the column layout: the texts of the atoms one after another, in ravel order
// (so a text's place is the sum of the lengths before it), and the length of each.
struct CellTexts {
    int32_t* columnEnd;
    uint8_t* lengths;
    ScratchBuffer* texts;
    int32_t cellSize;
    int32_t rows;
    int32_t columns;
};

// Turns the widest text of each column into where the column ends, one blank between columns;
// returns the line length.
template <class Position>
Position widthsToColumnEnds(Position* columnEnd, int32_t columns) {
    Position position = 0;
    for (int32_t j = 0; j < columns; ++j) {
        position += columnEnd[j];
        columnEnd[j] = position++;
    }
    return columnEnd[columns - 1];
}

// Formats every atom after the texts before it and finds where each column ends (the widest
// text of the column in any row of any plane, one blank between columns); returns the line
// length, or -1 when the host has no room for the texts.
int32_t writeCells(Value y, AtomWriter writer, CellTexts& t) {
    const char* atoms = dataOf(y);
    size_t stride = size_t(storedElementSize(y->type));
    for (int32_t j = 0; j < t.columns; ++j) t.columnEnd[j] = 1;
    size_t used = 0;
    for (int32_t r = 0, i = 0; r < t.rows; ++r) {
        for (int32_t j = 0; j < t.columns; ++j, ++i) {
            if (used + size_t(t.cellSize) > t.texts->size() && !t.texts->reserve(2 * (used + size_t(t.cellSize))))
                return -1;
            char* cell = t.texts->data() + used;
            writer(cell, atoms + size_t(i) * stride);
            int32_t length = int32_t(std::strlen(cell));
            t.lengths[i] = uint8_t(length);
            used += size_t(length);
            if (length > t.columnEnd[j]) t.columnEnd[j] = length;
        }
    }
    return widthsToColumnEnds(t.columnEnd, t.columns);
}

// Each text right-aligned in its column: it ends on the column's last character.
void placeCells(const CellTexts& t, char* out, int32_t lineLength) {
    std::memset(out, ' ', size_t(t.rows) * size_t(lineLength));
    const char* text = t.texts->data();
    for (int32_t r = 0, i = 0; r < t.rows; ++r, out += lineLength)
        for (int32_t j = 0; j < t.columns; ++j, ++i) {
            std::memcpy(out + t.columnEnd[j] - t.lengths[i], text, t.lengths[i]);
            text += t.lengths[i];
        }
}

}  // namespace

int32_t cleanExponent(char* text, bool keepZero) {
    char* e = std::strchr(text, 'e');
    if (!e) return 0;
    char* p = e + 1;
    if (*p == '-') *p++ = '_';
    char* q = p;
    while (*q == '0' || *q == '+') ++q;
    bool zerosOnly = q > p && !(*q >= '0' && *q <= '9');
    if (keepZero && zerosOnly) *p++ = '0';
    int32_t removed = int32_t(q - p);
    if (removed > 0) std::memmove(p, q, std::strlen(q) + 1);
    return removed;
}

void formatBooleanAtom(char* destination, const void* atom) {
    destination[0] = *static_cast<const uint8_t*>(atom) ? '1' : '0';
    destination[1] = 0;
}

// The digits of "%d" with "_" for the minus sign, without the host's format parsing.
void formatIntegerAtom(char* destination, const void* atom) {
    int32_t v;
    std::memcpy(&v, atom, sizeof v);
    uint32_t magnitude = v < 0 ? 0u - uint32_t(v) : uint32_t(v);
    char digits[10];
    int32_t n = 0;
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    char* out = destination;
    if (v < 0) *out++ = '_';
    while (n > 0) *out++ = digits[--n];
    *out = 0;
}

void formatFloatAtom(char* destination, const void* atom) {
    double d;
    std::memcpy(&d, atom, sizeof d);
    writeFloat(destination, d);
}

void formatComplexAtom(char* destination, const void* atom) {
    Complex c;
    std::memcpy(&c, atom, sizeof c);
    char* end = writeFloat(destination, c.re);
    if (c.im == 0) return;
    *end++ = 'j';
    writeFloat(end, c.im);
}

Value formatNumericTable(Value y, int32_t cellSize, AtomWriter writer) {
    int32_t n = y->count;
    int32_t columns = y->rank ? shapeData(y)[y->rank - 1] : 1;
    if (n == 0 || columns == 0) return allocShaped(T_CHAR, y);
    int32_t rows = n / columns;
    if (y->type == T_BOOL) {
        Value z = allocTextTable(y, rows, 2 * columns - 1);
        return z ? formatBooleanTable(y, z, rows, columns) : nullptr;
    }
    // End offset of each column within a line, then the length of each text; the texts apart,
    // in room that grows as they are written (most are far shorter than a cell).
    ScratchBuffer scratch(sizeof(int32_t) * size_t(columns) + size_t(n));
    ScratchBuffer textRoom(size_t(n) * kTypicalTextLength + size_t(cellSize));
    if (!scratch.ok() || !textRoom.ok()) return nullptr;
    CellTexts texts{reinterpret_cast<int32_t*>(scratch.data()),
                    reinterpret_cast<uint8_t*>(scratch.data() + sizeof(int32_t) * size_t(columns)), &textRoom, cellSize,
                    rows, columns};
    int32_t lineLength = writeCells(y, writer, texts);
    if (lineLength < 0) return nullptr;
    Value z = allocTextTable(y, rows, lineLength);
    if (z) placeCells(texts, charsOf(z), lineLength);
    return z;
}

const NumericText* numericTextOf(uint32_t type) {
    static constexpr NumericText kTexts[] = {
        {T_BOOL, BOOL_CELL, formatBooleanAtom},
        {T_INT, INT_CELL, formatIntegerAtom},
        {T_FLOAT, FLOAT_CELL, formatFloatAtom},
        {T_COMPLEX, COMPLEX_CELL, formatComplexAtom},
    };
    for (const NumericText& text : kTexts)
        if (text.type == type) return &text;
    return nullptr;
}

int64_t numericColumnEnds(Value y, const NumericText& text, int64_t* columnEnd) {
    int32_t columns = y->rank ? shapeData(y)[y->rank - 1] : 1;
    const char* atoms = dataOf(y);
    size_t stride = size_t(storedElementSize(y->type));
    char cell[COMPLEX_CELL];
    for (int32_t j = 0; j < columns; ++j) columnEnd[j] = 1;
    for (int32_t i = 0; i < y->count; ++i) {
        text.writer(cell, atoms + size_t(i) * stride);
        int64_t length = int64_t(std::strlen(cell));
        if (length > columnEnd[i % columns]) columnEnd[i % columns] = length;
    }
    return widthsToColumnEnds(columnEnd, columns);
}
