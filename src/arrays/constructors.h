// Small constructors, scalar accessors and argument checks used throughout the interpreter.
#pragma once
#include "arrays/workspace.h"

[[nodiscard]] Value scalarInt(int32_t n);
[[nodiscard]] Value scalarOf(uint32_t type, int32_t v);
[[nodiscard]] Value scalarChar(uint8_t c);
[[nodiscard]] Value scalarFloat(double d);
[[nodiscard]] Value scalarBool(bool b);  // the permanent zero or one
[[nodiscard]] Value scalarComplex(double re, double im);
[[nodiscard]] Value scalarBox(Value contents);  // holds contents by reference
[[nodiscard]] Value nameFromId(uint8_t id);
[[nodiscard]] Value charList(int32_t n, const char* bytes);
[[nodiscard]] Value charListFromC(const char* text);
[[nodiscard]] Value intPair(int32_t a, int32_t b);
[[nodiscard]] Value intProgression(int32_t n, int32_t start, int32_t step);
[[nodiscard]] Value itemIndices(Value y);
[[nodiscard]] Value fillAtom(Value y);
// A new array of y's type, rank and shape, data uninitialised (zeroed for reference types).
[[nodiscard]] Value allocLike(Value y);
// A new array of the given type with y's rank and shape.
[[nodiscard]] Value allocShaped(uint32_t type, Value y);

// Returns false (with the error signalled) when y is not a usable integer scalar.
[[nodiscard]] bool scalarIntArg(Value y, int32_t& out);
// y as integers: y itself when it is integer already, else converted (domain error if it is not
// numeric or not integral). The integer case is settled in line, as the control list of every
// explicit line reads it.
[[nodiscard]] Value asIntegersInGeneral(Value y);
[[nodiscard]] inline Value asIntegers(Value y) { return y && y->type == T_INT ? y : asIntegersInGeneral(y); }
[[nodiscard]] Value requireNoun(Value x);
[[nodiscard]] Value requireText(Value y);
int32_t atomsPerItem(Value y);
int32_t productOf(int32_t r, const int32_t* lengths);
bool allTrue(Value b);
bool isNamedReference(Value f);
