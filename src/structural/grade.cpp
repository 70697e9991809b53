// Grade up and down (the monads of /: and \:) and sort (their dyads): a stable ordering of the
// items, lexicographic atom by atom. Fast paths: boolean and literal lists, and integer lists of
// a short range, by counting; other integer and floating lists by a stable radix sort of order
// keys, integers by as few digits as their range needs (an integer list sorted by itself moves
// its keys alone); other items by a comparison sort of indices with the index as the tie-break.
#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <utility>
#include <array>
#include "arrays/constructors.h"
#include "arrays/scratch.h"
#include "arrays/convert.h"
#include "functions/primitive_entries.h"
#include "core/errors.h"
#include "structural/search.h"
#include "structural/structural.h"

namespace {

// An unsigned key ordered as the doubles are by exact value: -0 and +0 share a key, and every
// NaN sorts after +infinity, so that the order is total.
uint64_t orderKey(double v) {
    if (v != v) return UINT64_MAX;
    if (v == 0) v = 0.0;
    uint64_t bits = std::bit_cast<uint64_t>(v);
    return (bits >> 63) ? ~bits : bits | (uint64_t(1) << 63);
}


void countingGrade(const uint8_t* bytes, int32_t n, bool down, int32_t* out) {
    int32_t start[257] = {};
    for (int32_t i = 0; i < n; ++i) ++start[(down ? 255 - bytes[i] : bytes[i]) + 1];
    for (int b = 0; b < 256; ++b) start[b + 1] += start[b];
    for (int32_t i = 0; i < n; ++i) out[start[down ? 255 - bytes[i] : bytes[i]]++] = i;
}

// Stable least-significant-digit radix sort of the item indices by unsigned keys, 11 bits a
// pass; a pass whose digit is the same in every key moves nothing and is skipped. Stability
// keeps equal keys in index order, the tie-break grade requires.
template <typename Key>
[[nodiscard]] bool radixGrade(ScratchArray<Key>& keys, int32_t n, int32_t* out) {
    constexpr int kBits = 11;
    constexpr uint32_t kMask = (1u << kBits) - 1;
    constexpr int kPasses = int(sizeof(Key) * 8 + kBits - 1) / kBits;
    ScratchArray<int32_t> order, spareOrder;
    ScratchArray<Key> spareKeys;
    if (!order.allocate(size_t(n)) || !spareOrder.allocate(size_t(n)) || !spareKeys.allocate(size_t(n))) return false;
    std::iota(order.begin(), order.end(), 0);
    std::array<int32_t, size_t(kMask) + 2> start;
    for (int pass = 0; pass < kPasses; ++pass) {
        int shift = pass * kBits;
        std::fill(start.begin(), start.end(), 0);
        for (int32_t i = 0; i < n; ++i) ++start[size_t((keys[size_t(i)] >> shift) & kMask) + 1];
        if (start[size_t((keys[0] >> shift) & kMask) + 1] == n) continue;
        for (size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
        for (int32_t i = 0; i < n; ++i) {
            int32_t at = start[size_t((keys[size_t(i)] >> shift) & kMask)]++;
            spareOrder[size_t(at)] = order[size_t(i)];
            spareKeys[size_t(at)] = keys[size_t(i)];
        }
        order.swap(spareOrder);
        keys.swap(spareKeys);
    }
    std::copy(order.begin(), order.end(), out);
    return true;
}

// Floating lists: one order key per item, complemented for grade down so that the ascending
// sort orders by descending value and still by ascending index.
[[nodiscard]] bool floatGrade(const double* values, int32_t n, bool down, int32_t* out) {
    ScratchArray<uint64_t> keys;
    if (!keys.allocate(size_t(n))) return false;
    for (int32_t i = 0; i < n; ++i) {
        uint64_t key = orderKey(values[i]);
        keys[size_t(i)] = down ? ~key : key;
    }
    return radixGrade(keys, n, out);
}

// Integer lists are graded by the offset of each value from the end of the range it starts
// from (the least value going up, the greatest going down), so that the keys span only the
// range's own bits. A range of about the item count or less is counted in one pass; a wider
// one is radix sorted, as few digits as its bits need.
struct IntegerKeys {
    const int32_t* values;
    int32_t n;
    uint32_t flip;   // all ones going down: hi - v is then (~v) - (~hi)
    uint32_t base;   // the key 0 before the flip: the least value going up, ~greatest going down
    uint32_t range;  // the greatest key

    IntegerKeys(const int32_t* v, int32_t count, bool down) : values(v), n(count) {
        int32_t lo, hi;
        integerBounds(v, n, lo, hi);
        flip = down ? ~0u : 0u;
        base = uint32_t(down ? hi : lo) ^ flip;
        range = uint32_t(hi) - uint32_t(lo);
    }
    uint32_t key(int32_t i) const { return (uint32_t(values[i]) ^ flip) - base; }
    int32_t value(uint32_t k) const { return int32_t((k + base) ^ flip); }
    bool counted() const { return range < uint32_t(std::max(n, 1024)); }
};

// Stable counting placement: the keys' start positions, then each index at its key's next place.
[[nodiscard]] bool keyStarts(const IntegerKeys& keys, ScratchArray<int32_t>& start) {
    if (!start.allocate(size_t(keys.range) + 2, 0)) return false;
    for (int32_t i = 0; i < keys.n; ++i) ++start[size_t(keys.key(i)) + 1];
    for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    return true;
}

// Digits of a radix pass are at most 11 bits, so that a pass's buckets take 8 KiB of counts and
// its writes go to few enough places at once; lists of 2^16 to 2^18 four-byte keys, which stay
// in the processor's own cache, pass fewer times by digits of up to 15 bits (30-bit keys in two
// passes rather than three). Elsewhere, and for eight-byte records, the narrower digits were
// measured faster.
constexpr int kDigitBits = 11, kWideDigitBits = 15;
template <class Record>
bool wideDigitsPay(int32_t n) {
    return sizeof(Record) == 4 && n >= (int32_t(1) << 16) && n < (int32_t(1) << 18);
}

// Stable least-significant-digit radix sort of n records, record(i) giving record i, whose key
// is held in bits keyShift and up and has `bits` significant bits (at most 32), in as few digits
// as those need (of the widths above): equal digits keep their order, so records with equal keys
// stay in the order they came. Every digit's counts are taken in one pass, and a digit that is
// the same in every record moves nothing and is skipped. The first pass reads the records from
// record(i), the others go back and forth between two lists of n records, and the last hands each
// to place(position, record), so no pass copies the records in or out. One of the two lists may be
// lent by the caller (the result that place fills, when it has room for the records), the other
// is scratch space. False after "ws full".
template <class Record, class Source, class Place>
[[nodiscard]] bool radixPasses(int32_t n, int keyShift, int bits, Source record, Place place, Record* lent = nullptr) {
    constexpr int kMaxDigits = 3;
    int maxWidth = wideDigitsPay<Record>(n) ? kWideDigitBits : kDigitBits;
    int digits = std::max(1, (bits + maxWidth - 1) / maxWidth), width = (bits + digits - 1) / digits;
    size_t buckets = size_t(1) << width, mask = buckets - 1;
    ScratchArray<uint32_t> countSpace;
    if (!countSpace.allocate(size_t(digits) * buckets, 0)) return false;
    uint32_t* counts[kMaxDigits];
    for (int d = 0; d < digits; ++d) counts[d] = countSpace.data() + size_t(d) * buckets;
    auto digit = [&](Record r, int d) { return size_t(r >> (keyShift + d * width)) & mask; };
    for (int32_t i = 0; i < n; ++i) {
        Record r = record(i);
        for (int d = 0; d < digits; ++d) ++counts[d][digit(r, d)];
    }
    int moving[kMaxDigits], passes = 0;
    for (int d = 0; d < digits; ++d) {
        if (counts[d][digit(record(0), d)] == uint32_t(n)) continue;
        moving[passes++] = d;
        uint32_t sum = 0;
        for (size_t b = 0; b < buckets; ++b) sum += std::exchange(counts[d][b], sum);
    }
    if (passes == 0) {
        for (int32_t i = 0; i < n; ++i) place(uint32_t(i), record(i));
        return true;
    }
    // The pass before the last writes to scratch, since the last one writes where place does.
    ScratchArray<Record> last, other;
    if (passes > 1 && !last.allocate(size_t(n))) return false;
    if (passes > 2 && !lent && !other.allocate(size_t(n))) return false;
    Record* source = passes == 3 ? (lent ? lent : other.data()) : last.data();
    Record* target = last.data();
    uint32_t* start = counts[moving[0]];
    if (passes == 1) {
        for (int32_t i = 0; i < n; ++i) {
            Record r = record(i);
            place(start[digit(r, moving[0])]++, r);
        }
        return true;
    }
    for (int32_t i = 0; i < n; ++i) {
        Record r = record(i);
        source[start[digit(r, moving[0])]++] = r;
    }
    for (int p = 1; p + 1 < passes; ++p, std::swap(source, target)) {
        start = counts[moving[p]];
        for (int32_t i = 0; i < n; ++i) target[start[digit(source[i], moving[p])]++] = source[i];
    }
    start = counts[moving[passes - 1]];
    for (int32_t i = 0; i < n; ++i) place(start[digit(source[i], moving[passes - 1])]++, source[i]);
    return true;
}

// The leading digit is this many bits narrower than the item count, for buckets of about
// 2^(shortfall - 1) records.
constexpr int kBucketDigitShortfall = 1;

// The longest integer list sorted by itself through buckets of its leading digit; longer lists
// are radix sorted, which is faster once the buckets no longer fit the caches.
constexpr int32_t kBucketSortItems = 24000;


// The records in place ascending; for the few of one bucket.
template <class Record>
void insertionSort(Record* r, uint32_t n) {
    for (uint32_t i = 1; i < n; ++i) {
        Record v = r[i];
        uint32_t j = i;
        for (; j > 0 && v < r[j - 1]; --j) r[j] = r[j - 1];
        r[j] = v;
    }
}

// One pass by the leading digit of the keys into buckets of one or two records, each then
// sorted by itself. The records sorted here are distinct (an index below the key) or, when
// equal, indistinguishable (keys alone), so ordering a bucket by whole records gives the
// stable order. Unsorted, having placed nothing, when some bucket is too full for that to be
// cheap; Failed after "ws full".
enum class Bucketed { Sorted, Unsorted, Failed };
template <class Record, class Source, class Place>
Bucketed bucketRecords(int32_t n, int keyShift, int bits, Source record, Place place) {
    constexpr uint32_t kLargestBucket = 64;
    int width = std::clamp(int(std::bit_width(uint32_t(n))) - kBucketDigitShortfall, 1, bits);
    int shift = keyShift + bits - width;
    size_t buckets = size_t(1) << width;
    ScratchArray<uint32_t> end;
    if (!end.allocate(buckets, 0)) return Bucketed::Failed;
    for (int32_t i = 0; i < n; ++i) ++end[size_t(record(i) >> shift)];
    uint32_t sum = 0, largest = 0;
    for (uint32_t& e : end) {  // each bucket's start, until the records are placed
        largest = std::max(largest, e);
        sum += std::exchange(e, sum);
    }
    if (largest > kLargestBucket) return Bucketed::Unsorted;
    ScratchArray<Record> sorted;
    if (!sorted.allocate(size_t(n))) return Bucketed::Failed;
    for (int32_t i = 0; i < n; ++i) {
        Record r = record(i);
        sorted[end[size_t(r >> shift)]++] = r;
    }
    for (size_t d = 0, begin = 0; d < buckets; begin = end[d++]) insertionSort(sorted.data() + begin, end[d] - uint32_t(begin));
    for (int32_t i = 0; i < n; ++i) place(uint32_t(i), sorted[size_t(i)]);
    return Bucketed::Sorted;
}

// Keys of up to 32 bits are radix sorted, unless one leading digit spreads them thinly enough
// for the buckets to be sorted one by one. False after "ws full".
template <class Record, class Source, class Place>
[[nodiscard]] bool radixRecords(int32_t n, int keyShift, int bits, Source record, Place place) {
    Bucketed b = bucketRecords<Record>(n, keyShift, bits, record, place);
    if (b != Bucketed::Unsorted) return b == Bucketed::Sorted;
    return radixPasses<Record>(n, keyShift, bits, record, place);
}

[[nodiscard]] bool integerGrade(const int32_t* values, int32_t n, bool down, int32_t* out) {
    IntegerKeys keys(values, n, down);
    if (keys.counted()) {
        ScratchArray<int32_t> start;
        if (!keyStarts(keys, start)) return false;
        for (int32_t i = 0; i < n; ++i) out[start[keys.key(i)]++] = i;
        return true;
    }
    return radixRecords<uint64_t>(
        n, 32, std::bit_width(keys.range), [&](int32_t i) { return uint64_t(keys.key(i)) << 32 | uint32_t(i); },
        [&](uint32_t at, uint64_t r) { out[at] = int32_t(uint32_t(r)); });
}

// The least integer list sorted by its leading digit first. From here on the leading digit has 8
// bits or more, so keys of up to 30 bits leave two digits below it, and each digit pass over the
// whole list, 2 MiB or more of keys, would run at the speed of the outer caches or of memory.
// Shorter lists, with three digits below the leading one, were measured faster by the plain
// passes.
constexpr int32_t kLeadingDigitItems = int32_t(1) << 19;

// The leading digit spreads the keys over buckets of about 2^kBucketKeyBits keys, a few pages,
// which the passes over one bucket find in the nearest caches.
constexpr int kBucketKeyBits = 12;

// One bucket of m keys (at least two) sorted in place by `Digits` digits of `width` bits, the
// last pass writing them as values: bucket to spare, spare to third when there are three digits,
// then back to the bucket.
template <int Digits>
void sortBucket(const IntegerKeys& keys, uint32_t* bucket, uint32_t m, int width, uint32_t* spare, uint32_t* third) {
    constexpr size_t kMaxBuckets = size_t(1) << 11;
    uint32_t mask = (uint32_t(1) << width) - 1;
    uint32_t counts[Digits][kMaxBuckets];
    auto digit = [&](uint32_t k, int d) { return (k >> (d * width)) & mask; };
    for (int d = 0; d < Digits; ++d) std::fill(counts[d], counts[d] + mask + 1, 0);
    for (uint32_t i = 0; i < m; ++i)
        for (int d = 0; d < Digits; ++d) ++counts[d][digit(bucket[i], d)];
    for (int d = 0; d < Digits; ++d) {
        uint32_t sum = 0;
        for (uint32_t j = 0; j <= mask; ++j) sum += std::exchange(counts[d][j], sum);
    }
    uint32_t* source = bucket;
    uint32_t* target = spare;
    for (int d = 0; d + 1 < Digits; ++d) {
        for (uint32_t i = 0; i < m; ++i) target[counts[d][digit(source[i], d)]++] = source[i];
        source = target;
        target = third;
    }
    uint32_t* last = counts[Digits - 1];
    for (uint32_t i = 0; i < m; ++i) bucket[last[digit(source[i], Digits - 1)]++] = uint32_t(keys.value(source[i]));
}

// Keys of `bits` bits, more than kBucketKeyBits, sorted into `out` as values: one pass counts
// their leading digits and one moves each key to its bucket in `out`; then each bucket in turn is
// radix sorted by the digits below, two or three of at most 11 bits, between the bucket and
// scratch lists as long as the largest bucket, the last pass writing the values back. So the
// whole list is read twice and written once, instead of once per digit with a write into every
// one of a digit's buckets spread over all of it. Keys alone are sorted, their order is all there
// is to keep. False after "ws full".
[[nodiscard]] bool leadingDigitSort(const IntegerKeys& keys, int bits, int32_t* out) {
    constexpr int kMaxWidth = 11;
    const int32_t n = keys.n;
    // The digits below the leading one span at least 12 bits, so they are two or three.
    int top = std::max(1, std::min(int(std::bit_width(uint32_t(n))), bits) - kBucketKeyBits);
    int low = bits - top;
    int digits = (low + kMaxWidth - 1) / kMaxWidth, width = (low + digits - 1) / digits;
    size_t buckets = size_t(1) << top;
    ScratchArray<uint32_t> start, next;
    if (!start.allocate(buckets + 1, 0) || !next.allocate(buckets)) return false;
    for (int32_t i = 0; i < n; ++i) ++start[size_t(keys.key(i) >> low) + 1];
    uint32_t largest = 0;
    for (size_t b = 0; b < buckets; ++b) {
        largest = std::max(largest, start[b + 1]);
        start[b + 1] += start[b];
        next[b] = start[b];
    }
    uint32_t* sorted = reinterpret_cast<uint32_t*>(out);  // the keys, until their bucket's last pass
    for (int32_t i = 0; i < n; ++i) {
        uint32_t k = keys.key(i);
        sorted[next[size_t(k >> low)]++] = k;
    }
    ScratchArray<uint32_t> spare, third;
    if (!spare.allocate(largest) || (digits == 3 && !third.allocate(largest))) return false;
    for (size_t b = 0; b < buckets; ++b) {
        uint32_t* bucket = sorted + start[b];
        uint32_t m = start[b + 1] - start[b];
        if (m < 2) {
            if (m) *bucket = uint32_t(keys.value(*bucket));
        } else if (digits == 2) {
            sortBucket<2>(keys, bucket, m, width, spare.data(), nullptr);
        } else {
            sortBucket<3>(keys, bucket, m, width, spare.data(), third.data());
        }
    }
    return true;
}

// An integer list sorted by itself: equal values are indistinguishable, so the keys alone are
// radix sorted and turned back into values (a short range is counted). False after "ws full".
[[nodiscard]] bool integerSort(const int32_t* values, int32_t n, bool down, int32_t* out) {
    IntegerKeys keys(values, n, down);
    if (keys.counted()) {
        ScratchArray<int32_t> start;
        if (!keyStarts(keys, start)) return false;
        for (uint32_t k = 0; k <= keys.range; ++k)
            std::fill(out + start[k], out + start[size_t(k) + 1], keys.value(k));
        return true;
    }
    int bits = std::bit_width(keys.range);
    auto record = [&](int32_t i) { return keys.key(i); };
    auto place = [&](uint32_t at, uint32_t k) { out[at] = keys.value(k); };
    // A list this long that is not counted spans at least its length: its keys have 20 bits or more.
    if (n >= kLeadingDigitItems) return leadingDigitSort(keys, bits, out);
    // A list short enough for its buckets to stay in the caches is faster by leading digit.
    if (n < kBucketSortItems) {
        Bucketed b = bucketRecords<uint32_t>(n, 0, bits, record, place);
        if (b != Bucketed::Unsorted) return b == Bucketed::Sorted;
    }
    return radixPasses<uint32_t>(n, 0, bits, record, place, reinterpret_cast<uint32_t*>(out));
}

// Items of several atoms: indices sorted by comparing the items' atoms in order.
template <typename T>
void itemGrade(const T* atoms, int32_t n, size_t width, bool down, int32_t* out) {
    std::iota(out, out + n, 0);
    std::sort(out, out + n, [=](int32_t a, int32_t b) {
        const T* p = atoms + size_t(a) * width;
        const T* q = atoms + size_t(b) * width;
        for (size_t i = 0; i < width; ++i)
            if (p[i] != q[i]) return down ? q[i] < p[i] : p[i] < q[i];
        return a < b;
    });
}

// False after "ws full".
[[nodiscard]] bool gradeAtoms(Value y, int32_t n, size_t width, bool down, int32_t* out) {
    switch (y->type) {
    case T_BOOL: case T_CHAR:
        if (width == 1) countingGrade(bytesOf(y), n, down, out);
        else itemGrade(bytesOf(y), n, width, down, out);
        return true;
    case T_INT:
        if (width == 1) return integerGrade(intsOf(y), n, down, out);
        itemGrade(intsOf(y), n, width, down, out);
        return true;
    default: {
        if (width == 1) return floatGrade(floatsOf(y), n, down, out);
        ScratchArray<uint64_t> keys;
        if (!keys.allocate(size_t(y->count))) return false;
        for (int32_t i = 0; i < y->count; ++i) keys[size_t(i)] = orderKey(floatsOf(y)[i]);
        itemGrade(keys.data(), n, width, down, out);
        return true;
    }
    }
}

// y as grade sees it: complex values made floating, "domain error" for boxed arguments and
// complex ones whose imaginary parts are not negligible. Null after an error.
[[nodiscard]] Value gradable(Value y) {
    if (y->type == T_COMPLEX) return convertOrDomain(T_FLOAT, y);
    if (!(y->type & (T_BOOL | T_CHAR | T_INT | T_FLOAT))) return fail(E_DOMAIN);
    return y;
}

// At most one item, or items without atoms: the grade is the identity, in either direction.
bool identityGrade(Value y) { return itemCount(y) <= 1 || y->count == 0; }

// The permutation that orders the items of y (already gradable and not an identity grade).
[[nodiscard]] bool gradeOrder(Value y, bool down, ScratchArray<int32_t>& order) {
    int32_t n = itemCount(y);
    return order.allocate(size_t(n)) && gradeAtoms(y, n, size_t(y->count / n), down, order.data());
}

Value grade(Value y, bool down) {
    if (!y) return nullptr;
    TempScope scope;
    if (!(y = gradable(y))) return scope.keep(nullptr);
    if (identityGrade(y)) return scope.keep(itemIndices(y));
    // Graded straight into the result, with no list of the order beside it.
    int32_t n = itemCount(y);
    Value z = allocList(T_INT, n);
    if (z && !gradeAtoms(y, n, size_t(y->count / n), down, intsOf(z))) z = nullptr;
    return scope.keep(z);
}

// (/: y) { x: the items of x in the order that sorts y's items. An identity grade selects the
// leading items of x without listing the grade.
Value sortBy(Value x, Value y, bool down) {
    if (!x || !y) return nullptr;
    TempScope scope;
    if (!(y = gradable(y))) return scope.keep(nullptr);
    int32_t n = itemCount(y);
    if (n > itemCount(x)) return scope.keep(fail(E_INDEX));
    if (identityGrade(y)) return scope.keep(takeLeading(n, x));
    if (x == y && y->type == T_INT && y->rank == 1) {
        Value z = allocList(T_INT, n);
        if (z && !integerSort(intsOf(y), n, down, intsOf(z))) z = nullptr;
        return scope.keep(z);
    }
    ScratchArray<int32_t> order;
    if (!gradeOrder(y, down, order)) return scope.keep(nullptr);
    return scope.keep(gatherItems(x, order.data(), n));
}

}  // namespace

Value gradeUp(Value y, Value) { return grade(y, false); }
Value gradeDown(Value y, Value) { return grade(y, true); }
Value sortUp(Value x, Value y, Value) { return sortBy(x, y, false); }
Value sortDown(Value x, Value y, Value) { return sortBy(x, y, true); }
