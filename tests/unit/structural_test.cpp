// Rank drivers and the structural verbs called directly.
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>
#include "arrays/constructors.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "structural/structural.h"
#include "workspace_environment.h"

namespace {

Value ints(std::initializer_list<int32_t> values, std::initializer_list<int32_t> shape = {}) {
    int32_t n = int32_t(values.size());
    int32_t rank = shape.size() ? int32_t(shape.size()) : 1;
    Value z = allocArray(T_INT, n, rank, shape.size() ? shape.begin() : nullptr);
    int32_t i = 0;
    for (int32_t v : values) intsOf(z)[i++] = v;
    return z;
}

Value intScalar(int32_t v) { return scalarInt(v); }

Value chars(const char* text) { return charListFromC(text); }

Value boxes(std::initializer_list<Value> contents, std::initializer_list<int32_t> shape = {}) {
    int32_t n = int32_t(contents.size());
    int32_t rank = shape.size() ? int32_t(shape.size()) : 1;
    Value z = allocArray(T_BOX, n, rank, shape.size() ? shape.begin() : nullptr);
    int32_t i = 0;
    for (Value c : contents) boxesOf(z)[i++] = c;
    return z;
}

std::vector<int32_t> shapeVector(Value a) { return std::vector<int32_t>(shapeData(a), shapeData(a) + a->rank); }

// The atoms of a numeric array as integers.
std::vector<int32_t> intValues(Value a) {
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

using Shape = std::vector<int32_t>;
using Ints = std::vector<int32_t>;

// Cell functions for the driver tests.
Value rankOfCell(Value y, Value) { return scalarInt(y->rank); }
Value tallyOfCell(Value y, Value) { return scalarInt(itemCount(y)); }
Value integersUpTo(Value y, Value) { return intProgression(intsOf(y)[0], 1, 1); }
Value tensPlusUnits(Value x, Value y, Value) { return scalarInt(intsOf(x)[0] * 10 + intsOf(y)[0]); }
Value failingCell(Value, Value) { return fail(E_DOMAIN); }
Value pairOfCells(Value x, Value y, Value) { return intPair(x->count, y->count); }

uint32_t lastCellType = 0;
Shape lastCellShape;
Value recordCell(Value y, Value) {
    lastCellType = y->type;
    lastCellShape = shapeVector(y);
    return intPair(7, 8);
}

class RankDrivers : public WorkspaceTest {};

TEST_F(RankDrivers, IdentityAtRankZeroCopiesEveryCell) {
    Value y = ints({4, 5, 6});
    Value z = monadAtRank(y, nullptr, 0, identityRight);
    ASSERT_NE(z, nullptr);
    EXPECT_NE(z, y);
    EXPECT_EQ(z->type, T_INT);
    EXPECT_EQ(shapeVector(z), Shape({3}));
    EXPECT_EQ(intValues(z), Ints({4, 5, 6}));
}

TEST_F(RankDrivers, BoxedCellsAreCopiedAsReferences) {
    Value y = boxes({ints({1, 2}), chars("ab")});
    Value z = monadAtRank(y, nullptr, 0, identityRight);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->type, T_BOX);
    EXPECT_EQ(boxesOf(z)[0], boxesOf(y)[0]);
    EXPECT_EQ(boxesOf(z)[1], boxesOf(y)[1]);
}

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
    Value z = dyadAtRank(x, y, nullptr, 0, 0, tensPlusUnits);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(shapeVector(z), Shape({2, 3}));
    EXPECT_EQ(intValues(z), Ints({17, 28, 39, 47, 58, 69}));
    // The longer frame may be on the right.
    z = dyadAtRank(y, x, nullptr, 0, 0, tensPlusUnits);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(intValues(z), Ints({71, 82, 93, 74, 85, 96}));
}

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
    EXPECT_EQ(intValues(z), Ints({1, 3, 1, 3}));
}

TEST_F(RankDrivers, EmptyFrameCallsOnceOnAFillCell) {
    Value y = allocArray(T_CHAR, 0, 2, Shape({0, 3}).data());
    lastCellType = 0;
    Value z = monadAtRank(y, nullptr, 1, recordCell);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(lastCellType, T_BOOL);
    EXPECT_EQ(lastCellShape, Shape({3}));
    EXPECT_EQ(z->type, T_INT);
    EXPECT_EQ(shapeVector(z), Shape({0, 2}));
}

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

TEST_F(RankDrivers, AFailingCellStopsTheDriver) {
    EXPECT_EQ(monadAtRank(ints({1, 2, 3}), nullptr, 0, failingCell), nullptr);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
}

TEST_F(RankDrivers, OnlyTheResultOutlivesTheDriver) {
    Value y = ints({1, 3, 2});
    int32_t before = tempMark();
    Value z = monadAtRank(y, nullptr, 0, integersUpTo);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(tempMark(), before + 1);
}

}  // namespace
