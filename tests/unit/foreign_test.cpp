// Selection of m!:n services, their derived functions, the extension slot, and the session,
// time, workspace and name services.
#include "host_fixture.h"
#include "words/symbols.h"

using Foreign = HostTest;

// These pairs fail at selection, before there is a function to apply. They cover an m or n past
// the end of the table, a negative one, and 1!:5, a gap between pairs that other tests do use.
TEST_F(Foreign, PairsOutsideTheTableAreDomainErrors) {
    EXPECT_EQ(errorOf(service(1, 64)), E_DOMAIN);
    EXPECT_EQ(errorOf(service(0, 128)), E_DOMAIN);
    EXPECT_EQ(errorOf(service(11, 0)), E_DOMAIN);
    EXPECT_EQ(errorOf(service(1, 5)), E_DOMAIN);
    EXPECT_EQ(errorOf(service(-1, 0)), E_DOMAIN);
    EXPECT_EQ(errorOf(service(0, -1)), E_DOMAIN);
}

TEST_F(Foreign, OperandsMustBeSingleIntegers) {
    // Integers are judged by value, not by type: 1.5 is refused here, while the float 1.0 and the
    // boolean true further down select 1!:1. A two-element list fails for its rank and not its
    // type.
    EXPECT_EQ(errorOf(foreignConj(scalarFloat(1.5), scalarInt(1), nullptr)), E_DOMAIN);
    EXPECT_EQ(errorOf(foreignConj(ints({1, 2}), scalarInt(1), nullptr)), E_RANK);
    EXPECT_EQ(errorOf(foreignConj(scalarInt(1), text("a"), nullptr)), E_DOMAIN);
    Value f = foreignConj(scalarFloat(1.0), scalarBool(true), nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type, T_VERB);
}

TEST_F(Foreign, DerivedFunctionCarriesIdOperandsAndRanks) {
    Value m = scalarInt(1), n = scalarInt(12);
    Value f = foreignConj(m, n, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type, T_VERB);
    EXPECT_EQ(idOf(f), 0xb7);
    // Both checks compare pointers, so the derived function must hold the very operand arrays it
    // was given, not copies of them.
    EXPECT_EQ(bodyOf(f)->f, m);
    EXPECT_EQ(bodyOf(f)->g, n);
    EXPECT_EQ(monadicRankOf(f), 0);
    EXPECT_EQ(leftRankOf(f), 127);
    EXPECT_EQ(rightRankOf(f), 1);
    // The kind of function depends on the pair: 5!:0 yields an adverb where 1!:12 yields a verb.
    // The ranks depend on it too, as 1!:12 has 0, 127 and 1 and 4!:1 has 127 on both sides
    // checked.
    Value rep = service(5, 0);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->type, T_ADVERB);
    Value names = service(4, 1);
    EXPECT_EQ(monadicRankOf(names), 127);
    EXPECT_EQ(leftRankOf(names), 127);
}

TEST_F(Foreign, AbsentValenceIsDomainError) {
    // Here the pair exists and is used elsewhere with its other valence, so the domain error is
    // about applying it with the wrong number of arguments.
    EXPECT_EQ(errorOf(dyad(6, 0, scalarInt(1), scalarInt(1))), E_DOMAIN);
    EXPECT_EQ(errorOf(monad(1, 2, boxed("f"))), E_DOMAIN);
    EXPECT_EQ(errorOf(monad(2, 0, boxed("f"))), E_DOMAIN);
}

TEST_F(Foreign, ServicesStillToComeAreNonceErrors) {
    // A nonce error keeps a known but unfinished service apart from an unknown pair, which is a
    // domain error.
    EXPECT_EQ(errorOf(monad(1, 0, scalarInt(0))), E_NONCE);
    EXPECT_EQ(errorOf(monad(2, 3, boxed("w"))), E_NONCE);
    // The dyad checks its file before the nonce error, so a missing file is reported as such.
    EXPECT_EQ(errorOf(dyad(2, 3, boxed("a"), boxed("w"))), E_INTERFACE);
}

