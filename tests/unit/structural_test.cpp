// Rank drivers and the structural verbs called directly.
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>
#include "arrays/constructors.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "structural/integer_argument.h"
#include "structural/structural.h"
#include "test_values.h"
#include "workspace_environment.h"
#include <cstdio>

namespace {

Value intScalar(int32_t v) { return scalarInt(v); }

Value chars(const char* text) { return charListFromC(text); }

// A scalar has rank 0, so both pointers are equal and the vector is empty.
std::vector<int32_t> shapeVector(Value a) { return std::vector<int32_t>(shapeData(a), shapeData(a) + a->rank); }

// The atoms of a numeric array as integers.
std::vector<int32_t> intValues(Value a) {
    // A float is cut toward zero. An atom of another type records a failure without stopping the
    // loop, so the vector then comes out shorter than the array.
    std::vector<int32_t> out;
    for (int32_t i = 0; i < a->count; ++i) {
        switch (a->type) {
        case T_BOOL: out.push_back(bytesOf(a)[i]); break;
        case T_INT: out.push_back(intsOf(a)[i]); break;
        case T_FLOAT: out.push_back(int32_t(floatsOf(a)[i])); break;
        default: ADD_FAILURE() << "not an integer array";
        }
    }
    return out;
}

[[maybe_unused]] std::string text(Value a) { return std::string(charsOf(a), size_t(a->count)); }


// A compact picture of a value for table tests: type letter, shape, then the atoms
// ("c[2 2] abc " for a literal table, "x[2] <i[] 1> <i[] 2>" for boxes), or the error message.
std::string describe(Value v);

// Each atom brings its own leading space, so an empty array adds nothing after the shape. Boxes
// recurse through describe, which puts type and shape in front of every level.
std::string describeAtoms(Value v) {
    std::string out;
    char buffer[64];
    for (int32_t i = 0; i < v->count; ++i) {
        switch (v->type) {
        case T_BOOL: std::snprintf(buffer, sizeof buffer, " %d", bytesOf(v)[i]); break;
        case T_INT: std::snprintf(buffer, sizeof buffer, " %d", intsOf(v)[i]); break;
        case T_FLOAT: std::snprintf(buffer, sizeof buffer, " %g", floatsOf(v)[i]); break;
        case T_COMPLEX:
            std::snprintf(buffer, sizeof buffer, " %gj%g", complexesOf(v)[i].re, complexesOf(v)[i].im);
            break;
        // The continue goes on with the loop, not just out of the switch, so the stale buffer is
        // not appended after a box.
        case T_BOX: out += " <" + describe(boxesOf(v)[i]) + ">"; continue;
        default: buffer[0] = 0;
        }
        out += buffer;
    }
    // Literals added nothing in the loop; their characters are appended here in one run, without
    // separators or row breaks, so 2 2 $ 'abc' reads "c[2 2] abca". The count check keeps an empty
    // list as "c[0]", with no trailing space.
    if (v->type == T_CHAR && v->count) out = " " + std::string(charsOf(v), size_t(v->count));
    return out;
}

// A null value is shown as the message of the pending error, so this has to run before clearError;
// "null" means that no message belongs to the code. A scalar gets empty brackets: 7 is "i[] 7",
// while the list ,7 is "i[1] 7".
std::string describe(Value v) {
    if (!v) return errorMessage(session.errorCode) ? errorMessage(session.errorCode) : "null";
    const char* letter = v->type == T_BOOL ? "b" : v->type == T_CHAR ? "c" : v->type == T_INT ? "i"
                       : v->type == T_FLOAT ? "f" : v->type == T_COMPLEX ? "z" : v->type == T_BOX ? "x" : "?";
    std::string out = letter;
    out += "[";
    for (int32_t a = 0; a < v->rank; ++a) out += (a ? " " : "") + std::to_string(shapeData(v)[a]);
    return out + "]" + describeAtoms(v);
}

// The result is turned into a string at once, because it is a temporary that the next executed
// line releases.
std::string run(const char* sentence) { return describe(executeLine(sentence)); }

struct Case {
    const char* sentence;
    const char* expected;
};

// EXPECT_EQ does not stop the test, so each row runs even after a mismatch, and the sentence in
// the message tells which row failed. Rows that end in an error need no cleanup, since the next
// line starts with the error dropped.
void runTable(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(run(c.sentence), c.expected) << "sentence: " << c.sentence;
}

using Shape = std::vector<int32_t>;
using Ints = std::vector<int32_t>;

// Cell functions for the driver tests.
Value rankOfCell(Value y, Value) { return scalarInt(y->rank); }
Value tallyOfCell(Value y, Value) { return scalarInt(itemCount(y)); }
// The result's length depends on the cell's value, which forces the driver to assemble cells of
// unequal shape: 3 gives 1 2 3.
Value integersUpTo(Value y, Value) { return intProgression(intsOf(y)[0], 1, 1); }
// The digits show which cells met: 47 means that 4 from x was paired with 7 from y.
Value tensPlusUnits(Value x, Value y, Value) { return scalarInt(intsOf(x)[0] * 10 + intsOf(y)[0]); }
Value failingCell(Value, Value) { return fail(E_DOMAIN); }
Value pairOfCells(Value x, Value y, Value) { return intPair(x->count, y->count); }

// The driver returns just the assembled result, so recordCell leaves what it was given in these
// two variables for the test to read. They keep the last call's values until another call or a
// reset.
uint32_t lastCellType = 0;
Shape lastCellShape;
Value recordCell(Value y, Value) {
    lastCellType = y->type;
    lastCellShape = shapeVector(y);
    // A fixed integer pair differs in type and shape from the cells passed in, so the test can
    // tell that the result takes both from the verb and not from the argument.
    return intPair(7, 8);
}

class RankDrivers : public WorkspaceTest {};

// Even when the verb hands back its own argument, the driver must build a new array; returning y
// itself would make the two share storage.
TEST_F(RankDrivers, IdentityAtRankZeroCopiesEveryCell) {
    Value y = ints({4, 5, 6});
    Value z = monadAtRank(y, nullptr, 0, identityRight);
    ASSERT_NE(z, nullptr);
    EXPECT_NE(z, y);
    EXPECT_EQ(z->type, T_INT);
    EXPECT_EQ(shapeVector(z), Shape({3}));
    EXPECT_EQ(intValues(z), Ints({4, 5, 6}));
}

// Pointer equality shows that the boxes are not copied deeply: both arrays refer to the same
// contents.
TEST_F(RankDrivers, BoxedCellsAreCopiedAsReferences) {
    Value y = boxes({ints({1, 2}), chars("ab")});
    Value z = monadAtRank(y, nullptr, 0, identityRight);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->type, T_BOX);
    EXPECT_EQ(boxesOf(z)[0], boxesOf(y)[0]);
    EXPECT_EQ(boxesOf(z)[1], boxesOf(y)[1]);
}

