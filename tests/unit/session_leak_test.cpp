// Every sentence that assigns nothing leaves the workspace as it found it, whether it succeeds
// or fails: its temporaries are released when the next line begins.
#include <gtest/gtest.h>
#include "arrays/workspace.h"
#include "core/errors.h"
#include "session/session.h"
#include "core/state.h"

namespace {

const char* const kSentences[] = {
    "1 2 3",          "_1.5 2 3j4",   "'it''s'",       "+/ 1 2 3",      "(+ % #) 1 2 3", "2 * 3 + 4",
    "1 2 + 1 2 3",    "'abc",         "1x",            "abc.",          "=. 3",          "(+",
    "undefined 3",    "$: 3",         "\". '1 + 2'",   "'3' \". 'a b'", ";: 'a =. 1'",   "NB. comment",
    "",               "x.",           "+",             "1 2 3 (4)",     "a. ",           "i. 2 3",
    "1 2 3 { 'abcd'", "< 1 2",        "1;2;'abc'",     "> 1 2;3",       "3 + 'a'",       "%: _4",
    // Tables of words, execution at rank, explicit definitions applied without being named,
    // failing indirect assignments and the recursion limit reached through a definition.
    ";: 2 5 $ 'ab cd ''e'' '",          "\". 2 3 $ '1 2 '",               "('9' ,: '8') \". 'abc'",
    "('y. + 1' : '') 3",                 "(('a =. y.';'a * 2') : '') 4",     "('$: y.' : '') 1",
    "'ab' =: 1 2 3",                     "('a b';'c') =: 1 2",               "(1 2) =: 3",
    "(4!:0) ;: 'undefined x. +'",        "7!:2 '1 + 2'",                     "'$' 4!:1 (2)",
    // Powers keeping many iterates, reaching a fixed point, failing in either run or when the
    // iterates are assembled; gerunds evoked, inserted and selected; fit verbs that fail.
    ">: ^: (i. 2 50) ] 0",               "-: ^: (0 1 _ _1 _2) ] 8",          "(<@]) ^: (0 1 2) ] 1",
    "(%:@-) ^: (0 1 _1) ] 4",            "undefined ^: (0 1 _1) ] 4",        "(,~) ^: (i. 14) ] 1",
    "+`-`*`:3 ] 1 2 3 4 5",              "(+`-`:0) 1 2",                     "(<'&';<(<'+'),<'0';3)`:0",
    "(+`-`*)@.] 3",                      "1 2 (=!.0) 1 2 3",                 "3 ^!._ ] 2",
};

}  // namespace

TEST(SessionWorkspace, SentencesThatAssignNothingLeaveNoBlocksBehind) {
    (void)executeLine("");
    int32_t baseline = counters.bytesInUse;
    int64_t blocks = liveBlockCount();
    for (const char* sentence : kSentences) {
        (void)executeLine(sentence);
        (void)executeLine("");
        EXPECT_EQ(counters.bytesInUse, baseline) << sentence;
        EXPECT_EQ(liveBlockCount(), blocks) << sentence;
    }
    clearError();
}

TEST(SessionWorkspace, ReassigningANameFreesItsOldValue) {
    (void)executeLine("leakcheck =: 1 2 3");
    (void)executeLine("");
    int32_t baseline = counters.bytesInUse;
    for (int i = 0; i < 5; ++i) {
        (void)executeLine("leakcheck =: 4 5 6");
        (void)executeLine("");
        EXPECT_EQ(counters.bytesInUse, baseline);
    }
}

// A definition made, applied and erased leaves the workspace as it was, and so does a recursion
// stopped at the limit, after which the recursion depth is back at 0.
TEST(SessionWorkspace, DefiningApplyingAndErasingRestoresTheWorkspace) {
    (void)executeLine("");
    int32_t baseline = counters.bytesInUse;
    int64_t blocks = liveBlockCount();
    const char* const lines[] = {
        "leakdef =: ('$. =. 1 + y. > 0';'0';'leakdef y. - 1') : ''",
        "leakdef 20",
        "leakdef 600",
        "$: 3",
        "leakbox =: 1 2;'abc'",
        "(leakbox =: 0) , leakbox",
        "4!:55 ;: 'leakdef leakbox'",
        "",
    };
    for (const char* line : lines) {
        (void)executeLine(line);
        EXPECT_EQ(session.recursionDepth, 0) << line;
    }
    EXPECT_EQ(counters.bytesInUse, baseline);
    EXPECT_EQ(liveBlockCount(), blocks);
    clearError();
}
