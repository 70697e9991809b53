// Function values built by the conjunctions, adverbs and trains: their ids, ranks and operands,
// the order in which operands are called, and the temporaries they leave behind.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "arrays/convert.h"
#include "arrays/constructors.h"
#include "functions/identity.h"
#include "functions/inverse.h"
#include "functions/operators.h"
#include "functions/primitives.h"
#include "functions/trains.h"
#include "core/errors.h"
#include "test_values.h"
#include "workspace_environment.h"

namespace {

// Builds function values from primitives and small logging verbs, then reads their stored parts or
// applies them and checks the result. Each logging verb appends one letter to the shared string
// below, so the order and number of calls can be compared as plain text. The fixture empties that
// string after the workspace is set up, which keeps one test's letters out of the next. Failed
// constructions return null and leave a code in the session, which several tests clear before
// going on.
std::string callLog;

// Test verbs: each logs its name and returns its argument's rank (or a copy of an argument).
Value rankMonad(Value y, Value) { callLog += 'r'; return scalarInt(y->rank); }
Value logF(Value y, Value) { callLog += 'f'; return copyArray(y); }
Value logH(Value y, Value) { callLog += 'h'; return copyArray(y); }
// Returns the right argument, so inserting such a dyad between the items of a list ends with the
// last item.
Value logG(Value, Value y, Value) { callLog += 'g'; return copyArray(y); }
Value countingDyad(Value, Value y, Value) { callLog += 'u'; return copyArray(y); }

// Rank 127 counts as infinite, so by default the verb gets its whole argument in one call. A null
// pointer marks a missing monadic or dyadic case.
Value testVerb(MonadFn monad, DyadFn dyad, int32_t m = 127, int32_t l = 127, int32_t r = 127) {
    return makeFunction(0, T_VERB, monad, dyad, nullptr, nullptr, nullptr, m, l, r);
}

class Operators : public WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        callLog.clear();
    }
};

TEST_F(Operators, NegativeRankIsStoredAsInfiniteButAppliedFromTheEnd) {
    Value u = testVerb(rankMonad, nullptr);
    // Rank -1 means one less than the argument's rank, which is unknown until application. The
    // rank fields therefore hold 127 and the operand itself is kept in h.
    Value verb = conj(pid::RANK, u, scalarInt(-1));
    ASSERT_NE(verb, nullptr);
    EXPECT_EQ(idOf(verb), pid::RANK);
    EXPECT_EQ(monadicRankOf(verb), 127);
    EXPECT_EQ(leftRankOf(verb), 127);
    EXPECT_EQ(intsOf(bodyOf(verb)->h)[0], -1);
    int32_t shape[3] = {2, 2, 2};
    // A rank 3 argument gives cells of rank 3 - 1 = 2. The 2 2 2 array holds two of them, and the
    // verb returns the rank of each.
    Value y = allocArray(T_INT, 8, 3, shape);
    for (int32_t i = 0; i < 8; ++i) intsOf(y)[i] = i;
    Value z = applyMonad(y, verb);
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(z->count, 2);
    EXPECT_EQ(intsOf(z)[0], 2);
    EXPECT_EQ(intsOf(z)[1], 2);
}

TEST_F(Operators, RankOperandForms) {
    Value u = testVerb(rankMonad, nullptr);
    // Two ranks are left and right, and the monadic rank follows the right one: 1 2 is stored as 2
    // 1 2.
    Value two = conj(pid::RANK, u, ints({1, 2}, {2}));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(monadicRankOf(two), 2);
    EXPECT_EQ(leftRankOf(two), 1);
    EXPECT_EQ(rightRankOf(two), 2);
    Value fromVerb = conj(pid::RANK, u, prim(pid::FROM));
    ASSERT_NE(fromVerb, nullptr);
    EXPECT_EQ(monadicRankOf(fromVerb), 1);
    // Ranks taken from a verb are kept in g as floats, where an infinite rank is the floating
    // infinity and not 127.
    Value g = bodyOf(fromVerb)->g;
    ASSERT_EQ(g->type, T_FLOAT);
    EXPECT_EQ(floatsOf(g)[0], 1);
    EXPECT_EQ(floatsOf(g)[2], session.infinity);
    EXPECT_EQ(conj(pid::RANK, u, ints({1, 2, 3, 4}, {4})), nullptr);
    EXPECT_EQ(session.errorCode, E_LENGTH);
}

