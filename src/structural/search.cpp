// Index of and the verbs built on it: member, less, nub, nub sieve and self-classify.
// Fast paths: boolean and literal lists go through a 256-entry table, integer lists of a short
// range through a table indexed by value (the nub of one in a single pass); every other search goes
// through a hash table whose keys are functions of the bytes the one-byte item code hashes, so
// only items that code would offer are compared, smallest index first.
#include <algorithm>
#include <cstring>
#include <type_traits>
#include "arrays/constructors.h"
#include "functions/primitive_entries.h"
#include "scalar/atomic.h"
#include "core/errors.h"
#include "core/state.h"
#include "structural/search.h"
#include "structural/search_hash.h"

namespace {

// Items laid out contiguously in host memory: count items of width atoms, bytes each.
struct Items {
    const char* data;
    int32_t count;
    int32_t width;
    size_t bytes;
    const char* item(int32_t k) const { return data + size_t(k) * bytes; }
};

int32_t itemCountOf(const NounView& a) { return a.rank ? a.shape[0] : 1; }

// The product of n axis lengths, saturating above the 32-bit range (0 when any length is 0).
int64_t axesProduct(int32_t n, const int32_t* lengths) {
    for (int32_t i = 0; i < n; ++i)
        if (lengths[i] == 0) return 0;
    int64_t p = 1;
    for (int32_t i = 0; i < n; ++i) p = std::min<int64_t>(p * lengths[i], int64_t(INT32_MAX) + 1);
    return p;
}

// Atoms per item; when there are no items, the product of the remaining axes (saturated, since
// only whether it is 0 matters then).
int64_t atomsPerItemOf(const NounView& a) {
    if (a.rank == 0) return a.count;
    if (a.shape[0] != 0) return a.count / a.shape[0];
    return axesProduct(a.rank - 1, a.shape + 1);
}

bool bothNumeric(uint32_t a, uint32_t b) { return (a & NUMERIC_MASK) && (b & NUMERIC_MASK); }

template <typename From, typename To>
void widenAtoms(const char* src, int32_t n, char* dst) {
    const From* s = reinterpret_cast<const From*>(src);
    To* d = reinterpret_cast<To*>(dst);
    for (int32_t i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<To, Complex>) d[i] = Complex{double(s[i]), 0.0};
        else d[i] = To(s[i]);
    }
}

template <typename To>
void widenFrom(uint32_t from, const char* src, int32_t n, char* dst) {
    switch (from) {
    case T_BOOL: widenAtoms<uint8_t, To>(src, n, dst); break;
    case T_INT: widenAtoms<int32_t, To>(src, n, dst); break;
    case T_FLOAT: if constexpr (!std::is_same_v<To, int32_t>) widenAtoms<double, To>(src, n, dst); break;
    default: break;
    }
}

// The atoms of v as type t (a numeric type at or above v's own): v's data itself when it is
// already of type t, otherwise a converted copy in host memory. Scratch, so never a value.
// Null after "ws full".
const char* atomsAs(uint32_t t, const NounView& v, ScratchArray<char>& buffer) {
    if (v.type == t) return v.data;
    if (!buffer.allocate(size_t(v.count) * size_t(storedElementSize(t)) + 1)) return nullptr;
    switch (t) {
    case T_INT: widenFrom<int32_t>(v.type, v.data, v.count, buffer.data()); break;
    case T_FLOAT: widenFrom<double>(v.type, v.data, v.count, buffer.data()); break;
    case T_COMPLEX: widenFrom<Complex>(v.type, v.data, v.count, buffer.data()); break;
    default: break;
    }
    return buffer.data();
}

// Boolean and literal lists: the first index of every byte value, one pass over each side.
void byteTableSearch(const Items& x, const Items& y, int32_t* out) {
    int32_t table[256];
    for (int32_t& entry : table) entry = x.count;
    const uint8_t* xs = reinterpret_cast<const uint8_t*>(x.data);
    const uint8_t* ys = reinterpret_cast<const uint8_t*>(y.data);
    for (int32_t k = x.count - 1; k >= 0; --k) table[xs[k]] = k;
    for (int32_t c = 0; c < y.count; ++c) out[c] = table[ys[c]];
}

