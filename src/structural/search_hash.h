// Hash codes of items for the searching verbs: the one-byte Pearson code and the wider keys the
// lookup tables are built on. Each key is a function of exactly the bytes the one-byte code is
// computed from, so a candidate found through a key is one the code would also have offered.
#pragma once
#include <cstddef>
#include <cstdint>
#include "arrays/array.h"
#include "arrays/scratch.h"

// The fixed permutation of the 256 byte values that drives the one-byte code.
extern const uint8_t kPearsonTable[256];

inline uint8_t pearsonFeed(uint8_t code, uint8_t byte) { return kPearsonTable[code ^ byte]; }
uint8_t pearsonCode(const void* bytes, size_t n);

// The five most significant bytes of a double (sign, exponent and the top 28 bits of the
// fraction) as a 40-bit number, with a value equal to 0 taken as +0: what fuzzy search hashes.
uint64_t fuzzyKey(double v);
// The one-byte code of those five bytes, fed least significant first (little-endian order).
uint8_t fuzzyKeyCode(uint64_t key);
inline uint8_t fuzzyCode(double v) { return fuzzyKeyCode(fuzzyKey(v)); }

// The byte stream a boxed item is hashed by: for each box, the content's type (numeric types
// as NUMERIC_MASK) unless the content is empty, its shape, and its characters when literal.
// Numbers are not part of it, since boxed items are compared by match. False after "ws full".
[[nodiscard]] bool boxedItemStream(const Value* boxes, int32_t n, ScratchArray<uint8_t>& stream);
uint8_t boxedItemCode(const Value* boxes, int32_t n);

// A 64-bit hash of n bytes, for keys whose equality is verified byte by byte.
uint64_t hashBytes(const void* bytes, size_t n);

// Open-addressing table from 64-bit keys to chains of item indices in ascending order.
// Insert items from the last to the first; then head(key) is the smallest index with that key.
// A slot holds its key beside its chain's head, so that a probe of a table larger than the
// caches costs one miss, not two. A table whose room the host refused is not ok() ("ws full").
class ChainTable {
public:
    explicit ChainTable(int32_t items);
    bool ok() const { return slots_.data() != nullptr; }
    void insertFront(uint64_t key, int32_t index);
    int32_t head(uint64_t key) const {
        for (uint32_t s = slotOf(key);; s = (s + 1) & mask_) {
            if (slots_[s].head < 0) return -1;
            if (slots_[s].key == key) return slots_[s].head;
        }
    }
    int32_t next(int32_t index) const { return next_[size_t(index)]; }
    // Starts fetching the slot where a probe for key begins, for a loop that will look it up soon.
    void prefetch(uint64_t key) const { __builtin_prefetch(&slots_[slotOf(key)]); }

private:
    struct Slot {
        uint64_t key;
        int32_t head;
    };
    uint32_t slotOf(uint64_t key) const {
        return uint32_t((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
    }
    ScratchArray<Slot> slots_;
    ScratchArray<int32_t> next_;
    uint32_t mask_ = 0;
    int shift_ = 0;
};

// Open-addressing table from 64-bit keys to the first index inserted with each key.
class FirstIndexTable {
public:
    explicit FirstIndexTable(int32_t items);
    bool ok() const { return slots_.data() != nullptr; }
    void insert(uint64_t key, int32_t index) {
        uint32_t s = slotOf(key);
        while (slots_[s].index >= 0) {
            if (slots_[s].key == key) return;
            s = (s + 1) & mask_;
        }
        slots_[s] = {key, index};
    }
    int32_t find(uint64_t key) const {
        for (uint32_t s = slotOf(key);; s = (s + 1) & mask_) {
            if (slots_[s].index < 0) return -1;
            if (slots_[s].key == key) return slots_[s].index;
        }
    }
    void prefetch(uint64_t key) const { __builtin_prefetch(&slots_[slotOf(key)]); }

private:
    struct Slot {
        uint64_t key;
        int32_t index;
    };
    uint32_t slotOf(uint64_t key) const { return uint32_t((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask_; }
    ScratchArray<Slot> slots_;
    uint32_t mask_ = 0;
    int shift_ = 0;
};
