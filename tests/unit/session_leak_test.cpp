// Every sentence that assigns nothing leaves the workspace as it found it, whether it succeeds
// or fails: its temporaries are released when the next line begins.
#include <gtest/gtest.h>
#include "arrays/workspace.h"
#include "session/errors.h"
#include "session/session.h"
#include "session/state.h"

namespace {

const char* const kSentences[] = {
    "1 2 3",          "_1.5 2 3j4",   "'it''s'",       "+/ 1 2 3",      "(+ % #) 1 2 3", "2 * 3 + 4",
    "1 2 + 1 2 3",    "'abc",         "1x",            "abc.",          "=. 3",          "(+",
    "undefined 3",    "$: 3",         "\". '1 + 2'",   "'3' \". 'a b'", ";: 'a =. 1'",   "NB. comment",
    "",               "x.",           "+",             "1 2 3 (4)",     "a. ",           "i. 2 3",
    "1 2 3 { 'abcd'", "< 1 2",        "1;2;'abc'",     "> 1 2;3",       "3 + 'a'",       "%: _4",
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
