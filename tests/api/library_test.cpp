// The C API as a client program sees it, linked against libquarn.so: one interpreter for the
// whole process, sentences with their display and errors apart, nouns both ways, interrupts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include "quarn.h"

namespace {

class Library : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(quarnCreate(), QUARN_OK); }

    static QuarnOutcome run(const std::string& sentence) {
        QuarnOutcome outcome{};
        quarnExecute(sentence.data(), sentence.size(), &outcome);
        return outcome;
    }
    static std::string output(const std::string& sentence) {
        QuarnOutcome outcome = run(sentence);
        EXPECT_EQ(outcome.status, QUARN_OK) << sentence << ": " << outcome.message;
        return std::string(outcome.output, outcome.outputLength);
    }
    // The view of a global name's value; a type of 0 when the name cannot be read.
    static QuarnNoun nounNamed(const char* name) {
        const QuarnValue* value = nullptr;
        QuarnNoun noun{};
        if (quarnReadName(name, &value) == QUARN_OK) {
            EXPECT_EQ(quarnDescribe(value, &noun), QUARN_OK);
        }
        return noun;
    }
};

TEST_F(Library, SecondCreateIsAClearError) {
    EXPECT_EQ(quarnCreate(), QUARN_ALREADY_CREATED);
    EXPECT_STREQ(quarnStatusText(QUARN_ALREADY_CREATED), "interpreter already created: one per process");
    EXPECT_EQ(output("1 + 1"), "2\n");
}

TEST_F(Library, DisplayAndErrorsComeApart) {
    EXPECT_EQ(output("1 2 3 + 4"), "5 6 7\n");
    EXPECT_EQ(output("i. 2 3"), "0 1 2\n3 4 5\n");
    QuarnOutcome failed = run("1 2 + 1 2 3");
    EXPECT_EQ(failed.status, 8);
    EXPECT_STREQ(failed.message, "length error");
    EXPECT_EQ(failed.outputLength, 0u);
    EXPECT_EQ(failed.result, nullptr);
    QuarnOutcome assigned = run("a =. 3");
    EXPECT_EQ(assigned.status, QUARN_OK);
    EXPECT_EQ(assigned.outputLength, 0u);
    EXPECT_EQ(assigned.result, nullptr);
    EXPECT_EQ(output("(a =. 4)"), "4\n");
    EXPECT_EQ(output(""), "");
    // A sentence may hold NUL characters: the whole of it is executed.
    EXPECT_EQ(output(std::string("# 'a\0b'", 7)), "3\n");
}

TEST_F(Library, OutputOfAScriptIsCapturedToo) {
    char path[] = "/tmp/quarn_library_testXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char script[] = "1 + 2\n";
    ASSERT_EQ(write(fd, script, sizeof script - 1), ssize_t(sizeof script - 1));
    close(fd);
    QuarnOutcome ran = run("0!:2 <'" + std::string(path) + "'");
    unlink(path);
    EXPECT_EQ(ran.status, QUARN_OK);
    // The script's line and its result, then what the console shows after a script: two empty lines.
    EXPECT_EQ(std::string(ran.output, ran.outputLength), "1 + 2\n3\n\n\n");
}

TEST_F(Library, FramesAreMarkedAndDataIsNot) {
    QuarnOutcome boxed = run("(<1 2 3) , <'ab'");
    ASSERT_EQ(boxed.status, QUARN_OK);
    std::string picture(boxed.output, boxed.outputLength);
    EXPECT_EQ(picture, "\xDA\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xBF\n"
                       "\xB3" "1 2 3\xB3" "ab\xB3\n"
                       "\xC0\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xD9\n");
    std::vector<int> firstRow(boxed.frames, boxed.frames + 11);
    EXPECT_EQ(firstRow, (std::vector<int>{1, 11, 11, 11, 11, 11, 2, 11, 11, 3, 0}));
    std::vector<int> secondRow(boxed.frames + 11, boxed.frames + 22);
    EXPECT_EQ(secondRow, (std::vector<int>{10, 0, 0, 0, 0, 0, 10, 0, 0, 10, 0}));
    ASSERT_NE(boxed.result, nullptr);

    // A literal top-left corner inside a box is data.
    QuarnOutcome literal = run("< 218 { a.");
    ASSERT_EQ(std::string(literal.output, literal.outputLength), "\xDA\xC4\xBF\n\xB3\xDA\xB3\n\xC0\xC4\xD9\n");
    EXPECT_EQ(literal.frames[0], 1);
    EXPECT_EQ(literal.frames[4], 10);
    EXPECT_EQ(literal.frames[5], 0);
    QuarnOutcome plain = run("218 { a.");
    EXPECT_EQ(plain.frames[0], 0);
}

