// The atomic-function driver: common type resolution, whole-array element loops with
// trailing-axis agreement, and the tolerant comparisons used throughout the interpreter.
#pragma once
#include "arrays/workspace.h"

// Both arguments are replaced in place by their converted forms; 0 after an error.
uint32_t resolveDyadTypes(Value& x, Value& y, uint32_t minType);
uint32_t resolveMonadType(Value& y, uint32_t minType);

[[nodiscard]] Value demoteToInteger(Value z);

bool tolerantEqual(double a, double b);
bool tolerantLess(double a, double b);
bool tolerantLessEqual(double a, double b);
double tolerantFloor(double a);
double tolerantCeiling(double a);
bool complexTolerantEqual(Complex x, Complex y);

// Integer arguments of operators, limited to ±limit (infinities become ±limit).
[[nodiscard]] Value integerArgument(int32_t limit, Value y);

// The sum over the first axis, used by +/.
[[nodiscard]] Value sumItems(Value y);
// The match rule of -: as a plain truth value.
bool matchValues(Value x, Value y);