// With a lookahead, the slot of the item that many places on is fetched while an item is
// inserted: worth it where a key is cheap and the table outgrows the caches. False after "ws full".
template <typename KeyOf>
[[nodiscard]] bool buildChains(ChainTable& table, const Items& x, KeyOf keyOf, int32_t lookahead = 0) {
    if (!table.ok()) return false;
    for (int32_t k = x.count - 1; k >= 0; --k) {
        if (lookahead && k >= lookahead) table.prefetch(keyOf(x.item(k - lookahead)));
        table.insertFront(keyOf(x.item(k)), k);
    }
    return true;
}

// The first item in the chain of key that equals the cell, or -1.
template <typename Equal>
int32_t firstInChain(const ChainTable& table, uint64_t key, Equal equal) {
    for (int32_t k = table.head(key); k >= 0; k = table.next(k))
        if (equal(k)) return k;
    return -1;
}

// Exact search of items longer than a word: equal bytes, so the first item with the cell's
// bytes, keyed by a hash of them.
void hashedBytesSearch(const Items& x, const Items& y, int32_t* out) {
    size_t n = x.bytes;
    auto keyOf = [n](const char* p) { return hashBytes(p, n); };
    ChainTable table(x.count);
    if (!buildChains(table, x, keyOf)) return;
    for (int32_t c = 0; c < y.count; ++c) {
        const char* cell = y.item(c);
        int32_t k = firstInChain(table, keyOf(cell),
                                 [&](int32_t i) { return std::memcmp(x.item(i), cell, n) == 0; });
        out[c] = k < 0 ? x.count : k;
    }
}

// Items of 4 or 8 bytes are their own keys: the first item with the cell's key is the answer.
template <typename Word>
void wordSearch(const Items& x, const Items& y, int32_t* out) {
    auto keyOf = [](const char* p) {
        Word w;
        std::memcpy(&w, p, sizeof w);
        return uint64_t(w);
    };
    constexpr int32_t kLookahead = 16;  // items between fetching a slot and probing it
    FirstIndexTable table(x.count);
    if (!table.ok()) return;
    for (int32_t k = 0; k < x.count; ++k) {
        if (k + kLookahead < x.count) table.prefetch(keyOf(x.item(k + kLookahead)));
        table.insert(keyOf(x.item(k)), k);
    }
    for (int32_t c = 0; c < y.count; ++c) {
        if (c + kLookahead < y.count) table.prefetch(keyOf(y.item(c + kLookahead)));
        int32_t k = table.find(keyOf(y.item(c)));
        out[c] = k < 0 ? x.count : k;
    }
}

// The least value of an integer list and the length of the range it spans with the greatest,
// when that range is short enough for a table indexed by value (a few times the item count).
bool shortRange(const int32_t* v, int32_t n, int64_t& base, int64_t& range) {
    int32_t low, high;
    integerBounds(v, n, low, high);
    base = low;
    range = int64_t(high) - low + 1;
    return range <= 4 * int64_t(n) + 1024;
}

// Integer lists whose values span a short range: a table indexed by value.
bool directIntegerSearch(const Items& x, const Items& y, int32_t* out) {
    const int32_t* xs = reinterpret_cast<const int32_t*>(x.data);
    const int32_t* ys = reinterpret_cast<const int32_t*>(y.data);
    int64_t base, range;
    if (!shortRange(xs, x.count, base, range)) return false;
    ScratchArray<int32_t> table;
    if (!table.allocate(size_t(range), x.count)) return true;
    for (int32_t k = x.count - 1; k >= 0; --k) table[size_t(xs[k] - base)] = k;
    for (int32_t c = 0; c < y.count; ++c) {
        uint64_t d = uint64_t(int64_t(ys[c]) - base);  // below the base wraps beyond the range
        out[c] = d < uint64_t(range) ? table[d] : x.count;
    }
    return true;
}

void exactSearch(uint32_t type, const Items& x, const Items& y, int32_t* out) {
    if (type == T_INT && x.width == 1 && directIntegerSearch(x, y, out)) return;
    if (x.bytes == 4) wordSearch<uint32_t>(x, y, out);
    else if (x.bytes == 8) wordSearch<uint64_t>(x, y, out);
    else hashedBytesSearch(x, y, out);
}

bool floatItemsEqual(const double* a, const double* b, int32_t width, double tolerance) {
    for (int32_t i = 0; i < width; ++i)
        if (!tolerantEqualWith(a[i], b[i], tolerance)) return false;
    return true;
}

bool complexItemsEqual(const Complex* a, const Complex* b, int32_t width) {
    for (int32_t i = 0; i < width; ++i)
        if (!complexTolerantEqual(a[i], b[i])) return false;
    return true;
}

