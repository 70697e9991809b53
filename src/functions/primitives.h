// The primitive table: for every primitive id its class, entry points, ranks and inverse.
#pragma once
#include "functions/function.h"

struct PrimitiveEntry {
    uint8_t id;
    uint32_t type;    // class: verb, adverb, conjunction, copula, parenthesis, name-like or noun
    MonadFn monad;
    DyadFn dyad;
    uint8_t monadRank;
    uint8_t leftRank;
    uint8_t rightRank;
    uint8_t inverseId;  // id of the primitive that undoes this one, 0 for none
};

// The entry of an id, or null when the id names no primitive.
const PrimitiveEntry* primitiveEntry(uint8_t id);
// A fresh value for the primitive (the mark value for an id without an entry).
[[nodiscard]] Value primitiveValue(uint8_t id);
// The class-noun entry's value (the alphabet) is installed at start-up.
void setAlphabetValue(Value alphabet);

constexpr uint8_t ID_HOOK = 0xe2;
constexpr uint8_t ID_FORK = 0xe3;
constexpr uint8_t ID_CURRY = 0xe4;
constexpr uint8_t ID_BIDENT = 0xe5;
constexpr uint8_t ID_TRIDENT = 0xe6;
constexpr uint8_t ID_MATRIX_PRODUCT = 0xe7;