TEST_F(Operators, MatrixProductIdOnlyForThePrimitives) {
    Value sum = adverb(pid::INSERT, prim(pid::PLUS));
    Value product = conj(pid::DOT, sum, prim(pid::TIMES));
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(idOf(product), pid::MATRIX_PRODUCT);
    EXPECT_EQ(monadicRankOf(product), 2);
    // An explicit rank makes TIMES a derived verb, so the operand is no longer the primitive and
    // the general id stays.
    Value ranked = conj(pid::DOT, sum, rankOf(prim(pid::TIMES), 1));
    ASSERT_NE(ranked, nullptr);
    EXPECT_EQ(idOf(ranked), pid::DOT);
    Value other = conj(pid::DOT, adverb(pid::INSERT, prim(pid::MINUS)), prim(pid::TIMES));
    EXPECT_EQ(idOf(other), pid::DOT);
}

TEST_F(Operators, ForkCallsFThenHThenG) {
    Value fork = makeFork(testVerb(logF, nullptr), testVerb(nullptr, logG), testVerb(logH, nullptr));
    ASSERT_NE(fork, nullptr);
    EXPECT_EQ(idOf(fork), pid::FORK);
    ASSERT_NE(applyMonad(scalarInt(1), fork), nullptr);
    EXPECT_EQ(callLog, "fhg");
}

TEST_F(Operators, ForkRanksAreTheLargerOfTheOuterVerbs) {
    // The maximum is taken slot by slot from f (1 0 2) and h (0 3 1), giving 1 3 2. The zeros of g
    // do not limit the fork.
    Value fork = makeFork(testVerb(logF, nullptr, 1, 0, 2), testVerb(nullptr, logG, 0, 0, 0),
                          testVerb(logH, nullptr, 0, 3, 1));
    ASSERT_NE(fork, nullptr);
    EXPECT_EQ(monadicRankOf(fork), 1);
    EXPECT_EQ(leftRankOf(fork), 3);
    EXPECT_EQ(rightRankOf(fork), 2);
    EXPECT_EQ(makeFork(scalarInt(1), prim(pid::PLUS), prim(pid::PLUS)), nullptr);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
}

TEST_F(Operators, TrainsReleaseTheirIntermediateResults) {
    // RIGHT in the middle passes on the result of BOX, so an intermediate value is also the final
    // one and must survive the release of the temporaries.
    Value fork = makeFork(prim(pid::LEFT), prim(pid::RIGHT), prim(pid::BOX));
    Value hook = makeHook(prim(pid::RIGHT), prim(pid::BOX));
    Value y = scalarInt(7);
    for (Value verb : {fork, hook}) {
        // Read after y and the trains exist, so the difference counts what the application alone
        // leaves.
        int32_t before = tempMark();
        Value z = applyMonad(y, verb);
        ASSERT_NE(z, nullptr);
        // The result box alone is registered: it was kept, so it holds its contents itself.
        EXPECT_EQ(tempMark(), before + 1);
        EXPECT_EQ(z->type, T_BOX);
        EXPECT_TRUE(ownsContents(z));
    }
}

