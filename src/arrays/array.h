// The one block layout shared by every value: header, shape, data.
// Logical sizes (arrayBytes) follow the 32-bit layout the system reports and limits on;
// the physical block pads the data to 8 bytes and stores references as native pointers.
#pragma once
#include <cstdint>
#include <cstring>

struct ArrayHeader {
    uint32_t type;
    int32_t refCount;
    int32_t count;
    int32_t rank;
};

using Value = ArrayHeader*;

enum TypeCode : uint32_t {
    T_BOOL = 0x1,
    T_CHAR = 0x2,
    T_INT = 0x4,
    T_FLOAT = 0x8,
    T_COMPLEX = 0x10,
    T_BOX = 0x20,
    T_VERB = 0x40,
    T_ADVERB = 0x80,
    T_CONJ = 0x100,
    T_NAME = 0x200,
    T_LPAR = 0x400,
    T_RPAR = 0x800,
    T_COPULA = 0x1000,
    T_MARK = 0x2000,
    T_SYMTAB = 0x4000,
};

constexpr uint32_t NOUN_MASK = 0x3f;
constexpr uint32_t NUMERIC_MASK = 0x1d;
constexpr uint32_t FUNCTION_MASK = T_VERB | T_ADVERB | T_CONJ;
// Types whose elements are references to other blocks.
constexpr uint32_t REFERENCE_MASK = 0x41e0;
// Types that carry a NUL after their last element.
constexpr uint32_t NUL_TERMINATED_MASK = T_BOOL | T_CHAR | T_NAME;

constexpr int32_t PERMANENT = 0x3fffffff;
constexpr int32_t MAX_RANK = 127;
// The specified largest block, and the default of the session's largest-value setting.
constexpr int32_t MAX_BLOCK_BYTES = 65520;
// The largest figure the setting takes: logical sizes stay 32-bit.
constexpr int32_t MAX_VALUE_BYTES_CEILING = INT32_MAX;
constexpr int32_t RANK_INFINITE = 127;

struct Complex {
    double re, im;
};

struct SymbolEntry {
    Value name;
    Value value;
};

// Logical element size, the figure every size decision and report uses.
// Unknown codes signal "system error" and write "bp" (see core/errors).
int32_t elementSize(uint32_t type);
// Logical block size: 4 × (4 + rank + ⌊(count × elementSize + e + 3) / 4⌋), in 32 bits.
// A size beyond 32 bits reads as INT32_MAX, which no block has (sizes are multiples of 4).
int32_t arrayBytes(uint32_t type, int32_t count, int32_t rank);
// Whether a block of this logical size may be a value under the session's largest-value setting.
bool fitsValueLimit(int32_t logicalBytes);

// Physical element size in this process (references are native pointers).
inline int32_t storedElementSize(uint32_t type);

inline int32_t* shapeData(Value a) { return reinterpret_cast<int32_t*>(a + 1); }
constexpr int32_t dataOffset(int32_t rank) { return (16 + 4 * rank + 7) & ~7; }
inline char* dataOf(Value a) { return reinterpret_cast<char*>(a) + dataOffset(a->rank); }

template <typename T>
inline T* dataAs(Value a) { return reinterpret_cast<T*>(dataOf(a)); }

inline uint8_t* bytesOf(Value a) { return dataAs<uint8_t>(a); }
inline char* charsOf(Value a) { return dataAs<char>(a); }
inline int32_t* intsOf(Value a) { return dataAs<int32_t>(a); }
inline double* floatsOf(Value a) { return dataAs<double>(a); }
inline Complex* complexesOf(Value a) { return dataAs<Complex>(a); }
inline Value* boxesOf(Value a) { return dataAs<Value>(a); }
// Every symbol table is a list (newSymbolTable makes them), so its bindings start where a list's
// data does, without reading the rank.
inline SymbolEntry* entriesOf(Value table) {
    return reinterpret_cast<SymbolEntry*>(reinterpret_cast<char*>(table) + dataOffset(1));
}

inline bool isNoun(Value a) { return (a->type & NOUN_MASK) != 0; }
inline bool isNumeric(Value a) { return (a->type & NUMERIC_MASK) != 0; }
inline bool isFunction(Value a) { return (a->type & FUNCTION_MASK) != 0; }
inline bool isEmpty(Value a) { return a->count == 0; }
inline bool isScalar(Value a) { return a->rank == 0; }
// Length of the first axis; 1 for a scalar.
inline int32_t itemCount(Value a) { return a->rank == 0 ? 1 : shapeData(a)[0]; }
inline bool sameShape(Value a, Value b) {
    return a->rank == b->rank && std::memcmp(shapeData(a), shapeData(b), 4 * size_t(a->rank)) == 0;
}
// Two values without atoms of one type and shape are equal in every respect.
inline bool sameEmptyKind(Value a, Value b) { return a->count == 0 && b->count == 0 && a->type == b->type && sameShape(a, b); }

inline int32_t storedElementSize(uint32_t type) {
    switch (type) {
    case T_BOOL: case T_CHAR: case T_NAME: return 1;
    case T_INT: case T_LPAR: case T_RPAR: case T_COPULA: case T_MARK: return 4;
    case T_FLOAT: return 8;
    case T_COMPLEX: return 16;
    case T_BOX: return sizeof(Value);
    case T_SYMTAB: return sizeof(SymbolEntry);
    case T_VERB: case T_ADVERB: case T_CONJ: return 64;  // sizeof(FunctionBody), checked in function.cpp
    default: return 0;
    }
}
