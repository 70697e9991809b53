// The integer form of an argument holding lengths, amounts, positions or axes, for the
// structural verbs that convert one before their own work.
#pragma once
#include "arrays/constructors.h"
#include "arrays/workspace.h"

// f applied to x converted to integers, in a temporaries scope that keeps only f's result; null
// (with the conversion's error) when x does not convert.
template <class F>
[[nodiscard]] Value withIntegers(Value x, F&& f) {
    TempScope scope;
    Value ints = asIntegers(x);
    return scope.keep(ints ? f(ints) : nullptr);
}
