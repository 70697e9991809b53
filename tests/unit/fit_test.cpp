// Fit replaces the comparison tolerance or the print precision only while u runs, and puts the
// saved setting back also when u fails. The verbs here stand in for u: they carry the id of a
// tolerant verb or of format, record the setting they see, and fail.
#include "arrays/constructors.h"
#include "functions/function.h"
#include "functions/primitive_entries.h"
#include "functions/primitives.h"
#include "workspace_environment.h"

namespace {

double seenTolerance = -1;
int32_t seenPrecision = -1;

Value failingToleranceMonad(Value, Value) {
    seenTolerance = session.comparisonTolerance;
    return fail(E_LENGTH);
}
Value failingToleranceDyad(Value, Value, Value) {
    seenTolerance = session.comparisonTolerance;
    return fail(E_LENGTH);
}
Value failingFormatMonad(Value, Value) {
    seenPrecision = session.printPrecision;
    return fail(E_DOMAIN);
}

class FitTest : public WorkspaceTest {};

TEST_F(FitTest, ToleranceIsRestoredWhenTheVerbFails) {
    Value equalLike = makeFunction('=', T_VERB, failingToleranceMonad, failingToleranceDyad, nullptr, nullptr,
                                   nullptr, 127, 0, 0);
    Value fitted = fitConj(equalLike, scalarFloat(1e-12), nullptr);
    ASSERT_NE(fitted, nullptr);
    double before = session.comparisonTolerance;
    EXPECT_EQ(applyDyad(scalarInt(1), scalarInt(1), fitted), nullptr);
    EXPECT_EQ(seenTolerance, 1e-12);
    EXPECT_EQ(session.comparisonTolerance, before);
    clearError();
    seenTolerance = -1;
    EXPECT_EQ(applyMonad(scalarInt(1), fitted), nullptr);
    EXPECT_EQ(seenTolerance, 1e-12);
    EXPECT_EQ(session.comparisonTolerance, before);
}

TEST_F(FitTest, PrecisionIsRestoredWhenTheVerbFails) {
    Value formatLike =
        makeFunction(0xb3, T_VERB, failingFormatMonad, nullptr, nullptr, nullptr, nullptr, 127, 1, 1);
    Value fitted = fitConj(formatLike, scalarInt(12), nullptr);
    ASSERT_NE(fitted, nullptr);
    int32_t before = session.printPrecision;
    EXPECT_EQ(applyMonad(scalarInt(1), fitted), nullptr);
    EXPECT_EQ(seenPrecision, 12);
    EXPECT_EQ(session.printPrecision, before);
}

TEST_F(FitTest, DerivedVerbsCarryTheRanksOfTheirKind) {
    Value equals = primitiveValue('=');
    Value tolerant = fitConj(equals, scalarInt(0), nullptr);
    ASSERT_NE(tolerant, nullptr);
    EXPECT_EQ(idOf(tolerant), 0xb6);
    EXPECT_EQ(leftRankOf(tolerant), leftRankOf(equals));
    Value shift = fitConj(primitiveValue(0x96), scalarInt(0), nullptr);
    ASSERT_NE(shift, nullptr);
    EXPECT_EQ(monadicRankOf(shift), 127);
    EXPECT_EQ(leftRankOf(shift), 0);
    EXPECT_EQ(rightRankOf(shift), 127);
    Value factorial = fitConj(primitiveValue('^'), scalarInt(1), nullptr);
    ASSERT_NE(factorial, nullptr);
    EXPECT_EQ(rightRankOf(factorial), 0);
}

}  // namespace
