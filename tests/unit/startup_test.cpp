// What start-up leaves behind (constants, tolerances, the message list) and the values that
// primitive words turn into.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include "arrays/constructors.h"
#include "functions/function.h"
#include "functions/primitives.h"
#include "core/errors.h"
#include "core/state.h"
#include "words/parser.h"
#include "workspace_environment.h"

namespace {

// Copies the eight bytes unchanged, so values can be compared to the last bit. A NaN is unequal to
// itself under ==, so its pattern has to be checked this way.
uint64_t bitsOf(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

}  // namespace

TEST(Startup, ToleranceAndFuzzAreTwoToTheMinus44) {
    EXPECT_EQ(session.comparisonTolerance, 5.684341886080802e-14);
    EXPECT_EQ(session.comparisonTolerance, std::ldexp(1.0, -44));
    EXPECT_EQ(session.conversionFuzz, session.comparisonTolerance);
    EXPECT_EQ(bitsOf(session.infinity), 0x7ff0000000000000ull);
    // This is a quiet NaN with the sign bit set; a NaN with any other bits, such as
    // 0x7ff8000000000000, would fail here.
    EXPECT_EQ(bitsOf(session.indeterminate), 0xfff8000000000000ull);
}

TEST(Startup, PermanentConstants) {
    EXPECT_EQ(constants.alphabet->count, 256);
    // The alphabet holds each byte at its own index, sampled here above 127, where reading through
    // a signed char would give a negative number.
    EXPECT_EQ(bytesOf(constants.alphabet)[200], 200);
    EXPECT_EQ(constants.emptyList->type, T_BOOL);
    EXPECT_EQ(constants.emptyList->count, 0);
    EXPECT_EQ(constants.emptyList->rank, 1);
    EXPECT_EQ(bytesOf(constants.zero)[0], 0);
    EXPECT_EQ(bytesOf(constants.one)[0], 1);
    EXPECT_EQ(charsOf(constants.minusSign)[0], '-');
    EXPECT_EQ(complexesOf(constants.imaginaryUnit)[0].im, 1.0);
    // Compares pointers: the box must refer to the very block of emptyList, not to an equal empty
    // list.
    EXPECT_EQ(boxesOf(constants.boxedEmpty)[0], constants.emptyList);
    EXPECT_EQ(intsOf(constants.minusOne)[0], -1);
    EXPECT_EQ(intsOf(constants.two)[0], 2);
    EXPECT_EQ(bitsOf(floatsOf(constants.pi)[0]), 0x400921fb54442d18ull);
    EXPECT_EQ(constants.mark->type, T_MARK);
    for (Value c : {constants.alphabet, constants.emptyList, constants.zero, constants.one, constants.mark,
                    constants.pi, constants.boxedEmpty, session.globalTable})
        EXPECT_GE(c->refCount, PERMANENT);
    EXPECT_EQ(session.globalTable->count, 523);
    EXPECT_EQ(session.echoPrefix[0], 0);
}

// Slot 0 holds an empty text, so text n sits at index n: "break" at 1, "ws full" at 18, and 19
// items in all.
TEST(Startup, ErrorMessageListHoldsTheEighteenTexts) {
    Value list = session.errorMessages;
    ASSERT_EQ(list->count, 19);
    EXPECT_EQ(boxesOf(list)[0]->count, 0);
    EXPECT_EQ(std::string(charsOf(boxesOf(list)[1]), boxesOf(list)[1]->count), "break");
    EXPECT_EQ(std::string(charsOf(boxesOf(list)[18]), boxesOf(list)[18]->count), "ws full");
    // Held by the session itself, not only by a registration (9!:9 in another test may have
    // replaced the start-up list by one it retained once).
    EXPECT_GE(list->refCount, list == startupMessages() ? 2 : 1);
}

class PrimitiveValues : public WorkspaceTest {};

// Two evaluations give two separate blocks with the same contents, so a caller holding one does
// not share it with the other.
TEST_F(PrimitiveValues, EachEvaluationIsAFreshFunctionWithEqualFields) {
    Value a = primitiveValue('+'), b = primitiveValue('+');
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->type, T_VERB);
    // Compares the bytes from the start of the body through the first byte of id; whatever is laid
    // out after that is left out of the comparison.
    EXPECT_EQ(std::memcmp(bodyOf(a), bodyOf(b), offsetof(FunctionBody, id) + 1), 0);
    EXPECT_EQ(idOf(a), '+');
    EXPECT_EQ(monadicRankOf(a), RANK_INFINITE);
    EXPECT_EQ(leftRankOf(a), 0);
    EXPECT_EQ(rightRankOf(a), 0);
    EXPECT_EQ(bodyOf(a)->f, nullptr);
}

// A copula carries 1 for the local form and 0 for the global one. Ids without a value of their own
// all give the shared mark, compared by pointer, so callers get a non-null answer even for id 0.
TEST_F(PrimitiveValues, CopulasNamesParenthesesAndUnknownIds) {
    Value local = primitiveValue(0x80), global = primitiveValue(0x81);
    EXPECT_EQ(local->type, T_COPULA);
    EXPECT_EQ(intsOf(local)[0], 1);
    EXPECT_EQ(intsOf(global)[0], 0);
    Value x = primitiveValue(0xcd);
    EXPECT_EQ(x->type, T_NAME);
    EXPECT_EQ(x->rank, 0);
    EXPECT_EQ(bytesOf(x)[0], 0xcd);
    EXPECT_EQ(primitiveValue('(')->type, T_LPAR);
    EXPECT_EQ(primitiveValue(')')->type, T_RPAR);
    EXPECT_EQ(primitiveValue(0xc0), constants.alphabet);
    EXPECT_EQ(primitiveValue('a'), constants.mark);
    EXPECT_EQ(primitiveValue(0xb0), constants.mark);  // the id of `. has no entry
    EXPECT_EQ(primitiveValue(0), constants.mark);
}

TEST_F(PrimitiveValues, AMissingValenceIsADomainError) {
    Value nub = primitiveValue(0x94);
    EXPECT_EQ(applyDyad(scalarInt(1), scalarInt(2), nub), nullptr);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
    // The code must be 0 before the next call, because the check after it shows that applying a
    // null function returns null without signalling an error of its own.
    clearError();
    EXPECT_EQ(applyMonad(scalarInt(1), nullptr), nullptr);
    EXPECT_EQ(session.errorCode, 0);
}

TEST_F(PrimitiveValues, TheFirstErrorOfASentenceWins) {
    // The length error of the inner sum stops the sentence; the domain error that adding a
    // literal would raise is never recorded.
    EXPECT_EQ(executeLine("'a' + 1 2 + 1 2 3"), nullptr);
    EXPECT_EQ(session.errorCode, E_LENGTH);
    EXPECT_NE(executeLine("1 + 2"), nullptr);
    // No clearError comes between the two sentences, so the 0 shows that executing a line drops
    // the error of the line before.
    EXPECT_EQ(session.errorCode, 0);
    signalError(E_INDEX);
    signalError(E_DOMAIN);
    EXPECT_EQ(session.errorCode, E_INDEX);
    // With an error still pending even a plain allocation gives null, so a test that carries on
    // after a failure has to call clearError first.
    EXPECT_EQ(allocScalar(T_CHAR), nullptr);
}
