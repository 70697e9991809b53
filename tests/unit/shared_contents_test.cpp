// A kept container holds one count per direct reference: contents shared by many paths are
// counted once per holder, and freed exactly once, when the last holder goes.
#include <gtest/gtest.h>
#include "arrays/constructors.h"
#include "arrays/workspace.h"
#include "core/errors.h"
#include "core/state.h"
#include "session/session.h"
#include "words/symbols.h"

TEST(SharedContents, AKeptBoxCountsEachDirectReferenceOnce) {
    int32_t mark = tempMark();
    int32_t before = counters.bytesInUse;
    int64_t blocks = liveBlockCount();
    Value a = charListFromC("shared");
    Value pair = allocList(T_BOX, 2);
    ASSERT_NE(pair, nullptr);
    boxesOf(pair)[0] = boxesOf(pair)[1] = a;
    Value outer = allocList(T_BOX, 3);
    ASSERT_NE(outer, nullptr);
    boxesOf(outer)[0] = boxesOf(outer)[1] = boxesOf(outer)[2] = pair;
    // Before it is kept, the box borrows: nothing it holds has been counted for it.
    EXPECT_FALSE(ownsContents(outer));
    EXPECT_EQ(a->refCount, 1);
    Value kept = keepResult(outer, mark);
    ASSERT_EQ(kept, outer);
    EXPECT_TRUE(ownsContents(outer));
    EXPECT_TRUE(ownsContents(pair));
    // One count for each of the three slots of outer, two for the slots of pair; nothing else
    // is registered once the mark is released.
    EXPECT_EQ(tempMark(), mark + 1);
    EXPECT_EQ(outer->refCount, 1);
    EXPECT_EQ(pair->refCount, 3);
    EXPECT_EQ(a->refCount, 2);
    // Retaining and releasing the outer box leaves what it holds as it was.
    retain(outer);
    EXPECT_EQ(pair->refCount, 3);
    EXPECT_FALSE(release(outer));
    releaseTo(mark);
    EXPECT_EQ(counters.bytesInUse, before);
    EXPECT_EQ(liveBlockCount(), blocks);
}

// Twenty levels of boxes whose items are two references to the level below: half a million paths
// through 21 blocks (the list 1 1, nineteen lists of two boxes, the outer box), named twice.
// Erasing both names frees every block once.
TEST(SharedContents, DeeplySharedBoxesAreFreedOnce) {
    (void)executeLine("");
    int32_t before = counters.bytesInUse;
    int64_t blocks = liveBlockCount();
    ASSERT_NE(executeLine("sharedz =: <@(,~) ^: 20 ] 1"), nullptr);
    ASSERT_NE(executeLine("sharedw =: sharedz"), nullptr);
    Value items = executeLine("# > sharedw");
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(intsOf(items)[0], 2);
    (void)executeLine("");
    EXPECT_EQ(liveBlockCount(), blocks + 21 + 2);  // and the two names
    ASSERT_NE(executeLine("4!:55 ;: 'sharedz sharedw'"), nullptr);
    (void)executeLine("");
    EXPECT_EQ(counters.bytesInUse, before);
    EXPECT_EQ(liveBlockCount(), blocks);
    clearError();
}

// A cell array that the verb applied to it keeps is left to its holder; the driver carries on in
// a fresh one, so the kept cell still holds what it held.
TEST(SharedContents, AKeptCellIsNotRefilled) {
    (void)executeLine("");
    int32_t before = counters.bytesInUse;
    ASSERT_NE(executeLine("keepcell =: ('keptcellvalue =: y.' ; 'y.') : ''"), nullptr);
    ASSERT_NE(executeLine("keptcellresult =: keepcell\"0 (<'one'),(<'two')"), nullptr);
    Value kept = executeLine("> keptcellvalue");
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->count, 3);
    EXPECT_EQ(std::string(charsOf(kept), 3), "two");
    ASSERT_NE(executeLine("4!:55 ;: 'keepcell keptcellvalue keptcellresult'"), nullptr);
    (void)executeLine("");
    EXPECT_EQ(counters.bytesInUse, before);
    clearError();
}