TEST_F(Foreign, ExtensionSlot) {
    // This error comes from selecting the pair, so 10!:1 gives no function at all, while 10!:0
    // does.
    EXPECT_EQ(errorOf(service(10, 1)), E_NONCE);
    Value f = service(10, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(monadicRankOf(f), 127);
    int32_t shape[2] = {2, 3};
    Value table = allocArray(T_INT, 6, 2, shape);
    // The monad counts atoms and not rows: a 2 by 3 table gives 6 as an integer scalar.
    Value count = applyMonad(table, f);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->type, T_INT);
    EXPECT_EQ(count->rank, 0);
    EXPECT_EQ(intsOf(count)[0], 6);

    Value y = ints({5, 6, 7});
    // The dyad takes the first x elements of y, so 2 with 5 6 7 gives 5 6. A zero gives an empty
    // list, and 4 asks for more than the three elements present, which is a length error.
    Value two = applyDyad(scalarInt(2), y, f);
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->rank, 1);
    ASSERT_EQ(two->count, 2);
    EXPECT_EQ(intsOf(two)[0], 5);
    EXPECT_EQ(intsOf(two)[1], 6);
    Value none = applyDyad(scalarInt(0), y, f);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count, 0);
    EXPECT_EQ(errorOf(applyDyad(scalarInt(4), y, f)), E_LENGTH);
    // The count must be an integer scalar. A one-element list is a rank error, and the whole float
    // 2 is a domain error, although the conjunction's own operands accept 1.0.
    EXPECT_EQ(errorOf(applyDyad(ints({2}), y, f)), E_RANK);
    EXPECT_EQ(errorOf(applyDyad(scalarFloat(2), y, f)), E_DOMAIN);
    EXPECT_EQ(errorOf(applyDyad(scalarInt(1), text("abc"), f)), E_DOMAIN);
    EXPECT_EQ(errorOf(applyDyad(scalarInt(-1), y, f)), E_DOMAIN);
}

TEST_F(Foreign, RandomSeed) {
    // The seed belongs to the session and would carry over into later work, so it is kept here and
    // put back at the end.
    int32_t saved = session.randomSeed;
    Value seed = monad(9, 0, text(""));
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(intsOf(seed)[0], saved);
    EXPECT_EQ(errorOf(monad(9, 1, scalarInt(0))), E_DOMAIN);
    // This is one above the largest seed accepted below, passed as a whole float so that only its
    // range can be at fault.
    EXPECT_EQ(errorOf(monad(9, 1, scalarFloat(2147483646.0))), E_DOMAIN);
    EXPECT_EQ(errorOf(monad(9, 1, scalarFloat(1.5))), E_DOMAIN);
    EXPECT_EQ(errorOf(monad(9, 1, ints({5, 6}))), E_DOMAIN);
    EXPECT_EQ(errorOf(monad(9, 1, text("5"))), E_DOMAIN);
    // Setting the seed gives an empty result, not the old seed, so the new value has to be read
    // back through 9!:0.
    Value done = monad(9, 1, scalarInt(2147483645));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->count, 0);
    EXPECT_EQ(intsOf(monad(9, 0, text("")))[0], 2147483645);
    session.randomSeed = saved;
}

TEST_F(Foreign, EchoPrefix) {
    // Twenty characters is the longest prefix: 21 give a limit error and 20 are accepted below.
    EXPECT_EQ(errorOf(monad(9, 5, text(std::string(21, 'x')))), E_LIMIT);
    // The length 3 is passed so that the zero byte and the b after it become part of the text.
    // From the bare literal the string would stop after the a.
    EXPECT_EQ(errorOf(monad(9, 5, text(std::string("a\0b", 3)))), E_DOMAIN);
    EXPECT_EQ(errorOf(monad(9, 5, scalarInt(1))), E_DOMAIN);
    ASSERT_NE(monad(9, 5, text(std::string(20, 'y'))), nullptr);
    EXPECT_EQ(textOf(monad(9, 4, text(""))), std::string(20, 'y'));
    // An empty prefix is valid and replaces the twenty characters set before it.
    ASSERT_NE(monad(9, 5, text("")), nullptr);
    Value empty = monad(9, 4, text(""));
    EXPECT_EQ(empty->type, T_CHAR);
    EXPECT_EQ(empty->count, 0);
}

