// Numbers as text: the atom writers every part uses to show a number, and the column layout
// the format monad gives numeric arrays.
#pragma once
#include "arrays/array.h"

// Text cell sizes reserved per atom; no writer produces more than its cell holds (NUL included).
constexpr int32_t BOOL_CELL = 2;
constexpr int32_t INT_CELL = 12;
constexpr int32_t FLOAT_CELL = 29;
constexpr int32_t COMPLEX_CELL = 2 * FLOAT_CELL;

// Each writer fills the cell at destination with a NUL-terminated text for the atom at atom.
using AtomWriter = void (*)(char* destination, const void* atom);
void formatBooleanAtom(char* destination, const void* atom);
void formatIntegerAtom(char* destination, const void* atom);
void formatFloatAtom(char* destination, const void* atom);
void formatComplexAtom(char* destination, const void* atom);

// The exponent clean-up shared by the default floating text and the fields of the dyad:
// rewrites text in place (a minus after "e" becomes "_", the "+" and zeros that follow go).
// With keepZero an exponent of zeros only keeps one "0". Returns the number of bytes removed.
int32_t cleanExponent(char* text, bool keepZero);

// The text of one numeric type: its cell size and its atom writer.
struct NumericText {
    uint32_t type;
    int32_t cellSize;
    AtomWriter writer;
};
// The text of a numeric type, or null for any other type.
const NumericText* numericTextOf(uint32_t type);

// Where each column of the format monad's picture of the non-empty numeric array y ends (one
// past its last character), found without building the picture: the atoms are formatted one at
// a time. columnEnd has one entry per column; returns the line length.
int64_t numericColumnEnds(Value y, const NumericText& text, int64_t* columnEnd);

// The literal result of the format monad for a numeric array: y's shape with the last axis
// replaced by the line length (a scalar gives a list), columns right-aligned, one blank apart.
[[nodiscard]] Value formatNumericTable(Value y, int32_t cellSize, AtomWriter writer);

// The dyad's post-processing of one host-formatted field: "_" for minus, the spellings of
// infinity and NaN, the exponent clean-up. Writes a NUL-terminated field into destination
// (room for the text plus two bytes, and at least width + 1) and returns its length.
int32_t finishField(int32_t width, char* destination, const char* text);