// Fuzzy floating search. The one-byte code of an item hashes the 40-bit key of its first atom;
// the cell is looked for under the codes h1, h2 of its value scaled by 1 - tolerance and
// 1 + tolerance. Every item tolerantly equal to the cell has a key within one of the keys of
// those two points (the tolerance interval is far narrower than a key's range), so the keys
// k1, k2 and their neighbours, each taken only when its code is h1 or h2, hold every candidate
// the codes would offer that can match; the smallest matching index wins.
// The keys under which an item tolerantly equal to v may be found: those of v scaled by
// 1 - tolerance and 1 + tolerance, and their neighbours (see the floating search below).
struct TolerantKeys {
    uint64_t keys[6];
    explicit TolerantKeys(double v, double tolerance) {
        constexpr uint64_t keyMask = (uint64_t(1) << 40) - 1;
        uint64_t k1 = fuzzyKey(v * (1 - tolerance)), k2 = fuzzyKey(v * (1 + tolerance));
        uint64_t all[6] = {k1, k2, (k1 - 1) & keyMask, (k1 + 1) & keyMask, (k2 - 1) & keyMask, (k2 + 1) & keyMask};
        std::memcpy(keys, all, sizeof keys);
    }
    // Whether key i repeats an earlier one, and so needs no second look.
    bool repeated(int i) const {
        for (int j = 0; j < i; ++j)
            if (keys[j] == keys[i]) return true;
        return false;
    }
};

void fuzzyFloatSearch(const Items& x, const Items& y, int32_t* out) {
    constexpr int32_t kLookahead = 16;  // items between fetching a slot and probing it
    double tolerance = session.comparisonTolerance;
    ChainTable table(x.count);
    if (!buildChains(table, x, [](const char* p) { return fuzzyKey(*reinterpret_cast<const double*>(p)); }, kLookahead))
        return;
    for (int32_t c = 0; c < y.count; ++c) {
        if (c + kLookahead < y.count) {
            double ahead = *reinterpret_cast<const double*>(y.item(c + kLookahead));
            table.prefetch(fuzzyKey(ahead * (1 - tolerance)));
            table.prefetch(fuzzyKey(ahead * (1 + tolerance)));
        }
        const double* cell = reinterpret_cast<const double*>(y.item(c));
        TolerantKeys near(cell[0], tolerance);
        uint8_t h1 = fuzzyKeyCode(near.keys[0]), h2 = fuzzyKeyCode(near.keys[1]);
        int32_t best = x.count;
        for (int i = 0; i < 6; ++i) {
            uint8_t h = fuzzyKeyCode(near.keys[i]);
            if (near.repeated(i) || (h != h1 && h != h2)) continue;
            int32_t k = firstInChain(table, near.keys[i], [&](int32_t candidate) {
                return floatItemsEqual(reinterpret_cast<const double*>(x.item(candidate)), cell, x.width, tolerance);
            });
            if (k >= 0 && k < best) best = k;
        }
        out[c] = best;
    }
}

// Fuzzy complex search: complex values tolerantly equal may have real parts far apart, so the
// table is keyed by the one-byte code itself and both codes' chains are scanned.
void fuzzyComplexSearch(const Items& x, const Items& y, int32_t* out) {
    double tolerance = session.comparisonTolerance;
    ChainTable table(x.count);
    if (!buildChains(table, x, [](const char* p) { return uint64_t(fuzzyCode(reinterpret_cast<const Complex*>(p)->re)); }))
        return;
    for (int32_t c = 0; c < y.count; ++c) {
        const Complex* cell = reinterpret_cast<const Complex*>(y.item(c));
        uint8_t h1 = fuzzyCode(cell[0].re * (1 - tolerance)), h2 = fuzzyCode(cell[0].re * (1 + tolerance));
        auto equal = [&](int32_t i) {
            return complexItemsEqual(reinterpret_cast<const Complex*>(x.item(i)), cell, x.width);
        };
        int32_t k1 = firstInChain(table, h1, equal);
        int32_t k2 = h2 == h1 ? -1 : firstInChain(table, h2, equal);
        int32_t best = x.count;
        if (k1 >= 0) best = k1;
        if (k2 >= 0 && k2 < best) best = k2;
        out[c] = best;
    }
}

// The first atom of an item's first box as a real number, when that box holds a non-empty
// boolean, integer or floating array.
bool leadingReal(const Value* boxes, double& v) {
    Value c = boxes[0];
    if (c->count == 0) return false;
    switch (c->type) {
    case T_BOOL: v = bytesOf(c)[0]; return true;
    case T_INT: v = intsOf(c)[0]; return true;
    case T_FLOAT: v = floatsOf(c)[0]; return true;
    default: return false;
    }
}