TEST_F(Foreign, BoxCharacters) {
    // The box characters are taken as exactly 11 bytes, with no reliance on a zero byte at the
    // end.
    std::string saved(reinterpret_cast<char*>(session.boxChars), 11);
    EXPECT_EQ(textOf(monad(9, 6, text(""))), saved);
    EXPECT_EQ(errorOf(monad(9, 7, text("0123456789"))), E_LENGTH);
    // Eleven numbers have the right length, so the type alone causes this error.
    EXPECT_EQ(errorOf(monad(9, 7, ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}))), E_DOMAIN);
    ASSERT_NE(monad(9, 7, text("+++++++++|-")), nullptr);
    EXPECT_EQ(textOf(monad(9, 6, text(""))), "+++++++++|-");
    // Boxed pictures are drawn with these session characters, so they are put back for the code
    // that runs later.
    ASSERT_NE(monad(9, 7, text(saved)), nullptr);
}

TEST_F(Foreign, ErrorMessages) {
    // This list also serves as the backup that is set again at the end of the test.
    Value messages = monad(9, 8, text(""));
    ASSERT_NE(messages, nullptr);
    ASSERT_EQ(messages->type, T_BOX);
    ASSERT_EQ(messages->count, 18);
    EXPECT_EQ(textOf(boxesOf(messages)[0]), "break");
    EXPECT_EQ(textOf(boxesOf(messages)[17]), "ws full");

    // The three refusals differ in what is wrong: a boxed scalar has the wrong rank, a list of one
    // box the wrong length, and 18 numbers the wrong type.
    EXPECT_EQ(errorOf(monad(9, 9, boxed("x"))), E_RANK);
    EXPECT_EQ(errorOf(monad(9, 9, boxList({boxed("a")}))), E_LENGTH);
    Value numbers = allocList(T_INT, 18);
    for (int i = 0; i < 18; ++i) intsOf(numbers)[i] = i;
    EXPECT_EQ(errorOf(monad(9, 9, numbers)), E_DOMAIN);

    Value replacement = allocList(T_BOX, 18);
    for (int i = 0; i < 18; ++i) boxesOf(replacement)[i] = text("message " + std::to_string(i + 1));
    // One item that is not text makes the whole list fail, even with 17 good ones. An empty text
    // in the same place is accepted below.
    boxesOf(replacement)[4] = ints({1});
    EXPECT_EQ(errorOf(monad(9, 9, replacement)), E_DOMAIN);
    boxesOf(replacement)[4] = text("");
    ASSERT_NE(monad(9, 9, replacement), nullptr);
    // Reading the list back and setting it again shares the same texts.
    ASSERT_NE(monad(9, 9, monad(9, 8, text(""))), nullptr);
    Value back = monad(9, 8, text(""));
    EXPECT_EQ(textOf(boxesOf(back)[0]), "message 1");
    EXPECT_EQ(boxesOf(back)[4]->count, 0);
    EXPECT_EQ(textOf(boxesOf(back)[17]), "message 18");
    // The session loop keeps its own texts.
    EXPECT_STREQ(errorMessage(E_DOMAIN), "domain error");
    ASSERT_NE(monad(9, 9, messages), nullptr);
    EXPECT_EQ(textOf(boxesOf(monad(9, 8, text("")))[2]), "domain error");
}

TEST_F(Foreign, TimeServices) {
    Value now = monad(6, 0, text(""));
    ASSERT_NE(now, nullptr);
    ASSERT_EQ(now->type, T_INT);
    ASSERT_EQ(now->count, 6);
    EXPECT_GE(intsOf(now)[0], 2000);
    EXPECT_GE(intsOf(now)[1], 1);
    EXPECT_LE(intsOf(now)[1], 12);
    // The bound is 60 and not 59, which lets a leap second pass.
    EXPECT_LE(intsOf(now)[5], 60);
    Value elapsed = monad(6, 1, text(""));
    ASSERT_NE(elapsed, nullptr);
    EXPECT_EQ(elapsed->type, T_FLOAT);
    EXPECT_GE(floatsOf(elapsed)[0], 0);
    // A wait of zero keeps the test fast and comes back as the result. A fraction such as 0.5 is
    // refused.
    Value waited = monad(6, 3, scalarInt(0));
    ASSERT_NE(waited, nullptr);
    EXPECT_EQ(intsOf(waited)[0], 0);
    EXPECT_EQ(errorOf(monad(6, 3, scalarFloat(0.5))), E_DOMAIN);
    Value taken = monad(6, 2, text("timed =: 5"));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->type, T_FLOAT);
    EXPECT_GE(floatsOf(taken)[0], 0);
    // The timed sentence really runs in the session: its assignment is still there afterwards,
    // while the result holds only the time taken.
    EXPECT_NE(lookupName(text("timed")), nullptr);
    EXPECT_EQ(errorOf(monad(6, 2, text("'open"))), E_OPEN_QUOTE);
}

