// The integer form of an argument holding lengths, amounts, positions or axes, for the
// structural verbs that convert one before their own work.
#pragma once
#include "arrays/constructors.h"
#include "arrays/workspace.h"

// The one amount that a boolean or integer x of one atom holds, read in place; false for any
// other x. Inside the caller's temporaries scope, the integer copy that converting x would have
// made is counted as made there, so the workspace figures are those of the conversion.
inline bool oneIntegerInPlace(Value x, int32_t& amount) {
    if (x->count != 1 || (x->type != T_INT && x->type != T_BOOL)) return false;
    if (x->type == T_INT) {
        amount = intsOf(x)[0];
        return true;
    }
    amount = bytesOf(x)[0];
    countTemporary(arrayBytes(T_INT, 1, x->rank));
    return true;
}

// f applied to x converted to integers, in a temporaries scope that keeps only f's result; null
// (with the conversion's error) when x does not convert.
template <class F>
[[nodiscard]] Value withIntegers(Value x, F&& f) {
    TempScope scope;
    Value ints = asIntegers(x);
    return scope.keep(ints ? f(ints) : nullptr);
}
