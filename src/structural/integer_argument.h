// The integer form of an argument holding lengths, amounts, positions or axes, for the
// structural verbs that convert one before their own work.
#pragma once
#include "arrays/constructors.h"
#include "arrays/workspace.h"
#include "core/errors.h"
#include "core/state.h"

// f(ints, shaped) with x's atoms as integers, in a temporaries scope that keeps only f's result:
// `ints` the integer data and `shaped` an array of x's count, rank and shape (the converted copy,
// or x itself). Null (with the conversion's error) when x does not convert. One boolean atom (a
// count or amount computed by a comparison, the usual case in loops) is read in place: the integer
// copy that converting it would make is counted where it would live, so the workspace figures are
// those of the conversion.
template <class F>
[[nodiscard]] Value withIntegers(Value x, F&& f) {
    TempScope scope;
    if (x->count == 1 && x->type == T_BOOL && session.errorCode == 0) {  // no error pending
        int32_t one = bytesOf(x)[0];
        countTemporary(intAtomArrayBytes(x->rank));
        return scope.keep(f(static_cast<const int32_t*>(&one), x));
    }
    Value ints = asIntegers(x);
    return scope.keep(ints ? f(static_cast<const int32_t*>(intsOf(ints)), ints) : nullptr);
}

// withIntegers(x, f) for x one boolean atom and an f that registers its result, a value without
// references, and nothing else besides (the short list paths of #, {. and }.), without the scope.
// When both registrations fit in the current blocks of both stacks, keeping the result would move
// it into the slot and counted depth of the integer copy and give the copy's bytes back, so the
// copy is counted in use only while f makes the result, without a slot. Otherwise withIntegers.
template <class F>
[[nodiscard]] Value withBooleanAtomForLeaf(Value x, F&& f) {
    if (session.errorCode != 0 || !roomForRegistrations(2)) return withIntegers(x, f);
    int32_t mark = tempMark();
    int32_t one = bytesOf(x)[0];
    constexpr int32_t bytes = intAtomArrayBytes(0);
    countAllocatedBytes(bytes);
    Value z = f(static_cast<const int32_t*>(&one), x);
    counters.bytesInUse -= bytes;
    if (!z) releaseTo(mark);
    return z;
}