// Whether an item's first box holds complex numbers, which match real ones whose values are
// not near their real parts.
bool anyLeadingComplex(const Items& items) {
    for (int32_t k = 0; k < items.count; ++k) {
        Value c = reinterpret_cast<const Value*>(items.item(k))[0];
        if (c->type == T_COMPLEX && c->count != 0) return true;
    }
    return false;
}

// Boxed search: items are compared box by box with match, and keyed by a hash of the byte
// stream their one-byte code is computed from (which equal-matching items share). Numbers are
// not in that stream; without more, a million boxed numbers would share one chain. So when no
// first box holds complex numbers, the key also holds the 40-bit fuzzy key of the first atom
// of the first box, and a cell is looked for under the tolerant keys of its own first atom:
// every item that matches it has one of them, as in the floating search.
void boxedSearch(const Items& x, const Items& y, int32_t* out) {
    // A stream the host refuses leaves "ws full" pending, which ends the search below.
    ScratchArray<uint8_t> stream;
    auto streamKey = [&](const char* p) {
        if (!boxedItemStream(reinterpret_cast<const Value*>(p), x.width, stream)) return uint64_t(0);
        return hashBytes(stream.data(), stream.size());
    };
    bool numericKeys = !anyLeadingComplex(x) && !anyLeadingComplex(y);
    auto withNumber = [](uint64_t key, uint64_t numberKey) { return key ^ (numberKey * 0x9E3779B97F4A7C15ull); };
    auto keyOf = [&](const char* p) {
        double v;
        uint64_t key = streamKey(p);
        return numericKeys && leadingReal(reinterpret_cast<const Value*>(p), v) ? withNumber(key, fuzzyKey(v)) : key;
    };
    ChainTable table(x.count);
    if (!buildChains(table, x, keyOf) || errorPending()) return;
    double tolerance = session.comparisonTolerance;
    for (int32_t c = 0; c < y.count && !errorPending(); ++c) {
        const Value* cell = reinterpret_cast<const Value*>(y.item(c));
        auto matches = [&](int32_t i) {
            const Value* item = reinterpret_cast<const Value*>(x.item(i));
            for (int32_t j = 0; j < x.width; ++j)
                if (!matchValues(item[j], cell[j])) return false;
            return true;
        };
        double v;
        int32_t best = x.count;
        if (numericKeys && leadingReal(cell, v)) {
            uint64_t key = streamKey(y.item(c));
            TolerantKeys near(v, tolerance);
            for (int i = 0; i < 6; ++i) {
                if (near.repeated(i)) continue;
                int32_t k = firstInChain(table, withNumber(key, near.keys[i]), matches);
                if (k >= 0 && k < best) best = k;
            }
        } else {
            int32_t k = firstInChain(table, keyOf(y.item(c)), matches);
            if (k >= 0) best = k;
        }
        out[c] = best;
    }
}

bool possibleSearch(const NounView& x, const NounView& y, int32_t cellRank) {
    if (cellRank > y.rank) return false;
    return std::memcmp(y.shape + (y.rank - cellRank), x.shape + 1, 4 * size_t(cellRank)) == 0;
}

}  // namespace

bool searchItems(const NounView& x, const NounView& y, SearchOutcome& out) {
    int32_t ix = itemCountOf(x);
    int32_t cellRank = x.rank > 1 ? x.rank - 1 : 0;
    out.frameRank = y.rank > cellRank ? y.rank - cellRank : 0;
    int64_t frameCount = axesProduct(out.frameRank, y.shape);
    if (frameCount > INT32_MAX) {
        signalError(E_LIMIT);
        return false;
    }
    out.count = int32_t(frameCount);
    int64_t cellSize = atomsPerItemOf(x);
    bool possible = possibleSearch(x, y, cellRank);
    int64_t cellCount = cellSize ? y.count / cellSize : 0;
    out.uniform = true;
    out.indices.clear();
    if (!possible || ix == 0 || cellSize == 0 || cellCount == 0 ||
        (x.type != y.type && !bothNumeric(x.type, y.type))) {
        out.fill = possible && cellSize == 0 ? 0 : ix;
        return true;
    }
    uint32_t t = x.type > y.type ? x.type : y.type;
    int32_t width = int32_t(cellSize);
    size_t bytes = size_t(width) * size_t(storedElementSize(t));
    ScratchArray<char> xBuffer, yBuffer;
    Items xs{atomsAs(t, x, xBuffer), ix, width, bytes};
    Items ys{atomsAs(t, y, yBuffer), out.count, width, bytes};
    if (!xs.data || !ys.data || !out.indices.allocate(size_t(out.count))) return false;
    out.uniform = false;
    int32_t* result = out.indices.data();
    bool fuzzy = session.comparisonTolerance != 0 && (t == T_FLOAT || t == T_COMPLEX);
    if (int64_t(width) * elementSize(t) == 1) byteTableSearch(xs, ys, result);
    else if (t == T_BOX) boxedSearch(xs, ys, result);
    else if (fuzzy && t == T_FLOAT) fuzzyFloatSearch(xs, ys, result);
    else if (fuzzy) fuzzyComplexSearch(xs, ys, result);
    else exactSearch(t, xs, ys, result);
    return !errorPending();
}