// A negative rank is taken off the rank of y: -1 on shape 2 3 4 leaves cells of rank 2 and a frame
// of 2. Going past the rank stops at 0, so -5 gives 24 scalar cells.
TEST_F(RankDrivers, NegativeRanksCountAxesFromTheEnd) {
    Value y = allocArray(T_INT, 24, 3, Shape({2, 3, 4}).data());
    for (int32_t i = 0; i < 24; ++i) intsOf(y)[i] = i;
    Value z = monadAtRank(y, nullptr, -1, rankOfCell);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(shapeVector(z), Shape({2}));
    EXPECT_EQ(intValues(z), Ints({2, 2}));
    z = monadAtRank(y, nullptr, -5, rankOfCell);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(shapeVector(z), Shape({2, 3, 4}));
    EXPECT_EQ(intValues(z)[23], 0);
    z = monadAtRank(y, nullptr, 1, tallyOfCell);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(shapeVector(z), Shape({2, 3}));
    EXPECT_EQ(intValues(z), Ints({4, 4, 4, 4, 4, 4}));
}

// Cells of lengths 1, 3 and 2 are brought to the longest, 3, with zeros at the end: 1 0 0, then 1
// 2 3, then 1 2 0.
TEST_F(RankDrivers, ResultsOfDifferentLengthsArePadded) {
    Value z = monadAtRank(ints({1, 3, 2}), nullptr, 0, integersUpTo);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(shapeVector(z), Shape({3, 3}));
    EXPECT_EQ(intValues(z), Ints({1, 0, 0, 1, 2, 3, 1, 2, 0}));
}

TEST_F(RankDrivers, TrailingFramesAgree) {
    // Frames 2 3 and 3: y's cells repeat for each leading position of x.
    Value x = ints({1, 2, 3, 4, 5, 6}, {2, 3});
    Value y = ints({7, 8, 9});
    // The 7 8 9 starts over for the second row: 1, 2, 3 give 17, 28, 39 and 4, 5, 6 give 47, 58,
    // 69.
    Value z = dyadAtRank(x, y, nullptr, 0, 0, tensPlusUnits);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(shapeVector(z), Shape({2, 3}));
    EXPECT_EQ(intValues(z), Ints({17, 28, 39, 47, 58, 69}));
    // The longer frame may be on the right.
    z = dyadAtRank(y, x, nullptr, 0, 0, tensPlusUnits);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(intValues(z), Ints({71, 82, 93, 74, 85, 96}));
}

// Frames 2 and 2 3 share their first axis, but agreement is judged from the last one, where 2
// meets 3, so this is a length error.
TEST_F(RankDrivers, LeadingFramesDoNotAgree) {
    Value x = ints({1, 2});
    Value y = ints({1, 2, 3, 4, 5, 6}, {2, 3});
    EXPECT_EQ(dyadAtRank(x, y, nullptr, 0, 0, tensPlusUnits), nullptr);
    EXPECT_EQ(session.errorCode, E_LENGTH);
}

TEST_F(RankDrivers, MixedCellRanks) {
    // x at rank 0 against y at rank 1: each atom of x meets the whole of y.
    Value z = dyadAtRank(ints({1, 2}), ints({5, 6, 7}), nullptr, 0, 1, pairOfCells);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(shapeVector(z), Shape({2, 2}));
    // Each cell of x holds 1 atom and the one cell of y holds 3, so both rows are 1 3.
    EXPECT_EQ(intValues(z), Ints({1, 3, 1, 3}));
}

// With no cells to work on, the driver still needs the type and shape of a result. It calls the
// verb once on a cell of shape 3, which is boolean although y is literal, and puts the frame 0
// before the shape 2 that the verb returned.
TEST_F(RankDrivers, EmptyFrameCallsOnceOnAFillCell) {
    Value y = allocArray(T_CHAR, 0, 2, Shape({0, 3}).data());
    // Cleared first so that the type checked below must come from a call made by this driver run.
    lastCellType = 0;
    Value z = monadAtRank(y, nullptr, 1, recordCell);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(lastCellType, T_BOOL);
    EXPECT_EQ(lastCellShape, Shape({3}));
    EXPECT_EQ(z->type, T_INT);
    EXPECT_EQ(shapeVector(z), Shape({0, 2}));
}

// At rank 1 the list x is a single cell with an empty frame, which agrees with y's frame of 0. The
// verb's list of two atoms then gives shape 0 2.
TEST_F(RankDrivers, EmptyDyadFrameUsesTheFirstCellOfANonEmptyArgument) {
    Value x = ints({4, 5});
    Value y = allocArray(T_INT, 0, 2, Shape({0, 2}).data());
    Value z = dyadAtRank(x, y, nullptr, 1, 1, pairOfCells);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(shapeVector(z), Shape({0, 2}));
    // A frame of 0 against a scalar x: x's own cell is used, and the fill cell for y.
    z = dyadAtRank(intScalar(3), allocArray(T_INT, 0, 2, Shape({0, 4}).data()), nullptr, 0, 1, pairOfCells);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(shapeVector(z), Shape({0, 2}));
}