TEST_F(Operators, OperatorTrainClasses) {
    Value slash = prim(pid::INSERT), tilde = prim(pid::REFLEX), amp = prim(pid::COMPOSE), at = prim(pid::ATOP);
    Value aa = makeBident(slash, tilde);
    ASSERT_NE(aa, nullptr);
    EXPECT_EQ(aa->type, T_ADVERB);
    EXPECT_EQ(idOf(aa), pid::BIDENT);
    EXPECT_EQ(makeBident(slash, amp)->type, T_ADVERB);
    // A conjunction on the left still needs two operands, so the pair is a conjunction; with the
    // adverb on the left it is an adverb.
    EXPECT_EQ(makeBident(amp, slash)->type, T_CONJ);
    EXPECT_EQ(makeBident(amp, at), nullptr);
    clearError();
    EXPECT_EQ(makeTrident(slash, tilde, slash)->type, T_ADVERB);
    EXPECT_EQ(makeTrident(amp, at, amp)->type, T_CONJ);
    EXPECT_EQ(makeTrident(slash, amp, slash)->type, T_CONJ);
    EXPECT_EQ(makeTrident(slash, slash, amp), nullptr);
    clearError();
    EXPECT_EQ(makeTrident(amp, slash, at), nullptr);
    clearError();
    // Fixing one operand of a conjunction leaves one to supply, hence an adverb.
    Value curried = makeCurry(amp, scalarInt(1));
    ASSERT_NE(curried, nullptr);
    EXPECT_EQ(curried->type, T_ADVERB);
    EXPECT_EQ(idOf(curried), pid::CURRY);
    EXPECT_EQ(makeCurry(amp, at), nullptr);
}

TEST_F(Operators, InsertOfOneItemDoesNotCallTheVerb) {
    Value u = testVerb(nullptr, countingDyad);
    Value insert = adverb(pid::INSERT, u);
    ASSERT_NE(insert, nullptr);
    // A list of n items takes n - 1 calls: none for one item, which comes back as an atom, and two
    // for three items.
    Value one = ints({5}, {1});
    Value z = applyMonad(one, insert);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->rank, 0);
    EXPECT_EQ(intsOf(z)[0], 5);
    EXPECT_EQ(callLog, "");
    ASSERT_NE(applyMonad(ints({1, 2, 3}, {3}), insert), nullptr);
    EXPECT_EQ(callLog, "uu");
}

TEST_F(Operators, InsertLoopKeepsOnlyItsResult) {
    Value u = testVerb(nullptr, countingDyad);
    Value insert = adverb(pid::INSERT, u);
    // The items 0 to 999 cause 999 calls, each returning a fresh copy. If the copies stayed
    // registered, the mark would rise with the length of the list.
    Value y = intProgression(1000, 0, 1);
    int32_t before = tempMark();
    Value z = applyMonad(y, insert);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(tempMark(), before + 1);
    EXPECT_EQ(intsOf(z)[0], 999);
}

TEST_F(Operators, InverseFromTheTableAndFromObverse) {
    Value boxInverse = inverseOf(prim(pid::BOX));
    ASSERT_NE(boxInverse, nullptr);
    EXPECT_EQ(idOf(boxInverse), pid::OPEN);
    // The pair is taken as declared, although TALLY does not undo BOX. Inverting it swaps f and g.
    Value pair = obverse(prim(pid::BOX), prim(pid::TALLY));
    Value back = inverseOf(pair);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(idOf(back), pid::OBVERSE);
    EXPECT_EQ(idOf(bodyOf(back)->f), pid::TALLY);
    EXPECT_EQ(idOf(bodyOf(back)->g), pid::BOX);
    EXPECT_EQ(inverseOf(scalarInt(1)), nullptr);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
}

TEST_F(Operators, IdentityFunctionErrors) {
    EXPECT_EQ(identityOf(prim(pid::LINK)), nullptr);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
    clearError();
    EXPECT_NE(identityOf(adverb(pid::INSERT, prim(pid::PLUS))), nullptr);
}

TEST_F(Operators, FixReplacesNamesAndCopies) {
    Value u = prim(pid::BOX);
    Value fixed = fixFunction(u);
    ASSERT_NE(fixed, nullptr);
    EXPECT_NE(fixed, u);
    EXPECT_EQ(idOf(fixed), pid::BOX);
    EXPECT_EQ(applyMonad(scalarInt(1), prim(pid::FIX)), nullptr);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
}

}  // namespace