Value gatherItems(Value a, const int32_t* positions, int32_t n) {
    int64_t itemAtoms = a->rank ? atomsPerItemOf(viewOf(a)) : 1;
    int64_t count = n ? int64_t(n) * itemAtoms : 0;
    if (count > INT32_MAX) return fail(E_LIMIT);
    int32_t shape[MAX_RANK];
    int32_t rank = a->rank ? a->rank : 1;
    shape[0] = n;
    for (int32_t i = 1; i < rank; ++i) shape[i] = shapeData(a)[i];
    Value z = allocArray(a->type, int32_t(count), rank, shape);
    if (!z) return nullptr;
    size_t itemBytes = size_t(itemAtoms) * size_t(storedElementSize(a->type));
    const char* from = dataOf(a);
    char* to = dataOf(z);
    for (int32_t i = 0; i < n; ++i) std::memcpy(to + size_t(i) * itemBytes, from + size_t(positions[i]) * itemBytes, itemBytes);
    return z;
}

namespace {

// The search of y's items within themselves, y i. y.
bool selfSearch(Value y, SearchOutcome& out) { return searchItems(viewOf(y), viewOf(y), out); }

// The positions i where d[i] = i: the first occurrence of every distinct item. A uniform
// outcome has at most one, at its repeated index. False after "ws full".
[[nodiscard]] bool nubPositions(const SearchOutcome& d, ScratchArray<int32_t>& u) {
    if (d.uniform) return d.fill >= d.count || u.push(d.fill);
    for (int32_t i = 0; i < d.count; ++i)
        if (d.at(i) == i && !u.push(i)) return false;
    return true;
}

// The boolean array of the frame's shape whose atoms are keep(index found).
template <typename Keep>
Value booleanOfOutcome(const SearchOutcome& o, const int32_t* frameShape, Keep keep) {
    Value z = allocArray(T_BOOL, o.count, o.frameRank, frameShape);
    if (!z) return nullptr;
    uint8_t* out = bytesOf(z);
    for (int32_t i = 0; i < o.count; ++i) out[i] = keep(i, o.at(i)) ? 1 : 0;
    return z;
}

// y laid out as a list of items shaped like x's items, for x -. y.
bool lessShape(Value x, Value y, int32_t* shape, int32_t& rank) {
    int32_t k = x->rank > 1 ? x->rank : 1;
    int64_t lead = 1;
    if (x->rank <= y->rank)
        for (int32_t i = 0; i < y->rank - k + 1; ++i) lead *= shapeData(y)[i];
    if (lead > INT32_MAX) {
        signalError(E_LIMIT);
        return false;
    }
    shape[0] = int32_t(lead);
    for (int32_t i = 1; i < k; ++i) shape[i] = shapeData(y)[y->rank - k + i];
    rank = k;
    return true;
}

}  // namespace

Value indexOf(Value x, Value y, Value) {
    if (!x || !y) return nullptr;
    TempScope scope;
    SearchOutcome o;
    if (!searchItems(viewOf(x), viewOf(y), o)) return scope.keep(nullptr);
    Value z = allocArray(T_INT, o.count, o.frameRank, shapeData(y));
    if (!z) return scope.keep(nullptr);
    int32_t* out = intsOf(z);
    if (o.uniform) std::fill(out, out + o.count, o.fill);
    else std::memcpy(out, o.indices.data(), 4 * size_t(o.count));
    return scope.keep(z);
}

