// Pearson codes, fuzzy keys and the chained lookup table used by index-of.
#include "structural/search_hash.h"
#include <array>
#include <bit>
#include <cstring>

namespace {

// A fixed shuffle of 0..255 (Fisher-Yates driven by a 32-bit linear congruential sequence).
constexpr std::array<uint8_t, 256> makePearsonTable() {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[size_t(i)] = uint8_t(i);
    uint32_t state = 0x2545F491u;
    for (int i = 255; i > 0; --i) {
        state = state * 1664525u + 1013904223u;
        // The shift skips the low bits of the state, which repeat with short periods in a
        // power-of-two congruential sequence. The remainder keeps j within 0..i, so each swap
        // leaves a permutation.
        int j = int((state >> 8) % uint32_t(i + 1));
        uint8_t swap = t[size_t(i)];
        t[size_t(i)] = t[size_t(j)];
        t[size_t(j)] = swap;
    }
    return t;
}

constexpr std::array<uint8_t, 256> kTable = makePearsonTable();

bool appendWord(ScratchArray<uint8_t>& stream, uint32_t word) {
    uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    return stream.append(bytes, 4);
}

// Xor-shifts and multiplications by odd constants can each be undone, so different inputs never
// give the same output.
uint64_t mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
}

}  // namespace

const uint8_t kPearsonTable[256] = {
#define ROW(i) kTable[i], kTable[i + 1], kTable[i + 2], kTable[i + 3], kTable[i + 4], kTable[i + 5], \
               kTable[i + 6], kTable[i + 7]
    ROW(0),   ROW(8),   ROW(16),  ROW(24),  ROW(32),  ROW(40),  ROW(48),  ROW(56),
    ROW(64),  ROW(72),  ROW(80),  ROW(88),  ROW(96),  ROW(104), ROW(112), ROW(120),
    ROW(128), ROW(136), ROW(144), ROW(152), ROW(160), ROW(168), ROW(176), ROW(184),
    ROW(192), ROW(200), ROW(208), ROW(216), ROW(224), ROW(232), ROW(240), ROW(248),
#undef ROW
};

uint8_t pearsonCode(const void* bytes, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint8_t code = 0;
    for (size_t i = 0; i < n; ++i) code = pearsonFeed(code, p[i]);
    return code;
}

uint64_t fuzzyKey(double v) {
    if (v == 0) v = 0.0;  // -0 hashes as +0
    // Dropping the low 24 bits gives 1.0 the key 0x3FF0000000. Close values usually share a key,
    // but two on either side of a multiple of 2^24 in their bits do not.
    return std::bit_cast<uint64_t>(v) >> 24;
}

uint8_t fuzzyKeyCode(uint64_t key) {
    uint8_t code = 0;
    for (int b = 0; b < 5; ++b) code = pearsonFeed(code, uint8_t(key >> (8 * b)));
    return code;
}

bool boxedItemStream(const Value* boxes, int32_t n, ScratchArray<uint8_t>& stream) {
    stream.clear();
    for (int32_t i = 0; i < n; ++i) {
        Value c = boxes[i];
        // Numeric types share one word because a boolean and an integer can match. Empty contents
        // add only their shape, so an empty character list and an empty integer list hash alike.
        if (c->count != 0 && !appendWord(stream, (c->type & NUMERIC_MASK) ? NUMERIC_MASK : c->type)) return false;
        for (int32_t a = 0; a < c->rank; ++a)
            if (!appendWord(stream, uint32_t(shapeData(c)[a]))) return false;
        if (c->type == T_CHAR && !stream.append(bytesOf(c), size_t(c->count))) return false;
    }
    return true;
}

uint8_t boxedItemCode(const Value* boxes, int32_t n) {
    ScratchArray<uint8_t> stream;
    if (!boxedItemStream(boxes, n, stream)) return 0;
    return pearsonCode(stream.data(), stream.size());
}

uint64_t hashBytes(const void* bytes, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // Seeding with the length separates inputs that differ only in trailing zero bytes, which the
    // zero-padded last word alone would confuse.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = mix(h ^ w);
    }
    if (i < n) {
        uint64_t w = 0;
        std::memcpy(&w, p + i, n - i);
        h = mix(h ^ w ^ 0x5bd1e995ull);
    }
    return h;
}

namespace {

// Slot bits for a table of the given number of items, at most half full.
int tableBits(int32_t items) {
    // At least 16 slots; 9 items need 18, so they get 5 bits, 32 slots. The spare slots guarantee
    // that a probe for an absent key meets an empty one and stops.
    int bits = 4;
    while ((int64_t(1) << bits) < 2 * int64_t(items)) ++bits;
    return bits;
}

}  // namespace

FirstIndexTable::FirstIndexTable(int32_t items) {
    int bits = tableBits(items);
    // An index of -1 marks an empty slot, so key 0 is an ordinary key.
    if (!slots_.allocate(size_t(1) << bits, Slot{0, -1})) return;
    mask_ = uint32_t(slots_.size() - 1);
    // Keeps the top bits of the 64-bit product as the slot number.
    shift_ = 64 - bits;
}

ChainTable::ChainTable(int32_t items) {
    int bits = tableBits(items);
    size_t capacity = size_t(1) << bits;
    if (!next_.allocate(size_t(items > 0 ? items : 0), -1) || !slots_.allocate(capacity, Slot{0, -1})) return;
    mask_ = uint32_t(capacity - 1);
    shift_ = 64 - bits;
}

void ChainTable::insertFront(uint64_t key, int32_t index) {
    // Linear probing ends at the key's own slot or the first empty one.
    uint32_t s = slotOf(key);
    while (slots_[s].head >= 0 && slots_[s].key != key) s = (s + 1) & mask_;
    if (slots_[s].head < 0) slots_[s].key = key;
    // An empty slot's head of -1 becomes the chain's end. Inserting 5 and then 2 under one key
    // gives head 2, next[2] = 5 and next[5] = -1.
    next_[size_t(index)] = slots_[s].head;
    slots_[s].head = index;
}