// The null from the cell function becomes the driver's own result, and the error code it set is
// left for the caller.
TEST_F(RankDrivers, AFailingCellStopsTheDriver) {
    EXPECT_EQ(monadAtRank(ints({1, 2, 3}), nullptr, 0, failingCell), nullptr);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
}

// The driver makes a result for every cell and perhaps more while padding, yet the mark rises by
// one: the registrations made on the way are released and the result alone stays.
TEST_F(RankDrivers, OnlyTheResultOutlivesTheDriver) {
    Value y = ints({1, 3, 2});
    int32_t before = tempMark();
    Value z = monadAtRank(y, nullptr, 0, integersUpTo);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(tempMark(), before + 1);
}

}  // namespace

namespace {

class StructuralVerbs : public WorkspaceTest {};

// The left argument of $ replaces the first axis and whole items are reused in turn: 5 $ i. 2 2
// takes rows 0, 1, 0, 1, 0. An empty right argument can fill only an empty shape, and 65536 times
// 65536 is 2^32, too many atoms for a 32-bit count.
TEST_F(StructuralVerbs, ShapeReshapeTallyCopy) {
    // For #, a scalar on either side is extended, so 1 2 # 7 makes 1 + 2 = 3 copies. A list of one
    // count is not extended, so (,2) # 4 5 6 is a length error.
    runTable({
        {"2 3 $ 1 2", "i[2 3] 1 2 1 2 1 2"},
        {"2 $ i. 2 3", "i[2 3] 0 1 2 3 4 5"},
        {"5 $ i. 2 2", "i[5 2] 0 1 2 3 0 1 2 3 0 1"},
        {"2 2 $ 'abc'", "c[2 2] abca"},
        {"'' $ 7 8", "i[] 7"},
        {"0 $ ''", "c[0]"},
        {"3 $ ''", "length error"},
        {"_1 $ 1", "domain error"},
        {"2.5 $ 1", "domain error"},
        {"'a' $ 1", "domain error"},
        {"65536 65536 $ 1", "limit error"},
        {"$ 5", "i[0]"},
        {"$ i. 2 3", "i[2] 2 3"},
        {"# 5", "i[] 1"},
        {"# i. 4 2", "i[] 4"},
        {"1 0 2 # 4 5 6", "i[3] 4 6 6"},
        {"2 # 7", "i[2] 7 7"},
        {"1 2 # 7", "i[3] 7 7 7"},
        {"(,2) # 4 5 6", "length error"},
        {"_1 # 1", "domain error"},
        {"2 # i. 2 2", "i[4 2] 0 1 0 1 2 3 2 3"},
        {"1 0 1 # 'abc'", "c[2] ac"},
        {"0 # 1 2 3", "i[0]"},
    });
}

// In an append, a scalar fills a whole item (9 becomes 9 9 9), while a shorter list is padded. An
// argument of lower rank counts as one item, so a 2 2 table before a 2 2 2 array gives three
// items. Item shapes 2 2 and 1 3 both grow to 2 3.
TEST_F(StructuralVerbs, RavelAppendStitchLaminate) {
    // An empty argument does not take part in the choice of type: '' , 1 2 is integer, and (2 0 $
    // 0) , 'ab' is literal with blank fill. When neither side is empty, literals or boxes against
    // numbers are a domain error. The ,: rows show a scalar and a one-item list treated
    // differently: 'c' becomes "cc", but ,'c' becomes "c ".
    runTable({
        {", i. 2 2", "i[4] 0 1 2 3"},
        {", 5", "i[1] 5"},
        {"1 , 2", "i[2] 1 2"},
        {"1 , 2.5", "f[2] 1 2.5"},
        {"(i. 2 3) , 9", "i[3 3] 0 1 2 3 4 5 9 9 9"},
        {"9 , i. 2 3", "i[3 3] 9 9 9 0 1 2 3 4 5"},
        {"(i. 2 3) , 1 2 3 4", "i[3 4] 0 1 2 0 3 4 5 0 1 2 3 4"},
        {"(i. 2 2) , i. 2 2 2", "i[3 2 2] 0 1 2 3 0 1 2 3 4 5 6 7"},
        {"(i. 2 2) , i. 1 1 3", "i[2 2 3] 0 1 0 2 3 0 0 1 2 0 0 0"},
        {"'abc' , ''", "c[3] abc"},
        {"'' , 'abc'", "c[3] abc"},
        {"'' , 1 2", "i[2] 1 2"},
        {"'abc' , 1 2", "domain error"},
        {"(<1) , 2", "domain error"},
        {"(2 0 $ 0) , 'ab'", "c[3 2]     ab"},
        {"3 , ''", "i[1] 3"},
        {"(<1) , <'a'", "x[2] <b[] 1> <c[] a>"},
        {"1 2 ,. 3 4", "i[2 2] 1 3 2 4"},
        {"1 2 ,. i. 2 2", "i[2 3] 1 0 1 2 2 3"},
        {"5 ,. 1 2 3", "i[3 2] 5 1 5 2 5 3"},
        {"1 ,. 2", "i[2] 1 2"},
        {"1 2 ,. 3", "i[2 2] 1 3 2 3"},
        {"1 2 3 ,. 4 5", "length error"},
        {",. 1 2 3", "i[3 1] 1 2 3"},
        {",. 5", "i[1 1] 5"},
        {",. i. 2 2 2", "i[2 4] 0 1 2 3 4 5 6 7"},
        {",: 1 2", "i[1 2] 1 2"},
        {"3 ,: 4", "i[2 1] 3 4"},
        {"5 ,: 1 2 3", "i[2 3] 5 5 5 1 2 3"},
        {"1 2 3 ,: 5", "i[2 3] 1 2 3 5 5 5"},
        {"'ab' ,: 'c'", "c[2 2] abcc"},
        {"'ab' ,: ,'c'", "c[2 2] abc "},
        {"(i. 2 2) ,: 7", "i[2 2 2] 0 1 2 3 7 7 7 7"},
    });
}

// The amount is taken modulo the number of items, with a result that is not negative: with 3
// items, 4 acts as 1 and _7 as 2. Several amounts give one rotated copy each, so 1 2 |. 1 2 3 is a
// table of two rows.
TEST_F(StructuralVerbs, ReverseRotate) {
    runTable({
        {"|. 1 2 3", "i[3] 3 2 1"},
        {"|. i. 3 2", "i[3 2] 4 5 2 3 0 1"},
        {"|. 5", "i[] 5"},
        {"|. ''", "c[0]"},
        {"1 |. 1 2 3", "i[3] 2 3 1"},
        {"_1 |. 1 2 3", "i[3] 3 1 2"},
        {"4 |. 1 2 3", "i[3] 2 3 1"},
        {"_7 |. 1 2 3", "i[3] 3 1 2"},
        {"3 |. 1 2 3", "i[3] 1 2 3"},
        {"1 |. 5", "i[] 5"},
        {"1 |. ''", "c[0]"},
        {"1 |. i. 3 2", "i[3 2] 2 3 4 5 0 1"},
        {"'a' |. 1 2", "domain error"},
        {"1 2 |. 1 2 3", "i[2 3] 2 3 1 3 1 2"},
    });
}

// Open axis numbers on the left move those axes to the end in the order given: 2 0 on shape 2 3 4
// leaves axis 1 in front and gives 3 4 2. Negative numbers count from the end, so _3 names axis 0
// of three.
TEST_F(StructuralVerbs, Transpose) {
    // Axes in the same box are run together into a diagonal as long as the shorter one, so (<0 1)
    // on a 2 3 table gives 0 4. An axis may be named once only: repeated in an open list or in two
    // boxes, it is an index error.
    runTable({
        {"|: i. 2 3", "i[3 2] 0 3 1 4 2 5"},
        {"$ |: i. 2 3 4", "i[3] 4 3 2"},
        {"|: i. 3", "i[3] 0 1 2"},
        {"|: 5", "i[] 5"},
        {"|: 2 2 $ 'abcd'", "c[2 2] acbd"},
        {"$ 0 |: i. 2 3 4", "i[3] 3 4 2"},
        {"$ _3 |: i. 2 3 4", "i[3] 3 4 2"},
        {"$ 2 0 |: i. 2 3 4", "i[3] 3 4 2"},
        {"1 0 |: i. 2 3", "i[3 2] 0 3 1 4 2 5"},
        {"0 1 |: i. 2 3", "i[2 3] 0 1 2 3 4 5"},
        {"(<0 1) |: i. 3 3", "i[3] 0 4 8"},
        {"(<0 1) |: i. 2 3", "i[2] 0 4"},
        {"(0;1) |: i. 2 3", "i[2 3] 0 1 2 3 4 5"},
        {"(<1 2) |: i. 2 3 3", "i[2 3] 0 4 8 9 13 17"},
        {"(0 $ 0) |: i. 2 3", "i[2 3] 0 1 2 3 4 5"},
        {"3 |: i. 2 3", "index error"},
        {"_3 |: i. 2 3", "index error"},
        {"0 0 |: i. 2 3", "index error"},
        {"(0;0) |: i. 2 3", "index error"},
        {"0 |: 5", "index error"},
        {"'a' |: i. 2 3", "domain error"},
    });
}

// Entry i of the map is the result axis that axis i of y goes to, so 1 0 swaps the axes and 0 0
// selects the diagonal. There must be one entry per axis, and the result axes named must leave no
// gap: 1 1 never names axis 0, and 0 2 skips 1.
TEST_F(StructuralVerbs, GeneralTransposeChecksItsMap) {
    Value y = allocArray(T_INT, 6, 2, Shape({2, 3}).data());
    for (int32_t i = 0; i < 6; ++i) intsOf(y)[i] = i;
    EXPECT_EQ(describe(generalTranspose(ints({0}), y)), "length error");
    // Without this the next call would start with an error pending, its allocations would give
    // null, and describe would show the first error again.
    clearError();
    EXPECT_EQ(describe(generalTranspose(ints({0, 2}), y)), "index error");
    clearError();
    EXPECT_EQ(describe(generalTranspose(ints({1, 1}), y)), "index error");
    clearError();
    EXPECT_EQ(describe(generalTranspose(ints({0, 0}), y)), "i[2] 0 4");
    EXPECT_EQ(describe(generalTranspose(ints({1, 0}), y)), "i[3 2] 0 3 1 4 2 5");
}

// Inside a box, each item is the index for one axis: <2 1;0 2 takes rows 2 and 1 at columns 0 and
// 2, giving 6 8 3 5. A further box around an item excludes instead, so <<<0 keeps all rows but the
// first. An exclusion keeps its axis even when one index is left, hence the shape 1 for row 1,
// column 1.
TEST_F(StructuralVerbs, From) {
    // A scalar is treated as having one item, so 0 and _1 select it and 1 is out of range.
    // Separate boxes are separate selections whose results are padded to one shape: 1 2;0 gives
    // the scalar 5 as 5 0 0 above row 0. Too many indices are a length error, an excluded index
    // out of range still an index error.
    runTable({
        {"_1 { 'abc'", "c[] c"},
        {"3 { 'abc'", "index error"},
        {"_4 { 'abc'", "index error"},
        {"2 0 { i. 3 2", "i[2 2] 4 5 0 1"},
        {"(2 2 $ 0 1 1 0) { 'ab'", "c[2 2] abba"},
        {"(0 $ 0) { ''", "c[0]"},
        {"(0 $ 0) { i. 3 2", "i[0 2]"},
        {"0 { 5", "i[] 5"},
        {"_1 0 { 5", "i[2] 5 5"},
        {"1 { 5", "index error"},
        {"0 { ''", "index error"},
        {"1.5 { 1 2", "domain error"},
        {"'a' { 1 2", "domain error"},
        {"1 { (1 2);'ab'", "x[] <c[2] ab>"},
        {"(<1 2) { i. 3 3", "i[] 5"},
        {"(<1) { i. 3 3", "i[3] 3 4 5"},
        {"(<0 1;2) { i. 3 3", "i[2] 2 5"},
        {"(<2 1;0 2) { i. 3 3", "i[2 2] 6 8 3 5"},
        {"(<<<0) { i. 3 3", "i[2 3] 3 4 5 6 7 8"},
        {"(<(<_1);_1) { i. 3 3", "i[2] 2 5"},
        {"(<(<0 2);1) { i. 3 3", "i[1] 4"},
        {"(<<<0 1 2) { i. 3", "i[0]"},
        {"(<'') { i. 2 2", "i[2 2] 0 1 2 3"},
        {"(1 2;0) { i. 3 3", "i[2 3] 5 0 0 0 1 2"},
        {"(<i. 2 2) { i. 3 3", "rank error"},
        {"(<1 2 3) { i. 3 3", "length error"},
        {"(<3) { i. 3 3", "index error"},
        {"(<<<3) { i. 3 3", "index error"},
        {"(<'') { 5", "i[] 5"},
        {"(<0) { 5", "length error"},
    });
}

// A negative amount works from the end, so padding then goes in front: _5 {. 1 2 3 is 0 0 1 2 3.
// Boxes are padded with a boxed empty list. A scalar is given as many axes as there are amounts,
// but a list is not, so 1 2 {. 1 2 3 is a length error.
TEST_F(StructuralVerbs, TakeDropHeadTail) {
    // A take or drop that leaves no atoms gives a boolean empty whatever the argument's type, and
    // padding an empty list gives boolean zeros. Dropping from an empty list is allowed, but {.
    // and {: need an item and signal an index error. With a column of amounts each row is a
    // separate take: 1 gives 1 0 after padding, _2 gives 2 3.
    runTable({
        {"5 {. 1 2 3", "i[5] 1 2 3 0 0"},
        {"_5 {. 1 2 3", "i[5] 0 0 1 2 3"},
        {"2 {. 1 2 3", "i[2] 1 2"},
        {"_2 {. 1 2 3", "i[2] 2 3"},
        {"2 3 {. i. 2 2", "i[2 3] 0 1 0 2 3 0"},
        {"_3 _3 {. i. 2 2", "i[3 3] 0 0 0 0 0 1 0 2 3"},
        {"1 {. i. 2 2", "i[1 2] 0 1"},
        {"2 {. 'a'", "c[2] a "},
        {"2 2 {. 'a'", "c[2 2] a   "},
        {"'' {. 5", "i[] 5"},
        {"3 {. ''", "b[3] 0 0 0"},
        {"0 {. 1 2 3", "b[0]"},
        {"2 0 {. i. 3 3", "b[2 0]"},
        {"3 {. 1;2", "x[3] <b[] 1> <i[] 2> <b[0]>"},
        {"1 2 3 {. 1 2", "length error"},
        {"1.5 {. 1 2", "domain error"},
        {"1 2 {. 1 2 3", "length error"},
        {"(2 1 $ 1 _2) {. 1 2 3", "i[2 2] 1 0 2 3"},
        {"1 }. 1 2 3", "i[2] 2 3"},
        {"_1 }. 1 2 3", "i[2] 1 2"},
        {"5 }. 1 2 3", "b[0]"},
        {"_5 }. 1 2 3", "b[0]"},
        {"0 }. 'abc'", "c[3] abc"},
        {"1 1 }. i. 3 3", "i[2 2] 4 5 7 8"},
        {"_1 0 }. i. 3 3", "i[2 3] 0 1 2 3 4 5"},
        {"1 2 3 }. 1 2", "length error"},
        {"{. 1 2 3", "i[] 1"},
        {"{. i. 2 3", "i[3] 0 1 2"},
        {"{. 5", "i[] 5"},
        {"{. ''", "index error"},
        {"{: 1 2 3", "i[] 3"},
        {"{: i. 2 3", "i[3] 3 4 5"},
        {"{: ''", "index error"},
        {"}. 1 2 3", "i[2] 2 3"},
        {"}. ''", "b[0]"},
        {"}. i. 3 2", "i[2 2] 2 3 4 5"},
        {"}: 1 2 3", "i[2] 1 2"},
        {"}: ''", "b[0]"},
    });
}

// One count or amount over a list, and the append of two lists of one type, move their data in
// runs of every length: under 4 bytes, 4 to 7, 8 to 16 and longer, for each element size.
TEST_F(StructuralVerbs, ListsOfEveryRunLength) {
    // Literals take one byte each, so 7, 16 and 17 letters sit on either side of the limits
    // between run lengths; integers take four bytes. The empty results differ by verb: 0 # 'ab'
    // stays literal, while dropping everything, as in _4 }. 'abc', gives a boolean list.
    runTable({
        {"(0 < 1) # 1 0 1", "b[3] 1 0 1"},
        {"1 # 'abcdefg'", "c[7] abcdefg"},
        {"1 # 'abcdefghijklmnop'", "c[16] abcdefghijklmnop"},
        {"1 # 'abcdefghijklmnopq'", "c[17] abcdefghijklmnopq"},
        {"(0 < 1) # 7 8", "i[2] 7 8"},
        {"1 # 1 2 3 4 5", "i[5] 1 2 3 4 5"},
        {"1 # 1.5 2.5 3.5", "f[3] 1.5 2.5 3.5"},
        {"1 # 1j2 3j4", "z[2] 1j2 3j4"},
        {"1 # 1;'a'", "x[2] <b[] 1> <c[] a>"},
        {"(0 > 1) # 7 8", "i[0]"},
        {"0 # 'ab'", "c[0]"},
        {"1 # ''", "c[0]"},
        {"3 # 1 2", "i[6] 1 1 1 2 2 2"},
        {"2 # 'ab'", "c[4] aabb"},
        {"_1 # 1 2", "domain error"},
        {"1 0 1 , 1", "b[4] 1 0 1 1"},
        {"'abc' , 'defgh'", "c[8] abcdefgh"},
        {"'a' , 'bcdefghijklmnopqrstu'", "c[21] abcdefghijklmnopqrstu"},
        {"1 2 3 , 4 5 6 7", "i[7] 1 2 3 4 5 6 7"},
        {"1.5 , 2.5 3.5", "f[3] 1.5 2.5 3.5"},
        {"(1;2) , <'c'", "x[3] <b[] 1> <i[] 2> <c[] c>"},
        {"(0 < 1) }. 7 8 9", "i[2] 8 9"},
        {"(0 > 1) }. 7 8 9", "i[3] 7 8 9"},
        {"_1 }. 1 0 1 1", "b[3] 1 0 1"},
        {"2 }. 'abcdefghijklmnopqrst'", "c[18] cdefghijklmnopqrst"},
        {"_2 }. 1.5 2.5 3.5", "f[1] 1.5"},
        {"3 }. 7 8 9", "b[0]"},
        {"_4 }. 'abc'", "b[0]"},
        {"1 }. ''", "b[0]"},
        {"0 }. ''", "b[0]"},
        {"1 }. 1;2", "x[1] <i[] 2>"},
        {"_2 {. 1.5 2.5 3.5", "f[2] 2.5 3.5"},
        {"(0 < 1) {. 'abc'", "c[1] a"},
        {"_17 {. 'abcdefghijklmnopqr'", "c[17] bcdefghijklmnopqr"},
        {"_4 {. 1 2", "i[4] 0 0 1 2"},
    });
}

TEST_F(StructuralVerbs, TakeLeadingKeepsTheTypeAndPads) {
    EXPECT_EQ(describe(takeLeading(3, chars("ab"))), "c[3] ab ");
    EXPECT_EQ(describe(takeLeading(-3, chars("ab"))), "c[3]  ab");
    // Here an empty take stays literal, whereas the verb {. gives a boolean empty for the same
    // amount.
    EXPECT_EQ(describe(takeLeading(0, chars("ab"))), "c[0]");
    EXPECT_EQ(describe(takeLeading(-1, ints({1, 2, 3, 4}, {2, 2}))), "i[1 2] 3 4");
    // A scalar counts as a list of one item, which is then padded.
    EXPECT_EQ(describe(takeLeading(2, intScalar(7))), "i[2] 7 0");
}

// An array without items whose other axes multiply past 32 bits: its items have no atom count
// that fits, so only an empty take of it can be made.
TEST_F(StructuralVerbs, TakeLeadingOfNoItemsWhoseItemShapePassesThirtyTwoBits) {
    // The last two axes multiply to 2^32, one more than 32 unsigned bits can hold, while the
    // leading 0 keeps the atom count of the whole array at 0.
    int32_t shape[3] = {0, 65536, 65536};
    Value y = allocArray(T_INT, 0, 3, shape);
    EXPECT_EQ(describe(takeLeading(0, y)), "i[0 65536 65536]");
    EXPECT_EQ(describe(takeLeading(-2, y)), "limit error");
}

// There is one box for each way of picking an atom from every content, the last content varying
// fastest. The shapes of the contents are joined to form the result's, so 2 2 and 3 give 2 2 3. An
// argument that is not boxed counts as a single content. An empty content gives an empty result
// without a clash of types, unlike 'ab';1.
TEST_F(StructuralVerbs, Catalogue) {
    runTable({
        {"{ (1 2);3 4 5", "x[2 3] <i[2] 1 3> <i[2] 1 4> <i[2] 1 5> <i[2] 2 3> <i[2] 2 4> <i[2] 2 5>"},
        {"{ 'ab';1", "domain error"},
        {"{ 1 2", "x[] <i[2] 1 2>"},
        {"{ (1 2);2.5", "x[2] <f[2] 1 2.5> <f[2] 2 2.5>"},
        {"{ 'ab';'c'", "x[2] <c[2] ac> <c[2] bc>"},
        {"$ { (i. 2 2);1 2 3", "i[3] 2 2 3"},
        {"{ (1 2);''", "x[2 0]"},
    });
}

// Opening pads each content to a common shape and does not repeat scalars: 5 beside a 2 2 table
// becomes 5 0 0 0, where an append would have filled the item with 5. Shapes 0 3 and a scalar meet
// at 1 3, so the empty one becomes a row of zeros. An empty content takes the type of the others.
TEST_F(StructuralVerbs, OpenRazeLink) {
    // Raze appends items, so a list beside a table is one row and the narrower rows are padded to
    // its width. Link always boxes its left argument but the right one only if it is not boxed
    // yet, which keeps 1 ; 2 ; 3 flat. A boxed list without items is the exception: it is boxed
    // and becomes an item.
    runTable({
        {"> 1 2;3", "i[2 2] 1 2 3 0"},
        {"> 'ab';'c'", "c[2 2] abc "},
        {"> 'a';1", "domain error"},
        {"> (<1);2", "domain error"},
        {"> '';''", "b[2 0]"},
        {"> 0 $ <1", "b[0]"},
        {"> 1 2", "i[2] 1 2"},
        {"> <1 2", "i[2] 1 2"},
        {"> 1;2.5", "f[2] 1 2.5"},
        {"> (i. 2 2);5", "i[2 2 2] 0 1 2 3 5 0 0 0"},
        {"> '';1 2", "i[2 2] 0 0 1 2"},
        {"> (<1);<<2", "x[2] <b[] 1> <i[] 2>"},
        {"> (<<1);<<2", "x[2] <x[] <b[] 1>> <i[] 2>"},
        {"> (0 3 $ 0);1", "b[2 1 3] 0 0 0 1 0 0"},
        {"; (1 2);3 4 5", "i[5] 1 2 3 4 5"},
        {"; 1;2;3", "i[3] 1 2 3"},
        {"; <5", "i[1] 5"},
        {"; (i. 2 3);7 8 9", "i[3 3] 0 1 2 3 4 5 7 8 9"},
        {"; (1 2 3);i. 2 2", "i[3 3] 1 2 3 0 1 0 2 3 0"},
        {"; 'ab';1 2", "domain error"},
        {"; 1;2.5", "f[2] 1 2.5"},
        {"; 'ab';'';'c'", "c[3] abc"},
        {"; 1 2 3", "i[3] 1 2 3"},
        {"; 0 $ <1", "x[0]"},
        {"1 ; 2", "x[2] <b[] 1> <i[] 2>"},
        {"1 ; 2 ; 3", "x[3] <b[] 1> <i[] 2> <i[] 3>"},
        {"1 ; 0 $ <1", "x[2] <b[] 1> <x[0]>"},
        {"'ab' ; <'c'", "x[2] <c[2] ab> <c[] c>"},
    });
}

// The constant verbs take their arguments whole and answer with one scalar, not one for each atom.
// Frames are not compared either: 2 against 3 4 would not agree, yet 0: gives 0. Boxing adds a
// level even to a value that is boxed already.
TEST_F(StructuralVerbs, ConstantVerbsAndBox) {
    runTable({
        {"0: i. 2 3", "b[] 0"},
        {"1: 'abc'", "b[] 1"},
        {"_: 5", "f[] inf"},
        {"(i. 2) 0: i. 3 4", "b[] 0"},
        {"1 1: 2", "b[] 1"},
        {"1 _: 2", "f[] inf"},
        {"< 1 2", "x[] <i[2] 1 2>"},
        {"< <1", "x[] <x[] <b[] 1>>"},
    });
}

// The sizes multiply to the atom count, and a negative size reverses the order along its axis: i.
// 2 _3 turns each row round, i. _2 3 swaps the rows. No sizes at all multiply to 1, hence the
// scalar 0 for i. ''.
TEST_F(StructuralVerbs, Integers) {
    // Each row of a table is its own shape, and the results are padded together: 1 2 gives the row
    // 0 1, 3 _1 gives the column 0 1 2, and both grow to 3 2. 70000 times 70000 is 4900000000,
    // past 32 bits.
    runTable({
        {"i. 5", "i[5] 0 1 2 3 4"},
        {"i. 2 3", "i[2 3] 0 1 2 3 4 5"},
        {"i. _3", "i[3] 2 1 0"},
        {"i. 2 _3", "i[2 3] 2 1 0 5 4 3"},
        {"i. _2 3", "i[2 3] 3 4 5 0 1 2"},
        {"i. _2 _2", "i[2 2] 3 2 1 0"},
        {"i. 0", "i[0]"},
        {"i. 2 0", "i[2 0]"},
        {"i. ''", "i[] 0"},
        {"i. 2.5", "domain error"},
        {"i. 'a'", "domain error"},
        {"$ i. 2 2 $ 2 3", "i[3] 2 2 3"},
        {"i. 2 2 $ 1 2 3 _1", "i[2 3 2] 0 1 0 0 0 0 0 0 1 0 2 0"},
        {"i. 70000 70000", "limit error"},
    });
}

// For a boxed scalar the contents come back by reference, not as a copy. An open list gives a
// different block with equal contents, so its result must not be expected to be the argument.
TEST_F(StructuralVerbs, OpenOfABoxedScalarIsItsContents) {
    Value contents = ints({1, 2});
    Value boxed = scalarBox(contents);
    EXPECT_EQ(openValue(boxed, nullptr), contents);
    Value list = ints({3});
    Value opened = openValue(list, nullptr);
    EXPECT_NE(opened, list);
    EXPECT_EQ(describe(opened), "i[1] 3");
}

// Valid indices for n items run from -n to n - 1, and negative ones have n added: with 3, -1
// becomes 2.
TEST_F(StructuralVerbs, NormalizeIndicesAndSelectCells) {
    Value x = ints({-1, 0, 2});
    Value z = normalizeIndices(3, x);
    EXPECT_EQ(describe(z), "i[3] 2 0 2");
    // The caller's array must stay as it was; the adjusted indices go to a new one.
    EXPECT_EQ(intsOf(x)[0], -1);
    EXPECT_EQ(describe(normalizeIndices(3, ints({3}))), "index error");
    clearError();
    Value y = allocArray(T_INT, 24, 3, Shape({2, 3, 4}).data());
    for (int32_t i = 0; i < 24; ++i) intsOf(y)[i] = i;
    // The last argument tells how many leading axes the index runs over. With 2, shape 2 3 4 is
    // seen as 6 cells of 4 atoms, and cell 5 starts at atom 5 * 4 = 20. With 1, there are 2 cells
    // of shape 3 4. Index 6 is one past the end of the 6 cells.
    EXPECT_EQ(describe(selectCells(ints({5, 0}), y, 2)), "i[2 4] 20 21 22 23 0 1 2 3");
    EXPECT_EQ(describe(selectCells(ints({1}), y, 1)), "i[1 3 4] 12 13 14 15 16 17 18 19 20 21 22 23");
    EXPECT_EQ(describe(selectCells(ints({6}), y, 2)), "index error");
}

// Unlike $, this works on atoms: the 3 source atoms go in twice as whole runs and then once in
// part to reach 7.
TEST_F(StructuralVerbs, ReshapeAtomsRepeatsWholeRuns) {
    Value z = reshapeAtoms(ints({7}), ints({1, 2, 3}));
    EXPECT_EQ(describe(z), "i[7] 1 2 3 1 2 3 1");
    EXPECT_EQ(describe(reshapeAtoms(ints({2, 2}), chars("xyz"))), "c[2 2] xyzx");
    EXPECT_EQ(describe(atLeastList(intScalar(4))), "i[1] 4");
}

}  // namespace