TEST_F(Library, ReadsANamedNoun) {
    output("t =. i. 2 3");
    QuarnNoun noun = nounNamed("t");
    EXPECT_EQ(noun.type, uint32_t(QUARN_INT));
    ASSERT_EQ(noun.rank, 2);
    EXPECT_EQ(noun.shape[0], 2);
    EXPECT_EQ(noun.shape[1], 3);
    const int32_t* ints = static_cast<const int32_t*>(noun.data);
    EXPECT_EQ(std::vector<int32_t>(ints, ints + noun.count), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));

    output("v =: +/");
    noun = nounNamed("v");
    EXPECT_EQ(noun.type, uint32_t(QUARN_VERB));
    EXPECT_EQ(noun.data, nullptr);

    const QuarnValue* value = nullptr;
    EXPECT_EQ(quarnReadName("nothing_here", &value), QUARN_VALUE_ERROR);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(quarnReadName("1abc", &value), QUARN_ILL_FORMED_NAME);
}

TEST_F(Library, AssignsNounsFromCData) {
    const int32_t shape[] = {2, 2};
    const double floats[] = {0.5, 1.5, 2.5, 3.5};
    const QuarnValue* table = nullptr;
    ASSERT_EQ(quarnMakeNoun(QUARN_FLOAT, 2, shape, floats, &table), QUARN_OK);
    ASSERT_EQ(quarnAssign("m", table), QUARN_OK);
    EXPECT_EQ(output("+/ m"), "3 5\n");

    const int32_t three[] = {3};
    const QuarnValue* items[3] = {};
    const int32_t one[] = {7};
    ASSERT_EQ(quarnMakeNoun(QUARN_INT, 0, nullptr, one, &items[0]), QUARN_OK);
    ASSERT_EQ(quarnMakeNoun(QUARN_CHAR, 1, (const int32_t[]){2}, "ab", &items[1]), QUARN_OK);
    items[2] = table;
    const QuarnValue* boxed = nullptr;
    ASSERT_EQ(quarnMakeNoun(QUARN_BOX, 1, three, items, &boxed), QUARN_OK);
    ASSERT_EQ(quarnAssign("b", boxed), QUARN_OK);
    // The box holds its items even after the name that held one of them is reassigned.
    output("m =: 0");
    EXPECT_EQ(output("> 2 { b"), "0.5 1.5\n2.5 3.5\n");
    EXPECT_EQ(output("(0 { b) , 1 { b"), "\xDA\xC4\xC2\xC4\xC4\xBF\n\xB3" "7\xB3" "ab\xB3\n\xC0\xC4\xC1\xC4\xC4\xD9\n");

    const uint8_t notBoolean[] = {0, 2};
    const QuarnValue* bad = nullptr;
    EXPECT_EQ(quarnMakeNoun(QUARN_BOOL, 1, (const int32_t[]){2}, notBoolean, &bad), QUARN_DOMAIN_ERROR);
    EXPECT_EQ(quarnMakeNoun(QUARN_INT, 1, (const int32_t[]){20000}, floats, &bad), QUARN_LIMIT_ERROR);
    EXPECT_EQ(quarnMakeNoun(QUARN_VERB, 0, nullptr, floats, &bad), QUARN_BAD_ARGUMENT);
    EXPECT_EQ(quarnMakeNoun(QUARN_INT, 1, (const int32_t[]){-1}, floats, &bad), QUARN_BAD_ARGUMENT);
    EXPECT_EQ(quarnAssign("no good", table), QUARN_ILL_FORMED_NAME);
    output("c: =: 1");
    EXPECT_EQ(quarnAssign("c:", table), 11);
}

