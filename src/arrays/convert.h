// Conversion between the numeric types: upward always exact, downward only when every element
// is representable within the conversion fuzz.
#pragma once
#include "arrays/workspace.h"

// Returns false when the conversion is not possible (nothing signalled, unless an allocation failed).
[[nodiscard]] bool convertTo(uint32_t t, Value x, Value& result);
[[nodiscard]] Value convertOrDomain(uint32_t t, Value x);
[[nodiscard]] Value convertIfPossible(uint32_t t, Value x);
[[nodiscard]] Value demoteExact(Value x);
bool fuzzyEqual(double a, double b);
bool negligibleImaginary(double re, double im);