Value member(Value x, Value y, Value) {
    if (!x || !y) return nullptr;
    TempScope scope;
    SearchOutcome o;
    if (!searchItems(viewOf(y), viewOf(x), o)) return scope.keep(nullptr);
    int32_t iy = itemCount(y);
    return scope.keep(booleanOfOutcome(o, shapeData(x), [iy](int32_t, int32_t k) { return k < iy; }));
}

Value nubSieve(Value y, Value) {
    if (!y) return nullptr;
    TempScope scope;
    SearchOutcome d;
    if (!selfSearch(y, d)) return scope.keep(nullptr);
    Value z = allocList(T_BOOL, d.count);
    if (!z) return scope.keep(nullptr);
    for (int32_t i = 0; i < d.count; ++i) bytesOf(z)[i] = d.at(i) == i;
    return scope.keep(z);
}

namespace {

// The nub of an integer list of a short range: one pass keeping each value the first time it
// is seen (integers are equal only when identical, so these are the first occurrences that
// y i. y finds). Null, with nothing signalled, for a wide range.
Value directIntegerNub(Value y) {
    const int32_t* v = intsOf(y);
    int32_t n = y->count;
    int64_t base, range;
    if (!shortRange(v, n, base, range)) return nullptr;
    ScratchArray<uint8_t> seen;
    ScratchArray<int32_t> distinct;
    if (!seen.allocate(size_t(range), 0) || !distinct.allocate(size_t(n))) return nullptr;
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t& s = seen[size_t(v[i] - base)];
        if (s) continue;
        s = 1;
        distinct[size_t(kept++)] = v[i];
    }
    Value z = allocList(T_INT, kept);
    if (z) std::memcpy(intsOf(z), distinct.data(), 4 * size_t(kept));
    return z;
}

}  // namespace

Value nub(Value y, Value) {
    if (!y) return nullptr;
    TempScope scope;
    if (y->type == T_INT && y->rank == 1 && y->count > 0) {
        Value z = directIntegerNub(y);
        if (z || errorPending()) return scope.keep(z);
    }
    SearchOutcome d;
    ScratchArray<int32_t> u;
    if (!selfSearch(y, d) || !nubPositions(d, u)) return scope.keep(nullptr);
    return scope.keep(gatherItems(y, u.data(), int32_t(u.size())));
}

Value selfClassify(Value y, Value) {
    if (!y) return nullptr;
    TempScope scope;
    SearchOutcome d;
    ScratchArray<int32_t> u;
    if (!selfSearch(y, d) || !nubPositions(d, u)) return scope.keep(nullptr);
    int32_t n = d.count, rows = int32_t(u.size());
    if (int64_t(rows) * n > INT32_MAX) return scope.keep(fail(E_LIMIT));
    int32_t shape[2] = {rows, n};
    Value z = allocArray(T_BOOL, rows * n, 2, shape);
    if (!z) return scope.keep(nullptr);
    ScratchArray<int32_t> rowOf;
    if (!rowOf.allocate(size_t(n), -1)) return scope.keep(nullptr);
    for (int32_t r = 0; r < rows; ++r) rowOf[size_t(u[size_t(r)])] = r;
    uint8_t* out = bytesOf(z);
    std::memset(out, 0, size_t(rows) * size_t(n));
    for (int32_t j = 0; j < n; ++j) {
        int32_t k = d.at(j);
        if (k < n && rowOf[size_t(k)] >= 0) out[size_t(rowOf[size_t(k)]) * size_t(n) + size_t(j)] = 1;
    }
    return scope.keep(z);
}

Value less(Value x, Value y, Value) {
    if (!x || !y) return nullptr;
    TempScope scope;
    if (x->rank > y->rank + 1) return scope.keep(copyArray(x));
    int32_t shape[MAX_RANK];
    NounView ys = viewOf(y);
    if (y->rank != 0 && y->rank != x->rank) {
        if (!lessShape(x, y, shape, ys.rank)) return scope.keep(nullptr);
        ys.shape = shape;
    }
    SearchOutcome o;
    if (!searchItems(ys, viewOf(x), o)) return scope.keep(nullptr);
    int32_t iy = ys.rank ? ys.shape[0] : 1;
    // No atom was compared: every item of x is kept, or none is.
    if (o.uniform && x->rank) return scope.keep(o.fill >= iy ? copyArray(x) : gatherItems(x, nullptr, 0));
    ScratchArray<int32_t> kept;
    for (int32_t i = 0; i < o.count; ++i)
        if (o.at(i) >= iy && !kept.push(i)) return scope.keep(nullptr);
    return scope.keep(gatherItems(x, kept.data(), int32_t(kept.size())));
}