TEST_F(Library, PictureOfAValue) {
    output("p =: 1 2 ; 'xyz'");
    QuarnNoun noun = nounNamed("p");
    ASSERT_EQ(noun.type, uint32_t(QUARN_BOX));
    const QuarnValue* first = static_cast<const QuarnValue* const*>(noun.data)[0];
    QuarnPicture picture{};
    ASSERT_EQ(quarnPicture(first, &picture), QUARN_OK);
    EXPECT_EQ(picture.rows, 1);
    EXPECT_EQ(std::string(picture.chars, size_t(picture.columns)), "1 2");
}

TEST_F(Library, InterruptFromAnotherThreadKeepsTheWorkspace) {
    output("kept =: 42");
    std::atomic<bool> finished{false};
    std::thread interrupter([&finished] {
        // Until the loop has started there is nothing to stop; keep asking until it ends.
        while (!finished) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            quarnInterrupt();
        }
    });
    QuarnOutcome endless = run(">:^:_ ] 0");
    finished = true;
    interrupter.join();
    EXPECT_EQ(endless.status, QUARN_BREAK);
    EXPECT_STREQ(endless.message, "break");
    EXPECT_EQ(output("kept"), "42\n");
}

TEST_F(Library, DeepRecursionRunsOnTheLibrarysStack) {
    output("depth =: ('$. =. 1 + 0 = y.' ; '1 + depth y. - 1' ; '0') : ''");
    EXPECT_EQ(output("depth 500"), "500\n");
}

// Run as a process of its own: after this the process has no interpreter.
TEST(Shutdown, EndsTheInterpreterForGood) {
    QuarnOutcome outcome{};
    EXPECT_EQ(quarnExecute("1", 1, &outcome), QUARN_NOT_CREATED);
    ASSERT_EQ(quarnCreate(), QUARN_OK);
    EXPECT_EQ(quarnExecute("1 + 1", 5, &outcome), QUARN_OK);
    quarnDestroy();
    quarnInterrupt();
    EXPECT_EQ(quarnExecute("1 + 1", 5, &outcome), QUARN_NOT_CREATED);
    EXPECT_EQ(outcome.status, QUARN_NOT_CREATED);
    const QuarnValue* value = nullptr;
    EXPECT_EQ(quarnReadName("a", &value), QUARN_NOT_CREATED);
    EXPECT_EQ(quarnCreate(), QUARN_ALREADY_CREATED);
}

}  // namespace

// Run on its own under an address-space cap (see tests/CMakeLists.txt): the display of a value
// that fits takes more room than is left, so the sentence is "ws full" with no output handed
// over, and the library goes on.
TEST(CappedMemory, OutputTheHostRefusesIsWsFull) {
    ASSERT_EQ(quarnCreate(), QUARN_OK);
    auto run = [](const std::string& sentence) {
        QuarnOutcome outcome{};
        quarnExecute(sentence.data(), sentence.size(), &outcome);
        return outcome;
    };
    ASSERT_EQ(run("9!:3 ] 2147483647").status, QUARN_OK);
    ASSERT_EQ(run("a =: 1e8 + i. 30000000").status, QUARN_OK);
    QuarnOutcome shown = run("a");
    EXPECT_EQ(shown.status, QUARN_WS_FULL) << shown.message;
    EXPECT_EQ(shown.outputLength, 0u);
    QuarnOutcome next = run("1 + 1");
    EXPECT_EQ(next.status, QUARN_OK);
    EXPECT_EQ(std::string(next.output, next.outputLength), "2\n");
    quarnDestroy();
}