TEST_F(Foreign, WorkspaceStatistics) {
    Value inUse = monad(7, 0, text(""));
    ASSERT_NE(inUse, nullptr);
    // The counter is read after the service has returned, so it already includes the result
    // itself. Taking off the size of one integer scalar gives the figure from before that
    // allocation.
    EXPECT_EQ(intsOf(inUse)[0], counters.bytesInUse - arrayBytes(T_INT, 1, 0));
    Value total = monad(7, 1, text(""));
    EXPECT_EQ(intsOf(total)[0], counters.bytesAllocatedTotal - arrayBytes(T_INT, 1, 0));
    EXPECT_GE(intsOf(total)[0], intsOf(inUse)[0]);
    // The mark starts level with the present use, so that an earlier peak does not count towards
    // this sentence.
    counters.sentenceHighWater = counters.bytesInUse;
    Value small = monad(7, 2, text("space =: 5"));
    ASSERT_NE(small, nullptr);
    EXPECT_GE(intsOf(small)[0], 0);
    // A sentence that makes a 2000-character text needs at least that much workspace.
    counters.sentenceHighWater = counters.bytesInUse;
    Value large = monad(7, 2, text("'" + std::string(2000, 'a') + "'"));
    ASSERT_NE(large, nullptr);
    EXPECT_GE(intsOf(large)[0], 2000);
    EXPECT_EQ(errorOf(monad(7, 2, text("'open"))), E_OPEN_QUOTE);
}

TEST_F(Foreign, NameServices) {
    ASSERT_NE(assignName(text("hostnoun"), scalarInt(3), session.globalTable), nullptr);
    Value cls = monad(4, 0, boxed("hostnoun"));
    ASSERT_NE(cls, nullptr);
    // Three classes are told apart here: 2 for a name that holds a noun, 0 for a well-formed name
    // without a value, and -1 for text that cannot be a name because it starts with a digit.
    EXPECT_EQ(intsOf(cls)[0], 2);
    EXPECT_EQ(intsOf(monad(4, 0, boxed("hostundefined")))[0], 0);
    EXPECT_EQ(intsOf(monad(4, 0, boxed("1bad")))[0], -1);

    Value list = monad(4, 1, scalarInt(2));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->type, T_BOX);
    bool found = false;
    // The list is searched and not compared as a whole, because the session may hold other nouns
    // as well.
    for (int32_t i = 0; i < list->count; ++i) found = found || textOf(boxesOf(list)[i]) == "hostnoun";
    EXPECT_TRUE(found);
    Value starting = dyad(4, 1, text("h"), scalarInt(2));
    ASSERT_NE(starting, nullptr);
    for (int32_t i = 0; i < starting->count; ++i) EXPECT_EQ(charsOf(boxesOf(starting)[i])[0], 'h');
    EXPECT_EQ(errorOf(monad(4, 1, scalarInt(6))), E_DOMAIN);

    Value erased = monad(4, 55, boxed("hostnoun"));
    ASSERT_NE(erased, nullptr);
    // Erasing reports success as a boolean byte for the name, and the lookup that follows confirms
    // that the name is gone. A bare character in place of a boxed name is a domain error.
    EXPECT_EQ(bytesOf(erased)[0], 1);
    EXPECT_EQ(lookupName(text("hostnoun")), nullptr);
    EXPECT_EQ(errorOf(monad(4, 55, scalarChar('h'))), E_DOMAIN);
}
