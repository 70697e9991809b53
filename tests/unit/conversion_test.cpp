// Numeric conversions: exact upward, fuzzy downward, and the scalar argument checks.
#include <gtest/gtest.h>
#include <cmath>
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "core/errors.h"
#include "core/state.h"

namespace {

// Clears the error after saving the outcome, so a refused conversion leaves nothing behind for the
// next call. Callers read z only after a true result.
bool converts(uint32_t t, Value x, Value& z) {
    bool ok = convertTo(t, x, z);
    clearError();
    return ok;
}

}  // namespace

TEST(Conversion, IntegerToBoolean) {
    Value z;
    EXPECT_FALSE(converts(T_BOOL, scalarInt(2), z));
    ASSERT_TRUE(converts(T_BOOL, scalarInt(1), z));
    EXPECT_EQ(bytesOf(z)[0], 1);
}

TEST(Conversion, FloatingToIntegerWithinTheFuzz) {
    Value z;
    // The excess of about 1e-14 is below the tolerance 2^-44, about 5.7e-14, so the value counts
    // as 1.
    ASSERT_TRUE(converts(T_INT, scalarFloat(1.00000000000001), z));
    EXPECT_EQ(intsOf(z)[0], 1);
    EXPECT_FALSE(converts(T_INT, scalarFloat(2.5), z));
    // 2^31 is one more than the largest 32-bit integer, while -2^31 is exactly the smallest, so
    // only the negative one converts.
    EXPECT_FALSE(converts(T_INT, scalarFloat(2147483648.0), z));
    ASSERT_TRUE(converts(T_INT, scalarFloat(-2147483648.0), z));
    EXPECT_EQ(intsOf(z)[0], INT32_MIN);
    ASSERT_TRUE(converts(T_BOOL, scalarFloat(-0.0), z));
    EXPECT_EQ(bytesOf(z)[0], 0);
}

TEST(Conversion, ComplexDownward) {
    Value z;
    ASSERT_TRUE(converts(T_INT, scalarComplex(3, 0), z));
    EXPECT_EQ(intsOf(z)[0], 3);
    EXPECT_FALSE(converts(T_FLOAT, scalarComplex(3, 1), z));
}

TEST(Conversion, EmptyConvertsToAnyTypeAndSameTypeCopies) {
    Value z;
    // An empty character list has no atom that could fail, so it becomes an integer list, whereas
    // "ab" below is refused.
    Value empty = charList(0, "");
    ASSERT_TRUE(converts(T_INT, empty, z));
    EXPECT_EQ(z->type, T_INT);
    EXPECT_EQ(z->count, 0);
    Value x = scalarInt(5);
    ASSERT_TRUE(converts(T_INT, x, z));
    // Even when the type already matches, the result is a new array and not x itself.
    EXPECT_NE(z, x);
    EXPECT_FALSE(converts(T_INT, charListFromC("ab"), z));
}

TEST(Conversion, DemoteExactUsesNoFuzz) {
    // The same number converts to an integer in FloatingToIntegerWithinTheFuzz; here it has to
    // stay floating.
    Value z = demoteExact(scalarFloat(1.00000000000001));
    EXPECT_EQ(z->type, T_FLOAT);
    EXPECT_EQ(demoteExact(scalarFloat(2))->type, T_INT);
    EXPECT_EQ(demoteExact(scalarFloat(1))->type, T_BOOL);
    // The session's tolerance must be unchanged after the exact demotions, as later conversions
    // depend on it.
    EXPECT_EQ(session.conversionFuzz, std::ldexp(1.0, -44));
}

TEST(ScalarArguments, RankAndDomainErrors) {
    int32_t v = 0;
    EXPECT_FALSE(scalarIntArg(intPair(1, 2), v));
    EXPECT_EQ(session.errorCode, E_RANK);
    clearError();
    // A list of one atom is refused like a pair: the rank decides, not the count.
    Value one = allocList(T_INT, 1);
    intsOf(one)[0] = 4;
    EXPECT_FALSE(scalarIntArg(one, v));
    EXPECT_EQ(session.errorCode, E_RANK);
    clearError();
    EXPECT_FALSE(scalarIntArg(scalarFloat(2.5), v));
    EXPECT_EQ(session.errorCode, E_DOMAIN);
    clearError();
    ASSERT_TRUE(scalarIntArg(scalarFloat(3), v));
    EXPECT_EQ(v, 3);
}

TEST(FillAtoms, ByType) {
    EXPECT_EQ(bytesOf(fillAtom(charListFromC("ab")))[0], ' ');
    Value boxed = fillAtom(scalarBox(scalarInt(1)));
    EXPECT_EQ(boxed->type, T_BOX);
    // Compares pointers: the box holds the shared empty list constant, not merely an equal list.
    EXPECT_EQ(boxesOf(boxed)[0], constants.emptyList);
}

TEST(ShapeProducts, ZeroAxisWinsAndOverflowIsNeverWrapped) {
    const int32_t square[] = {65536, 65536};
    const int32_t squareThenZero[] = {65536, 65536, 0};
    const int32_t small[] = {2, 3, 4};
    // With no axes the product is 1, the single atom of a scalar.
    EXPECT_EQ(productOf(0, small), 1);
    EXPECT_EQ(productOf(3, small), 24);
    // The first two axes already exceed 32 bits, so an overflow must not end the calculation
    // before a later zero is seen.
    EXPECT_EQ(productOf(3, squareThenZero), 0);
    // 2^32 atoms cannot be counted in 32 bits: the product is one no allocation accepts.
    EXPECT_EQ(productOf(2, square), INT32_MAX);
    // Wrapped to 32 bits, 65536 times 65536 would be 0 and pass for an empty array; the saturated
    // count makes the allocation fail with a limit error instead.
    EXPECT_EQ(allocArray(T_BOOL, productOf(2, square), 2, square), nullptr);
    EXPECT_EQ(session.errorCode, E_LIMIT);
    clearError();
}