namespace {

// The atoms of an integer or boolean result, for comparing against expected lists.
std::vector<int32_t> atomsOf(Value z) {
    std::vector<int32_t> out;
    if (!z) return out;
    Value k = convertIfPossible(T_INT, z);
    // The type test makes a value that did not convert to integers give an empty list, as null
    // does.
    for (int32_t i = 0; i < k->count && k->type == T_INT; ++i) out.push_back(intsOf(k)[i]);
    return out;
}

using Atoms = std::vector<int32_t>;

TEST_F(Operators, BondInverses) {
    // 3 - y is its own inverse: 5 gives -2, and -2 gives 5 again.
    Value threeMinus = compose(scalarInt(3), prim(pid::MINUS));
    Value inverse = inverseOf(threeMinus);
    ASSERT_NE(inverse, nullptr);
    Value once = applyMonad(scalarInt(5), inverse);
    EXPECT_EQ(atomsOf(once), Atoms{-2});
    EXPECT_EQ(atomsOf(applyMonad(once, inverse)), Atoms{5});
    EXPECT_EQ(atomsOf(applyMonad(scalarInt(5), inverseOf(compose(scalarInt(3), prim(pid::PLUS))))), Atoms{2});
    EXPECT_EQ(atomsOf(applyMonad(scalarInt(5), inverseOf(compose(prim(pid::PLUS), scalarInt(3))))), Atoms{2});
    EXPECT_EQ(atomsOf(applyMonad(scalarInt(8), inverseOf(compose(scalarInt(2), prim(pid::TIMES))))), Atoms{4});
    Value rotate = compose(scalarInt(1), prim(pid::REVERSE));
    // Rotating left by one is undone by rotating right by one. The outer parentheses keep the
    // macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(atomsOf(applyMonad(ints({1, 2, 3}), inverseOf(rotate))), (Atoms{3, 1, 2}));
    Value prepend = compose(ints({7, 8}), prim(pid::APPEND));
    EXPECT_EQ(atomsOf(applyMonad(ints({7, 8, 1, 2}), inverseOf(prepend))), (Atoms{1, 2}));
}

TEST_F(Operators, CompositionInverseRunsTheInversesInReverse) {
    // The verb is 2 * (y + 1), which takes 3 to 8.
    Value verb = atop(compose(scalarInt(2), prim(pid::TIMES)), compose(prim(pid::PLUS), scalarInt(1)));
    Value inverse = inverseOf(verb);
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(atomsOf(applyMonad(scalarInt(8), inverse)), Atoms{3});  // 8 % 2, then - 1
    Value reflexPlus = adverb(pid::REFLEX, prim(pid::PLUS));
    EXPECT_EQ(atomsOf(applyMonad(scalarInt(8), inverseOf(reflexPlus))), Atoms{4});
    EXPECT_EQ(idOf(inverseOf(rankOf(prim(pid::BOX), 0))), pid::RANK);
}

TEST_F(Operators, LinearInverseOfAVerbWithoutARule) {
    // To undo negate-after-reverse, 3 2 1 is negated to -3 -2 -1 and then reversed.
    Value negatedReverse = inverseOf(atop(prim(pid::MINUS), prim(pid::REVERSE)));
    ASSERT_NE(negatedReverse, nullptr);
    EXPECT_EQ(atomsOf(applyMonad(ints({3, 2, 1}), negatedReverse)), (Atoms{-1, -2, -3}));
    // The hook computes 3 * y, which is linear, so 3 6 must come from 1 2.
    Value triple = makeHook(prim(pid::PLUS), prim(pid::DOUBLE));  // y + +: y: no rule for hooks
    Value linear = inverseOf(triple);
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(idOf(linear), pid::OBVERSE);
    EXPECT_EQ(atomsOf(applyMonad(ints({3, 6}), linear)), (Atoms{1, 2}));
}

}  // namespace
