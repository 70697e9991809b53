// The monads of +. and *.: each atom of y becomes a list of two numbers, 9 11 o. y (real and
// imaginary parts) or 10 12 o. y (magnitude and angle), through the rank driver at ranks 1 0.
#include "arrays/constructors.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"

namespace {

Value circlePair(int32_t first, int32_t second, Value y, Value self) {
    if (!y) return nullptr;
    TempScope scope;
    Value selectors = intPair(first, second);
    if (!selectors) return nullptr;
    return scope.keep(dyadAtRank(selectors, y, self, 1, 0, circle));
}

}  // namespace

Value realImag(Value y, Value self) { return circlePair(9, 11, y, self); }
Value magnitudeAngle(Value y, Value self) { return circlePair(10, 12, y, self); }
