// Searching and sorting: item codes, the chained table, index-of probing against the plain scan
// of the one-byte hash list, fuzzy edge cases, and the verbs built on index of, grade and find.
#include <gtest/gtest.h>
#include <bit>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <initializer_list>
#include <numeric>
#include <random>
#include <string>
#include <vector>
#include "arrays/constructors.h"
#include "functions/primitive_entries.h"
#include "scalar/atomic.h"
#include "structural/search_hash.h"
#include "test_values.h"
#include "workspace_environment.h"

namespace {

using Ints = std::vector<int32_t>;
using Shape = std::vector<int32_t>;

// An empty shape means a plain list here, not a scalar, so scalars in these tests come from
// scalarFloat instead.
Value floats(const std::vector<double>& values, Shape shape = {}) {
    int32_t n = int32_t(values.size());
    Value z = allocArray(T_FLOAT, n, shape.empty() ? 1 : int32_t(shape.size()), shape.empty() ? nullptr : shape.data());
    for (int32_t i = 0; i < n; ++i) floatsOf(z)[i] = values[size_t(i)];
    return z;
}

Value complexes(const std::vector<Complex>& values) {
    Value z = allocList(T_COMPLEX, int32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i) complexesOf(z)[i] = values[i];
    return z;
}

Value chars(const char* text) { return charListFromC(text); }

Shape shapeOf(Value a) { return Shape(shapeData(a), shapeData(a) + a->rank); }

// Widens boolean results to integers, so that one comparison serves both index lists and masks.
// Other types would be misread as integers and must not be passed.
Ints values(Value a) {
    Ints out;
    for (int32_t i = 0; i < a->count; ++i) out.push_back(a->type == T_BOOL ? bytesOf(a)[i] : intsOf(a)[i]);
    return out;
}

// The length comes from the count, so the characters need no terminating zero.
std::string text(Value a) { return std::string(charsOf(a), size_t(a->count)); }

// Steps through neighbouring doubles by adding to the bit pattern. For positive numbers a positive
// step goes up; a step of -1 becomes all ones as an unsigned number, and the addition wraps to one
// less. For negative numbers the direction is reversed.
double nextAfter(double v, int steps) {
    uint64_t bits = std::bit_cast<uint64_t>(v);
    return std::bit_cast<double>(bits + uint64_t(int64_t(steps)));
}

// Sets the comparison tolerance for one test and restores it afterwards.
class ToleranceScope {
public:
    // The old value is saved before the new one is set, and the destructor also runs when an
    // ASSERT leaves the test early. Scopes can be nested, each restoring what it found.
    explicit ToleranceScope(double t) : saved_(session.comparisonTolerance) { session.comparisonTolerance = t; }
    ~ToleranceScope() { session.comparisonTolerance = saved_; }

private:
    double saved_;
};

class SearchHash : public WorkspaceTest {};

TEST_F(SearchHash, TheTableIsAPermutation) {
    std::vector<bool> seen(256, false);
    // With 256 entries, seeing all values from 0 to 255 means that none occurs twice.
    for (int i = 0; i < 256; ++i) seen[kPearsonTable[i]] = true;
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(seen[size_t(i)]) << i;
    uint8_t bytes[3] = {1, 2, 3};
    // The code starts at 0, is combined with each byte by exclusive or and replaced by the table
    // entry, so the first step is entry 1 and an empty input stays 0.
    EXPECT_EQ(pearsonCode(bytes, 3), kPearsonTable[kPearsonTable[kPearsonTable[1] ^ 2] ^ 3]);
    EXPECT_EQ(pearsonCode(bytes, 0), 0);
}

TEST_F(SearchHash, FuzzyKeysAreTheFiveHighBytesWithZeroUnsigned) {
    EXPECT_EQ(fuzzyKey(-0.0), fuzzyKey(0.0));
    EXPECT_EQ(fuzzyCode(-0.0), fuzzyCode(0.0));
    // 1.0 has the bits 0x3FF0000000000000, and dropping the low 24 leaves 0x3FF0000000.
    EXPECT_EQ(fuzzyKey(1.0), 0x3FF0000000u);
    // The low three bytes are not hashed; the fourth is.
    EXPECT_EQ(fuzzyKey(nextAfter(1.0, 0xFFFFFF)), fuzzyKey(1.0));
    // A step of 2^24 leaves the three low bytes alone and raises the key by exactly 1.
    EXPECT_EQ(fuzzyKey(nextAfter(1.0, 0x1000000)), fuzzyKey(1.0) + 1);
    uint64_t key = fuzzyKey(-2.5);
    uint8_t bytes[8];
    double v = -2.5;
    std::memcpy(bytes, &v, 8);
    // Skipping three bytes reaches the five high ones because the machine stores the low byte
    // first; the key's code has to take them in this same order.
    EXPECT_EQ(fuzzyKeyCode(key), pearsonCode(bytes + 3, 5));
}

TEST_F(SearchHash, BoxedCodesIgnoreNumbersButNotTextOrShape) {
    // Numbers that differ in type or by less than the tolerance can match, so their values must
    // not enter the code. Even 1 and 2.5 share one: a code merely selects candidates, and the
    // comparison afterwards decides.
    Value one = scalarInt(1), onePointZero = scalarFloat(1.0), two = scalarFloat(2.5);
    EXPECT_EQ(boxedItemCode(&one, 1), boxedItemCode(&onePointZero, 1));
    EXPECT_EQ(boxedItemCode(&one, 1), boxedItemCode(&two, 1));
    // The bytes fed to the hash are compared instead of the codes, because different streams may
    // share a one-byte code by chance.
    auto stream = [](Value box) {
        ScratchArray<uint8_t> s;
        EXPECT_TRUE(boxedItemStream(&box, 1, s));
        return std::vector<uint8_t>(s.begin(), s.end());
    };
    Value ab = chars("ab"), ac = chars("ac"), list = ints({1, 2});
    EXPECT_NE(stream(ab), stream(ac));
    EXPECT_NE(stream(ab), stream(list));  // same shape, different type word
    Value emptyText = chars(""), emptyInts = allocList(T_INT, 0);
    EXPECT_EQ(stream(emptyText), stream(emptyInts));  // empty contents match whatever their type
}

TEST_F(SearchHash, ChainsHoldEveryIndexInAscendingOrder) {
    ChainTable table(100);
    // Inserting at the front reverses the order, so going from 99 down to 0 makes each chain
    // ascend, and the first hit is then the lowest index. Key 2, for example, lists 2, 9, 16 and
    // so on up to 93. The keys are shifted by 40 bits so that they differ in their high bits
    // alone.
    for (int32_t k = 99; k >= 0; --k) table.insertFront(uint64_t(k % 7) << 40, k);
    for (uint64_t key = 0; key < 7; ++key) {
        Ints chain;
        for (int32_t k = table.head(key << 40); k >= 0; k = table.next(k)) chain.push_back(k);
        Ints expected;
        for (int32_t k = int32_t(key); k < 100; k += 7) expected.push_back(k);
        EXPECT_EQ(chain, expected) << key;
    }
    // Key 7 was not inserted, since k % 7 ends at 6, and an absent key gives -1, the same value
    // that ends a chain.
    EXPECT_EQ(table.head(uint64_t(7) << 40), -1);
}

// The search exactly as the one-byte hash list is scanned: candidates in index order with an
// equal code, verified by the comparison; both codes' first matches for fuzzy search.
Ints scannedSearch(const std::vector<double>& x, const std::vector<double>& y) {
    // The tolerance is read from the session, so this must run under the same ToleranceScope as
    // the indexOf call it is compared with.
    double t = session.comparisonTolerance;
    std::vector<uint8_t> codes;
    for (double v : x) codes.push_back(t != 0 ? fuzzyCode(v) : pearsonCode(&v, 8));
    auto scan = [&](uint8_t h, double c) {
        for (size_t k = 0; k < x.size(); ++k) {
            if (codes[k] != h) continue;
            // Without tolerance the bits are compared, so 0.0 and -0.0 differ and a NaN equals the
            // same NaN; with tolerance it is the other way round.
            bool equal = t != 0 ? tolerantEqual(x[k], c) : std::memcmp(&x[k], &c, 8) == 0;
            if (equal) return int32_t(k);
        }
        // A failed scan gives the number of items, which is larger than each valid index, so the
        // minimum of two scans picks a hit over a miss.
        return int32_t(x.size());
    };
    Ints out;
    for (double c : y) {
        if (t == 0) {
            out.push_back(scan(pearsonCode(&c, 8), c));
            continue;
        }
        // Values equal to c within the tolerance can lie on the other side of a key boundary and
        // have another code. Both ends of the interval around c are hashed, and the lower index of
        // the two scans is the answer.
        uint8_t h1 = fuzzyCode(c * (1 - t)), h2 = fuzzyCode(c * (1 + t));
        int32_t k1 = scan(h1, c);
        out.push_back(h1 == h2 ? k1 : std::min(k1, scan(h2, c)));
    }
    return out;
}

// Values crowded around key boundaries (where the fourth byte changes), so that tolerantly
// equal values fall on both sides of one.
std::vector<double> boundaryValues(std::mt19937& random, int n) {
    const double bases[] = {1.0, -1.0, 3.0, -1024.0, 0.0, 1e-300, 6.5};
    std::vector<double> out;
    for (int i = 0; i < n; ++i) {
        double base = bases[random() % 7];
        // Clearing the low 24 bits puts the base exactly on a key boundary, so a negative offset
        // falls under the previous key and a positive one stays in this one.
        uint64_t bits = std::bit_cast<uint64_t>(base) & ~uint64_t(0xFFFFFF);
        // Near 1.0 a tolerance of 2^-44 is 256 steps of the last bit, so offsets up to 2000 fall
        // both inside and outside it. A third are stretched by 4096, to at most 8192000, still
        // less than the 16777216 of one key. With base 0.0 a negative offset wraps to a NaN
        // pattern, so NaN is searched for as well.
        int64_t offset = int64_t(random() % 4001) - 2000;
        if (random() % 3 == 0) offset *= 4096;
        double v = std::bit_cast<double>(bits + uint64_t(offset));
        if (random() % 10 == 0) v = -v;
        out.push_back(v);
    }
    return out;
}

TEST_F(SearchHash, FuzzyProbingFindsWhatTheScanFinds) {
    // The seed is fixed, so a failure repeats with the same lists. The tolerances run up to about
    // 2^-34, and the last one, 0, takes the exact path.
    std::mt19937 random(12345);
    for (double t : {std::ldexp(1.0, -44), 5.820766091e-11, std::ldexp(1.0, -40), 0.0}) {
        ToleranceScope tolerance(t);
        for (int round = 0; round < 20; ++round) {
            std::vector<double> x = boundaryValues(random, 300), y = boundaryValues(random, 300);
            Value z = indexOf(floats(x), floats(y), nullptr);
            ASSERT_NE(z, nullptr);
            EXPECT_EQ(values(z), scannedSearch(x, y)) << "tolerance " << t << " round " << round;
        }
    }
}

class IndexOf : public WorkspaceTest {};

TEST_F(IndexOf, SignedZerosFindEachOtherUnderTolerance) {
    EXPECT_EQ(values(indexOf(floats({1.5, -0.0}), floats({0.0}), nullptr)), Ints({1}));
    EXPECT_EQ(values(indexOf(floats({1.5, 0.0}), floats({-0.0}), nullptr)), Ints({1}));
    // The integers are compared as floating values here, and -0.0 still finds the 0.
    EXPECT_EQ(values(indexOf(ints({3, 0}), floats({-0.0}), nullptr)), Ints({1}));
    ToleranceScope exact(0);
    // Without tolerance floating values are compared by their bits.
    EXPECT_EQ(values(indexOf(floats({1.5, -0.0}), floats({0.0, -0.0}), nullptr)), Ints({2, 1}));
}

TEST_F(IndexOf, TheToleranceBoundaryIsInclusive) {
    double t = session.comparisonTolerance;
    // The cases below are built for this tolerance: a difference of t is still found at index 1,
    // and one of 2t gives 2, the count that means not found.
    ASSERT_EQ(t, std::ldexp(1.0, -44));
    Value x = floats({5.0, 1.0});
    EXPECT_EQ(values(indexOf(x, floats({1 + t, 1 + 2 * t, 1 - t, 1 - 2 * t}), nullptr)), Ints({1, 2, 1, 2}));
    // Just below 1.0 is another key; the probe at 1 - tolerance reaches it, and the reverse.
    double below = nextAfter(1.0, -1);
    // The double below 1.0 ends the previous key, so a single probe would miss it. The assertion
    // makes sure that the cases really cross a boundary.
    ASSERT_NE(fuzzyKey(below), fuzzyKey(1.0));
    EXPECT_EQ(values(indexOf(floats({below}), floats({1.0}), nullptr)), Ints({0}));
    EXPECT_EQ(values(indexOf(floats({1.0}), floats({below}), nullptr)), Ints({0}));
    EXPECT_EQ(values(indexOf(floats({-below}), floats({-1.0}), nullptr)), Ints({0}));
    EXPECT_EQ(values(indexOf(floats({0.1, 0.2, 0.3}), floats({0.30000000000000004}), nullptr)), Ints({2}));
    ToleranceScope exact(0);
    EXPECT_EQ(values(indexOf(floats({0.1, 0.2, 0.3}), floats({0.30000000000000004}), nullptr)), Ints({3}));
}

TEST_F(IndexOf, InfinitiesAndIndeterminatesUnderTolerance) {
    double inf = INFINITY;
    // 1.7e308 is finite and matches neither infinity nor 1e308, so it gets 3.
    EXPECT_EQ(values(indexOf(floats({1e308, inf, -inf}), floats({inf, -inf, 1.7e308}), nullptr)), Ints({1, 2, 3}));
    // Under tolerance NaN does not equal itself, so even an identical item is not found.
    EXPECT_EQ(values(indexOf(floats({NAN}), floats({NAN}), nullptr)), Ints({1}));
}

TEST_F(IndexOf, ComplexItemsAreComparedTolerantly) {
    double t = session.comparisonTolerance;
    Value x = complexes({{1, 2}, {3, -1}, {0, 0}});
    // Both parts count: a real part off by half the tolerance is still found, an imaginary part
    // off by 0.001 is not.
    EXPECT_EQ(values(indexOf(x, complexes({{3 * (1 + t / 2), -1}, {0, 0}, {1, 2.001}}), nullptr)), Ints({1, 2, 3}));
    // Real numbers are searched for as complex ones with imaginary part 0, so 3 does not find
    // 3j-1, but 0 finds 0j0.
    EXPECT_EQ(values(indexOf(x, floats({3.0, 0.0}), nullptr)), Ints({3, 2}));
}

TEST_F(IndexOf, ItemsAreCellsOfTheLeftItemRank) {
    Value table = ints({0, 1, 2, 3, 4, 5}, {3, 2});
    EXPECT_EQ(values(indexOf(table, ints({0, 1, 4, 5, 2, 2}, {3, 2}), nullptr)), Ints({0, 2, 3}));
    // Rows of three cannot equal rows of two; the result is "not found" for both rows and not a
    // length error. Its shape is that of y without the item's axis.
    Value z = indexOf(table, ints({0, 0, 0, 0, 0, 0}, {2, 3}), nullptr);
    EXPECT_EQ(shapeOf(z), Shape({2}));
    EXPECT_EQ(values(z), Ints({3, 3}));
    // A list is a single item of the table, so the answer is a scalar.
    z = indexOf(table, ints({4, 5}), nullptr);
    EXPECT_EQ(z->rank, 0);
    EXPECT_EQ(values(z), Ints({2}));
    // Empty items are found at once; mismatched types never are.
    Value noColumns = allocArray(T_INT, 0, 2, Shape({3, 0}).data());
    // Items without atoms are equal whatever their type, so both rows are found at 0.
    EXPECT_EQ(values(indexOf(noColumns, allocArray(T_CHAR, 0, 2, Shape({2, 0}).data()), nullptr)), Ints({0, 0}));
    EXPECT_EQ(values(indexOf(chars("abc"), ints({1, 2}), nullptr)), Ints({3, 3}));
    EXPECT_EQ(values(indexOf(ints({1, 2, 3}), scalarChar('a'), nullptr)), Ints({3}));
    EXPECT_EQ(values(indexOf(ints({1, 2, 3}), ints({3, 4}), nullptr)), Ints({2, 3}));
    EXPECT_EQ(values(indexOf(floats({0.5, 2.0}), ints({2, 1}), nullptr)), Ints({1, 2}));
    Value bits = allocList(T_BOOL, 3);
    bytesOf(bits)[0] = 1, bytesOf(bits)[1] = 0, bytesOf(bits)[2] = 1;
    EXPECT_EQ(values(indexOf(bits, ints({0, 1, 2}), nullptr)), Ints({1, 0, 3}));
    EXPECT_EQ(values(indexOf(chars("abca"), chars("cab"), nullptr)), Ints({2, 0, 1}));
}

TEST_F(IndexOf, LongerItemsAndBoxesAreComparedWhole) {
    Value rows = allocArray(T_CHAR, 9, 2, Shape({3, 3}).data());
    std::memcpy(charsOf(rows), "abcabdabc", 9);
    EXPECT_EQ(values(indexOf(rows, chars("abd"), nullptr)), Ints({1}));
    // Rows 0 and 2 are both "abc", and the search gives the lower index for each.
    EXPECT_EQ(values(indexOf(rows, rows, nullptr)), Ints({0, 1, 0}));
    Value x = boxes({scalarInt(1), chars("a")});
    EXPECT_EQ(values(indexOf(x, scalarBox(chars("a")), nullptr)), Ints({1}));
    EXPECT_EQ(values(indexOf(scalarBox(scalarInt(1)), scalarBox(scalarFloat(1.0)), nullptr)), Ints({0}));
    // Numbers inside boxes are compared tolerantly as well: 1 + 1e-15 finds the boxed 1.
    EXPECT_EQ(values(indexOf(x, boxes({chars("b"), scalarFloat(1 + 1e-15), scalarInt(2)}), nullptr)),
              Ints({2, 0, 2}));
}

class SearchVerbs : public WorkspaceTest {};

TEST_F(SearchVerbs, MemberAndLess) {
    // The roles are the reverse of indexOf: the left argument is looked for in the right, and the
    // result has the length of the left.
    Value z = member(ints({3, 4}), ints({1, 2, 3}), nullptr);
    EXPECT_EQ(z->type, T_BOOL);
    EXPECT_EQ(values(z), Ints({1, 0}));
    EXPECT_EQ(values(less(ints({2, 3, 4, 3}), scalarInt(3), nullptr)), Ints({2, 4}));
    Value table = ints({0, 1, 2, 3, 4, 5}, {3, 2});
    z = less(table, ints({2, 3}), nullptr);
    EXPECT_EQ(shapeOf(z), Shape({2, 2}));
    EXPECT_EQ(values(z), Ints({0, 1, 4, 5}));
    // A scalar left argument is looked for among all atoms of the right.
    z = less(scalarInt(3), table, nullptr);
    EXPECT_EQ(shapeOf(z), Shape({0}));
    z = less(scalarInt(7), table, nullptr);
    EXPECT_EQ(values(z), Ints({7}));
    // Of higher rank than the right argument's items: unchanged, as a copy.
    Value cube = ints({1, 2, 3, 4, 5, 6, 7, 8}, {2, 2, 2});
    z = less(cube, ints({1, 2}), nullptr);
    EXPECT_NE(z, cube);
    EXPECT_EQ(values(z), values(cube));
    EXPECT_EQ(text(less(chars("abcab"), chars("b"), nullptr)), "aca");
}

TEST_F(SearchVerbs, NubSieveNubAndSelfClassify) {
    Value y = ints({3, 1, 3, 2, 1});
    EXPECT_EQ(values(nubSieve(y, nullptr)), Ints({1, 1, 0, 1, 0}));
    EXPECT_EQ(values(nub(y, nullptr)), Ints({3, 1, 2}));
    // There is one row for each distinct item in order of first appearance, 3 1 2, and one column
    // for each item of y. The row for 3 is 1 0 1 0 0.
    Value z = selfClassify(y, nullptr);
    EXPECT_EQ(shapeOf(z), Shape({3, 5}));
    EXPECT_EQ(values(z), Ints({1, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0}));
    // A scalar counts as a list of one item, so the results gain an axis.
    z = selfClassify(scalarInt(5), nullptr);
    EXPECT_EQ(shapeOf(z), Shape({1, 1}));
    z = nub(scalarInt(5), nullptr);
    EXPECT_EQ(shapeOf(z), Shape({1}));
    EXPECT_EQ(shapeOf(selfClassify(allocList(T_INT, 0), nullptr)), Shape({0, 0}));
    Value rows = ints({1, 2, 3, 4, 1, 2}, {3, 2});
    z = nub(rows, nullptr);
    EXPECT_EQ(shapeOf(z), Shape({2, 2}));
    EXPECT_EQ(values(z), Ints({1, 2, 3, 4}));
    // Four rows without atoms are all equal, so only the first is marked and the nub keeps one row
    // of no columns.
    Value noColumns = allocArray(T_INT, 0, 2, Shape({4, 0}).data());
    EXPECT_EQ(values(nubSieve(noColumns, nullptr)), Ints({1, 0, 0, 0}));
    EXPECT_EQ(shapeOf(nub(noColumns, nullptr)), Shape({1, 0}));
}

TEST_F(SearchVerbs, IntermediatesBeyondTheBlockLimitStillWork) {
    // 20000 booleans: y i. y would not fit in one block, but the nub does.
    Value y = allocList(T_BOOL, 20000);
    // Item 0 is 0 and item 1 is 1, so the nub must be 0 1 in that order.
    for (int32_t i = 0; i < 20000; ++i) bytesOf(y)[i] = uint8_t(i % 3 == 1);
    Value z = nub(y, nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(values(z), Ints({0, 1}));
    Value big = allocList(T_BOOL, 16000);
    std::memset(bytesOf(big), 1, 16000);
    z = member(big, ints({5, 1}), nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->count, 16000);
}

class Grade : public WorkspaceTest {};

TEST_F(Grade, StableInBothDirections) {
    // Equal items keep their index order in both directions. Grading down is therefore not the
    // reverse of grading up: here the reverse would end in 3 1, and the right answer ends in 1 3.
    EXPECT_EQ(values(gradeUp(ints({3, 1, 2, 1}), nullptr)), Ints({1, 3, 2, 0}));
    EXPECT_EQ(values(gradeDown(ints({3, 1, 2, 1}), nullptr)), Ints({0, 2, 1, 3}));
    EXPECT_EQ(values(gradeDown(ints({1, 2, 1, 2}), nullptr)), Ints({1, 3, 0, 2}));
    EXPECT_EQ(values(gradeUp(chars("ba"), nullptr)), Ints({1, 0}));
    EXPECT_EQ(values(gradeDown(chars("abab"), nullptr)), Ints({1, 3, 0, 2}));
    Value z = gradeUp(scalarInt(7), nullptr);
    EXPECT_EQ(shapeOf(z), Shape({1}));
    EXPECT_EQ(values(z), Ints({0}));
    // The smallest and largest integers check the sign handling; a comparison by subtraction would
    // overflow on them.
    EXPECT_EQ(values(gradeUp(ints({-5, 2147483647, -2147483647 - 1, 0}), nullptr)), Ints({2, 0, 3, 1}));
}

TEST_F(Grade, FloatingValuesByExactValue) {
    double t = session.comparisonTolerance;
    // Grading ignores the tolerance: 1 + t/2 comes after 1.0 though the two count as equal
    // elsewhere. The two zeros tie and stay in index order.
    EXPECT_EQ(values(gradeUp(floats({1 + t / 2, 1.0, -0.0, 0.0, -INFINITY}), nullptr)), Ints({4, 2, 3, 1, 0}));
    // NaN ranks above the numbers, so it comes first when grading down, again in index order.
    EXPECT_EQ(values(gradeDown(floats({1.0, NAN, 2.0, NAN}), nullptr)), Ints({1, 3, 2, 0}));
    EXPECT_EQ(values(gradeUp(complexes({{2, 0}, {1, 0}}), nullptr)), Ints({1, 0}));
    // Complex numbers are graded by their real part if all imaginary parts are zero; the 2j1 here
    // makes it a domain error.
    EXPECT_EQ(gradeUp(complexes({{2, 1}, {1, 0}}), nullptr), nullptr);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
}

TEST_F(Grade, RowsAreOrderedLexicographically) {
    // The rows are 2 1, 1 5, 2 0 and 1 5. The second column decides between rows 0 and 2, and the
    // equal rows 1 and 3 stay in index order.
    Value rows = ints({2, 1, 1, 5, 2, 0, 1, 5}, {4, 2});
    EXPECT_EQ(values(gradeUp(rows, nullptr)), Ints({1, 3, 2, 0}));
    EXPECT_EQ(values(gradeDown(rows, nullptr)), Ints({0, 2, 1, 3}));
    Value frows = floats({2, 1, 1, 5, 2, 0, 1, 5}, {4, 2});
    EXPECT_EQ(values(gradeDown(frows, nullptr)), Ints({0, 2, 1, 3}));
    Value crows = allocArray(T_CHAR, 6, 2, Shape({3, 2}).data());
    std::memcpy(charsOf(crows), "bbabaa", 6);
    EXPECT_EQ(values(gradeUp(crows, nullptr)), Ints({2, 1, 0}));
    // Rows without columns are all equal, so the order stays 0 1 2.
    EXPECT_EQ(values(gradeUp(allocArray(T_INT, 0, 2, Shape({3, 0}).data()), nullptr)), Ints({0, 1, 2}));
}

TEST_F(Grade, BoxesAreADomainError) {
    EXPECT_EQ(gradeUp(boxes({scalarInt(1)}), nullptr), nullptr);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
}

TEST_F(Grade, SortSelectsTheLeftItems) {
    // The right argument is graded and the left one selected by it: 3 1 2 grades up to 1 2 0,
    // which picks "bca" from "abc".
    EXPECT_EQ(text(sortUp(chars("abc"), ints({3, 1, 2}), nullptr)), "bca");
    EXPECT_EQ(text(sortDown(chars("abc"), ints({3, 1, 2}), nullptr)), "acb");
    EXPECT_EQ(values(sortUp(ints({3, 1, 2, 1}), ints({3, 1, 2, 1}), nullptr)), Ints({1, 1, 2, 3}));
    Value rows = ints({1, 2, 3, 4, 5, 6}, {3, 2});
    Value z = sortDown(rows, ints({1, 3, 2}), nullptr);
    EXPECT_EQ(shapeOf(z), Shape({3, 2}));
    EXPECT_EQ(values(z), Ints({3, 4, 5, 6, 1, 2}));
    // Three keys for two characters produce the index 2, which is past the end, hence an index
    // error.
    EXPECT_EQ(sortUp(chars("ab"), ints({3, 1, 2}), nullptr), nullptr);
    EXPECT_EQ(session.errorCode, E_INDEX);
}

TEST_F(Grade, SixteenThousandIntegersGradeBeyondTheBlockLimitOfRecords) {
    Value y = allocList(T_INT, 16000);
    // 7919 has no factor in common with 16000, so the products modulo 16000 give each number once.
    // That is why the check below can demand strictly rising values.
    for (int32_t i = 0; i < 16000; ++i) intsOf(y)[i] = (i * 7919) % 16000;
    Value z = gradeUp(y, nullptr);
    ASSERT_NE(z, nullptr);
    for (int32_t i = 1; i < 16000; ++i) ASSERT_LT(intsOf(y)[intsOf(z)[i - 1]], intsOf(y)[intsOf(z)[i]]);
}

class Find : public WorkspaceTest {};

TEST_F(Find, MarksEveryStart) {
    // Starts may overlap, and the result has the length of the searched text, with 0 where the
    // rest is too short. An empty pattern begins at each position, and one longer than the text at
    // none.
    EXPECT_EQ(values(find(chars("aa"), chars("aaa"), nullptr)), Ints({1, 1, 0}));
    EXPECT_EQ(values(find(chars(""), chars("ab"), nullptr)), Ints({1, 1}));
    EXPECT_EQ(values(find(chars("abc"), chars("ab"), nullptr)), Ints({0, 0}));
    EXPECT_EQ(values(find(chars("ab"), chars("xabyabab"), nullptr)), Ints({0, 1, 0, 0, 1, 0, 1, 0}));
    EXPECT_EQ(values(find(scalarChar('b'), chars("abb"), nullptr)), Ints({0, 1, 1}));
    Value z = find(chars("a"), scalarChar('a'), nullptr);
    EXPECT_EQ(z->rank, 0);
    EXPECT_EQ(values(z), Ints({1}));
    EXPECT_EQ(values(find(allocList(T_INT, 0), chars("xy"), nullptr)), Ints({1, 1}));
}

TEST_F(Find, NumbersAndTablesAreNotYetSupported) {
    EXPECT_EQ(find(ints({1}), ints({1, 2}), nullptr), nullptr);
    EXPECT_EQ(session.errorCode, E_NONCE);
    // Clearing the error makes sure that the next check sees the error of its own call and not
    // this one.
    clearError();
    EXPECT_EQ(find(chars("a"), allocArray(T_CHAR, 4, 2, Shape({2, 2}).data()), nullptr), nullptr);
    EXPECT_EQ(session.errorCode, E_NONCE);
}

}  // namespace

namespace {

// The first index of every cell among the items, by plain comparison of all atoms.
Ints bruteIndexOf(const std::vector<int32_t>& x, const std::vector<int32_t>& y, size_t width) {
    Ints out;
    size_t items = x.size() / width;
    // Steps over y one cell of width atoms at a time. k stops at the number of items when no cell
    // is equal, the same sign for "not found" that indexOf uses.
    for (size_t c = 0; c + width <= y.size(); c += width) {
        size_t k = 0;
        while (k < items && !std::equal(x.begin() + long(k * width), x.begin() + long((k + 1) * width), y.begin() + long(c)))
            ++k;
        out.push_back(int32_t(k));
    }
    return out;
}

Value intArray(const std::vector<int32_t>& v, size_t width) {
    // Width 1 gives a list and not a table with one column, since the rank decides what indexOf
    // takes as an item.
    Shape shape = width == 1 ? Shape{int32_t(v.size())} : Shape{int32_t(v.size() / width), int32_t(width)};
    Value z = allocArray(T_INT, int32_t(v.size()), int32_t(shape.size()), shape.data());
    std::copy(v.begin(), v.end(), intsOf(z));
    return z;
}

class ExactSearch : public WorkspaceTest {};

TEST_F(ExactSearch, IntegerItemsNarrowWideAndWhole) {
    std::mt19937 random(99);
    struct Case {
        uint32_t range;
        size_t width;
    };
    // Short ranges go through a table indexed by value, wide ones through the hashed table,
    // items of several atoms through hashes of their bytes.
    for (Case test : {Case{50, 1}, Case{4000000000u, 1}, Case{7, 3}, Case{3, 2}}) {
        for (int round = 0; round < 5; ++round) {
            std::vector<int32_t> x(600 * test.width), y(500 * test.width);
            // The arithmetic is unsigned and wraps below zero, and the conversion to int32_t makes
            // that negative: range 50 gives -25 to 24, range 4000000000 gives -2000000000 to
            // 1999999999.
            for (int32_t& v : x) v = int32_t(random() % test.range - test.range / 2);
            for (int32_t& v : y) v = int32_t(random() % test.range - test.range / 2);
            Value z = indexOf(intArray(x, test.width), intArray(y, test.width), nullptr);
            ASSERT_NE(z, nullptr);
            EXPECT_EQ(values(z), bruteIndexOf(x, y, test.width)) << test.range << " " << test.width;
        }
    }
    // The span between these values does not fit in an int32_t, so an index by value minus minimum
    // must not be computed in that type.
    Value extremes = ints({2147483647, -2147483647 - 1, 0});
    EXPECT_EQ(values(indexOf(extremes, ints({0, -2147483647 - 1, 2147483647, 5}), nullptr)), Ints({2, 1, 0, 3}));
}

TEST_F(Grade, RadixOrderMatchesAStableSort) {
    std::mt19937 random(7);
    for (uint32_t range : {5u, 3000u, 4000000000u}) {
        std::vector<int32_t> v(5000);
        for (int32_t& e : v) e = int32_t(random() % range - range / 2);
        Value y = intArray(v, 1);
        std::vector<double> d(v.begin(), v.end());
        // Each seventh value is divided by 8, which brings in fractions, and a zero among them
        // becomes -0.0, so that both zeros have to tie.
        for (size_t i = 0; i < d.size(); i += 7) d[i] = d[i] == 0 ? -0.0 : d[i] / 8;
        Value fy = floats(d);
        for (bool down : {false, true}) {
            Ints expected(v.size()), expectedFloat(v.size());
            std::iota(expected.begin(), expected.end(), 0);
            std::iota(expectedFloat.begin(), expectedFloat.end(), 0);
            std::stable_sort(expected.begin(), expected.end(), [&](int32_t a, int32_t b) {
                // Grading down reverses the comparison and not the finished list, so that
                // std::stable_sort still leaves equal values in index order. The small range of 5
                // makes such ties plentiful.
                return down ? v[size_t(a)] > v[size_t(b)] : v[size_t(a)] < v[size_t(b)];
            });
            std::stable_sort(expectedFloat.begin(), expectedFloat.end(), [&](int32_t a, int32_t b) {
                return down ? d[size_t(a)] > d[size_t(b)] : d[size_t(a)] < d[size_t(b)];
            });
            EXPECT_EQ(values(down ? gradeDown(y, nullptr) : gradeUp(y, nullptr)), expected) << range << down;
            EXPECT_EQ(values(down ? gradeDown(fy, nullptr) : gradeUp(fy, nullptr)), expectedFloat) << range << down;
        }
    }
}

}  // namespace
