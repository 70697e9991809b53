// Builders of the small arrays the unit tests pass to the verbs: integer, boolean and boxed
// arrays from the atoms given, as a list unless a shape is given.
#pragma once
#include <initializer_list>
#include "arrays/workspace.h"

// An array of the type holding the atoms given, of the shape given (a list when none is).
template <class Atom>
Value arrayOf(uint32_t type, Atom* (*atoms)(Value), std::initializer_list<Atom> values,
              std::initializer_list<int32_t> shape) {
    int32_t n = int32_t(values.size());
    int32_t rank = shape.size() ? int32_t(shape.size()) : 1;
    Value z = allocArray(type, n, rank, shape.size() ? shape.begin() : nullptr);
    int32_t i = 0;
    for (Atom v : values) atoms(z)[i++] = v;
    return z;
}

inline Value ints(std::initializer_list<int32_t> values, std::initializer_list<int32_t> shape = {}) {
    return arrayOf(T_INT, intsOf, values, shape);
}

inline Value bools(std::initializer_list<uint8_t> values, std::initializer_list<int32_t> shape = {}) {
    return arrayOf(T_BOOL, bytesOf, values, shape);
}

inline Value boxes(std::initializer_list<Value> contents, std::initializer_list<int32_t> shape = {}) {
    return arrayOf(T_BOX, boxesOf, contents, shape);
}