namespace {

// What the workspace shows after a step: the figures (the high-water mark from where it stood),
// both stacks' depths and the result.
struct StepOutcome {
    // These three are changes from the start of the step, so they can be compared between runs;
    // the two depths below are absolute and need both runs to begin at the same position.
    int64_t inUse, allocated, highWater;
    int32_t mark;
    int64_t countedDepth;
    std::string result;
    // Compares every member, so one differing figure, depth or result text makes two outcomes
    // unequal.
    bool operator==(const StepOutcome&) const = default;
};

// Runs a step and measures what it did. The high-water mark is first lowered to the current use,
// so that afterwards it shows the peak of this step and not an earlier one.
template <class Step>
StepOutcome outcomeOf(Step step) {
    counters.sentenceHighWater = counters.bytesInUse;
    int64_t inUse = counters.bytesInUse, allocated = counters.bytesAllocatedTotal;
    Value z = step();
    // A braced list is evaluated from left to right, so the figures are read before describe looks
    // at the result.
    return {counters.bytesInUse - inUse, counters.bytesAllocatedTotal - allocated, counters.sentenceHighWater - inUse,
            tempMark(), temporaries::countedBase + temporaries::countedUsed, z ? describe(z) : "null"};
}

}  // namespace

// The short paths of #, {., }. and , on lists, as loop lines use them, leave the figures, both
// stacks and the result as the scoped paths do (a counted integer copy of a boolean count or
// amount, then the result kept at the mark), at every position around the blocks of both stacks:
// a registration that makes a block is counted once, and a kept result never drops it again.
TEST_F(StructuralVerbs, ShortListPathsCountAsTheScopedPathsAtEveryStackPosition) {
    // The arguments are made before any mark is taken, so the releases below leave them alive for
    // both sweeps.
    Value pair = ints({4, 5});
    Value single = ints({6});
    Value letters = chars("ab");
    Value one = scalarBool(true), zero = scalarBool(false);
    // Builds the scoped path: withIntegers supplies the boolean scalar as integers, and make
    // receives the first of them as its count or amount.
    auto scopedWithCount = [](Value x, auto make) {
        return withIntegers(x, [make](const int32_t* ints, Value) { return make(ints[0]); });
    };
    int32_t start = tempMark();
    for (int sweep = 0; sweep < 2; ++sweep) {
        // The second sweep shifts the counted stack against the real one: a box registered again
        // once it holds its contents counts twice.
        if (sweep == 1) {
            ASSERT_NE(pushTemporary(retain(scalarBox(intScalar(1)))), nullptr);
        }
        for (int i = 0; i < 4100; ++i) {
            int32_t mark = tempMark();
            // Runs both versions from the same mark, releasing after each. The outcomes hold text
            // and numbers, not references, so they can still be compared once the blocks are gone.
            // The returned flag lets the chain below stop at the first difference.
            auto compare = [&](auto shortPath, auto scopedPath, const char* what) {
                StepOutcome fast = outcomeOf(shortPath);
                releaseTo(mark);
                StepOutcome scoped = outcomeOf(scopedPath);
                releaseTo(mark);
                EXPECT_EQ(fast, scoped) << what << " after " << i << " registrations, sweep " << sweep;
                return fast == scoped;
            };
            // Each scoped lambda builds by hand what its verb should give: 1 # 4 5 takes 2 * 1 = 2
            // items. The empty results must match in type too, literal for 0 # and boolean when
            // the sole item is dropped.
            bool same = compare([&] { return copy(one, pair, nullptr); },
                                [&] { return scopedWithCount(one, [&](int32_t n) { return takeLeading(2 * n, pair); }); }, "1 # list") &&
                        compare([&] { return copy(zero, letters, nullptr); },
                                [&] { return scopedWithCount(zero, [&](int32_t) { return allocList(T_CHAR, 0); }); }, "0 # list") &&
                        compare([&] { return drop(one, pair, nullptr); },
                                [&] { return scopedWithCount(one, [&](int32_t) { return takeLeading(-1, pair); }); }, "1 }. list") &&
                        compare([&] { return drop(one, single, nullptr); },
                                [&] { return scopedWithCount(one, [&](int32_t) { return allocList(T_BOOL, 0); }); }, "1 }. one") &&
                        compare([&] { return take(one, letters, nullptr); },
                                [&] { return scopedWithCount(one, [&](int32_t n) { return takeLeading(n, letters); }); }, "1 {. list") &&
                        compare([&] { return append(pair, single, nullptr); },
                                [&] {
                                    // An append has no count to convert, so here the scope is
                                    // opened directly and the result handed out through keep.
                                    TempScope scope;
                                    Value z = allocList(T_INT, 3);
                                    if (z) {
                                        // Two four-byte integers are the 8 bytes copied; the 6
                                        // goes into the third slot, giving 4 5 6.
                                        std::memcpy(intsOf(z), intsOf(pair), 8);
                                        intsOf(z)[2] = intsOf(single)[0];
                                    }
                                    return scope.keep(z);
                                }, "list , list");
            // Leaves just this sweep, so that one difference is not reported again at every later
            // position; the release after the loop still runs.
            if (!same) break;
            // This scalar is left registered on purpose: it makes the next pass begin one place
            // further along the stack.
            ASSERT_NE(intScalar(i), nullptr);
        }
        // Drops all the scalars at once, so the second sweep starts again from the same mark.
        releaseTo(start);
    }
}
