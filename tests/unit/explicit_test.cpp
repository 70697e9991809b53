// Explicit definitions: the compiled form held in h, the local table's lifetime on success and
// on failure, and recursion to the 511-level limit (on a thread with a stack as large as the
// console program's, since each level nests the parser and the explicit runner).
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>
#include "arrays/constructors.h"
#include "functions/function.h"
#include "words/symbols.h"
#include "workspace_environment.h"

namespace {

Value run(const char* line) {
    clearError();
    return executeLine(line);
}

int32_t intResult(const char* line) {
    Value z = run(line);
    EXPECT_NE(z, nullptr) << line << ": error " << int(session.errorCode);
    if (!z || z->type != T_INT || z->count != 1) return INT32_MIN;
    return intsOf(z)[0];
}

// Runs f on a thread with a 1 GiB stack and waits for it.
template <typename F>
void onLargeStack(F f) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, size_t(1) << 30);
    pthread_t thread;
    auto body = [](void* p) -> void* {
        (*static_cast<F*>(p))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, body, &f), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

}  // namespace

class ExplicitTest : public WorkspaceTest {};

TEST_F(ExplicitTest, TextCompilesToWordQueuesAndALabelTable) {
    ASSERT_NE(run("lbl =: ('a =. 1' ; 'top) a' ; 'b) c) a') : ''"), nullptr);
    Value fn = lookupName(charListFromC("lbl"));
    ASSERT_NE(fn, nullptr);
    ASSERT_EQ(fn->type, T_VERB);
    FunctionBody* body = bodyOf(fn);
    EXPECT_EQ(body->id, ':');
    EXPECT_EQ(body->f->rank, 2);  // the text, as a table of its lines
    Value* parts = boxesOf(body->h);
    ASSERT_EQ(body->h->count, 4);
    Value queues = parts[0], labels = parts[1];
    ASSERT_EQ(queues->count, 3);
    // The mark, the words without the label, four marks.
    EXPECT_EQ(boxesOf(queues)[0]->count, 3 + 5);
    EXPECT_EQ(boxesOf(queues)[1]->count, 1 + 5);
    EXPECT_EQ(boxesOf(queues)[2]->count, 3 + 5);  // only the first name) is a label
    ASSERT_EQ(labels->rank, 2);
    EXPECT_EQ(shapeData(labels)[0], 2);
    EXPECT_EQ(shapeData(labels)[1], 2);
    EXPECT_EQ(intsOf(boxesOf(labels)[1])[0], 1);
    EXPECT_EQ(intsOf(boxesOf(labels)[3])[0], 2);
    EXPECT_EQ(std::string(charsOf(boxesOf(labels)[2]), 1), "b");
    // The dyadic valence has no text.
    EXPECT_EQ(parts[2]->count, 0);
    EXPECT_EQ(parts[3]->count, 0);
}

TEST_F(ExplicitTest, LocalsGoOnSuccessAndOnFailure) {
    ASSERT_NE(run("ok =: ('a =. y. , y.' ; 'b =. a , a' ; '# b') : ''"), nullptr);
    ASSERT_NE(run("bad =: ('a =. y. , y.' ; 'a + 1 2 3') : ''"), nullptr);
    ASSERT_NE(run("limit =: ('a =. y.' ; 'limit a') : ''"), nullptr);
    (void)run("ok 1 2");
    (void)run("bad 1");
    (void)run("limit 1");
    (void)run("");
    int32_t baseline = counters.bytesInUse;
    int64_t blocks = liveBlockCount();
    onLargeStack([&] {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(intResult("ok 1 2"), 8);
            EXPECT_EQ(run("bad 1"), nullptr);
            EXPECT_EQ(session.errorCode, E_LENGTH);
            EXPECT_EQ(run("limit 1"), nullptr);
            EXPECT_EQ(session.errorCode, E_LIMIT);
            EXPECT_EQ(session.localTable, nullptr);
            EXPECT_EQ(session.recursionDepth, 0);
            (void)run("");
            EXPECT_EQ(counters.bytesInUse, baseline);
            EXPECT_EQ(liveBlockCount(), blocks);
        }
    });
}

TEST_F(ExplicitTest, RecursionReachesTheLimitOfFiveHundredElevenLevels) {
    ASSERT_NE(run("deep =: ('$. =. (y. > 0) { 1 2' ; '0' ; '1 + deep y. - 1') : ''"), nullptr);
    onLargeStack([] {
        EXPECT_EQ(intResult("deep 510"), 510);
        EXPECT_EQ(run("deep 511"), nullptr);
        EXPECT_EQ(session.errorCode, E_LIMIT);
        EXPECT_EQ(session.recursionDepth, 0);
        EXPECT_EQ(session.localTable, nullptr);
        EXPECT_EQ(intResult("deep 20"), 20);
    });
}

TEST_F(ExplicitTest, AResultHeldOnlyByTheLocalsOutlivesThem) {
    // The last line yields a local's value by reference; the result is a copy made before the
    // table is released.
    ASSERT_NE(run("keep =: ('a =. y. , 7' ; 'a') : ''"), nullptr);
    Value z = run("keep 1 2");
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(z->count, 3);
    EXPECT_EQ(intsOf(z)[2], 7);
    EXPECT_EQ(z->refCount, 1);
}
