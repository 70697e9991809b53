// Representations of values: the type code and binary image of a noun (family 3 of !:), the
// atomic, boxed, linear (text record) and tree representations (family 5), and the conversion
// of an atomic representation back to the value, which gerunds rely on.
#pragma once
#include <functional>
#include "arrays/array.h"

// ---- Spellings and operands shared by the representations ----

// The spelling of a function's id as a literal list ("2" ... "6" for the trains).
[[nodiscard]] Value functionSpelling(Value fn);
// How many operands a function holds in f, g, h: 0 for a primitive, 1 for an adverb's derived
// function, 2 for a conjunction's, hook, curried operator or bident, 3 for a fork or trident.
int32_t operandCount(Value fn);
// The i-th operand (0, 1, 2 for f, g, h).
Value operandOf(Value fn, int32_t i);
// The text of a named reference's name: the name itself, or the spelling of an argument name.
[[nodiscard]] Value referenceNameText(Value fn);

// ---- Family 3: type code and binary image ----

// 3!:0: the type word of y's header as an integer scalar.
[[nodiscard]] Value typeCode(Value y);
// 3!:1: the bytes of y's block in the 32-bit little-endian layout, as a literal list.
[[nodiscard]] Value binaryImage(Value y);
// 3!:2: the noun a binary image describes.
[[nodiscard]] Value fromBinaryImage(Value t);

// ---- Atomic and boxed representations ----

// The atomic representation: a noun as the pair "0";y, a primitive as its spelling, any other
// function as the pair spelling;(atomic representations of its operands, each boxed).
[[nodiscard]] Value atomicRep(Value v);
// The value an atomic representation stands for (the conversion that evoke and agenda apply
// to each box of a gerund).
[[nodiscard]] Value atomicToValue(Value r);
// The boxed representation used to display functions: a noun itself, a primitive its spelling,
// a named reference its name, otherwise a boxed list of the parts.
[[nodiscard]] Value boxedRep(Value v);

// ---- Text records and trees ----

// The text record of v under the given name (a literal list; null or "-" for no name).
[[nodiscard]] Value textRecord(Value name, Value v);
// Reads the records of a literal text, assigning the named ones globally; the last record's value.
[[nodiscard]] Value parseRecords(Value t);
// One record as it is read: its name (null for "-"), its value, where it lies in the text (from
// its length digits to its end), and whether it is an atom of a boxed record.
struct ParsedRecord {
    Value name;
    Value value;
    int32_t start;
    int32_t length;
    bool nested;
};
// Called for each record read, nested ones first; false (with an error pending) stops the reading.
using RecordVisitor = std::function<bool(const ParsedRecord&)>;
// Reads the records of a literal text as parseRecords does, handing each to `visit` instead of
// assigning it; the last record's value.
[[nodiscard]] Value visitRecords(Value t, const RecordVisitor& visit);
// The tree drawing of v as a literal table, its root labelled with the given text.
[[nodiscard]] Value treeRep(Value label, Value v);

// The services of families 3 and 5 are declared with the other foreign services
// (host/foreign_services.h).
