// A function applied through its name survives the name being erased or reassigned while it runs,
// and is freed once, afterwards; a name's remembered slot is checked on every use, so lookups stay
// right however the table changes.
#include <gtest/gtest.h>
#include "arrays/constructors.h"
#include "arrays/workspace.h"
#include "core/errors.h"
#include "session/session.h"
#include "core/state.h"
#include "words/symbols.h"

namespace {

struct Workspace {
    int64_t bytes;
    int64_t blocks;
};

Workspace workspaceNow() {
    (void)executeLine("");
    return {counters.bytesInUse, liveBlockCount()};
}

// After the sentences: the same bytes in use and the same live blocks as before them.
void expectWorkspaceAsBefore(const Workspace& before) {
    Workspace after = workspaceNow();
    EXPECT_EQ(after.bytes, before.bytes);
    EXPECT_EQ(after.blocks, before.blocks);
    clearError();
}

int32_t intResult(const char* sentence) {
    Value z = executeLine(sentence);
    EXPECT_NE(z, nullptr) << sentence;
    if (!z || z->type != T_INT || z->count != 1) return INT32_MIN;
    return intsOf(z)[0];
}

}  // namespace

// Each definition ends its own name's binding while it runs: by erasure, by reassignment, at the
// deepest level of a recursion, bound to two names that are both erased, and reassigned to itself.
TEST(NamedApplication, OutlivesItsNameAndIsFreedOnce) {
    Workspace before = workspaceNow();
    struct Case {
        const char* define;
        const char* apply;
        int32_t result;
    };
    const Case cases[] = {
        {"selferase =: ('e =. 4!:55 <''selferase''' ; 'y. + 1') : ''", "selferase 1", 2},
        {"selfswap =: ('selfswap =: 0' ; 'y. * 2') : ''", "selfswap 5", 10},
        // Levels 4 to 1 add y. to the level below; level 0 erases the name and yields the 1 of 4!:55.
        {"deeperase =: ('$. =. 1 + 2 * y. > 0' ; 'e =. 4!:55 <''deeperase''' ; 'unused' ; 'y. + deeperase y. - 1') : ''",
         "deeperase 4", 11},
        {"both1 =: both2 =: ('e =. 4!:55 ;: ''both1 both2''' ; 'y. - 1') : ''", "both1 7", 6},
        {"again =: ('again =: again' ; 'y. + 3') : ''", "again 1", 4},
    };
    for (const Case& c : cases) {
        ASSERT_NE(executeLine(c.define), nullptr) << c.define;
        EXPECT_EQ(intResult(c.apply), c.result) << c.apply;
        EXPECT_EQ(session.recursionDepth, 0) << c.apply;
    }
    (void)executeLine("4!:55 ;: 'selfswap again'");
    expectWorkspaceAsBefore(before);
}

// A verb that returns a function it held only through its erased name still gives a working result.
TEST(NamedApplication, ErasedAdverbStillGivesItsDerivedVerb) {
    Workspace before = workspaceNow();
    ASSERT_NE(executeLine("selfadv =: ('e =. 4!:55 <''selfadv''' ; 'x. /') : 1"), nullptr);
    EXPECT_EQ(intResult("+ selfadv 1 2 3"), 6);
    expectWorkspaceAsBefore(before);
}

// The remembered slot of a name block is only a first guess: erasing the binding, rebinding the
// name elsewhere on its path and moving to another table all give the current binding.
TEST(RememberedSlot, FollowsTheBindingWhenTheTableChanges) {
    int32_t mark = tempMark();
    Value table = newSymbolTable(LOCAL_TABLE_SIZE);
    Value abc = charListFromC("abc");
    // "abc" and "acc" share the first and last characters, so they share a probe path.
    Value acc = charListFromC("acc");
    ASSERT_NE(assignName(abc, scalarInt(1), table), nullptr);
    ASSERT_NE(assignName(acc, scalarInt(2), table), nullptr);
    EXPECT_EQ(intsOf(lookupIn(acc, table))[0], 2);
    int32_t first = bindingSlot(acc, table);
    ASSERT_GE(first, 0);
    // Erasing both leaves tombstones; acc then bound again lands in abc's old slot.
    (void)eraseName(abc, table, false);
    (void)eraseName(acc, table, false);
    EXPECT_EQ(lookupIn(acc, table), nullptr);
    ASSERT_NE(assignName(acc, scalarInt(3), table), nullptr);
    EXPECT_NE(bindingSlot(acc, table), first);
    EXPECT_EQ(intsOf(lookupIn(acc, table))[0], 3);
    EXPECT_EQ(lookupIn(abc, table), nullptr);
    // Another table: the remembered slot belongs to the first one.
    Value other = newSymbolTable(LOCAL_TABLE_SIZE);
    EXPECT_EQ(lookupIn(acc, other), nullptr);
    ASSERT_NE(assignName(charListFromC("acc"), scalarInt(4), other), nullptr);
    EXPECT_EQ(intsOf(lookupIn(acc, other))[0], 4);
    EXPECT_EQ(intsOf(lookupIn(acc, table))[0], 3);
    // A slot remembered in a larger table lies beyond the end of a local one.
    Value large = newSymbolTable(GLOBAL_TABLE_SIZE);
    Value far = nullptr;
    for (const char* text : {"zz", "zy", "yz", "qz", "zq", "wide"}) {
        Value name = charListFromC(text);
        ASSERT_NE(assignName(name, scalarInt(5), large), nullptr);
        if (bindingSlot(name, large) >= LOCAL_TABLE_SIZE) {
            far = name;
            break;
        }
    }
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(lookupIn(far, other), nullptr);
    ASSERT_NE(assignName(far, scalarInt(6), other), nullptr);
    EXPECT_EQ(intsOf(lookupIn(far, other))[0], 6);
    EXPECT_EQ(intsOf(lookupIn(far, large))[0], 5);
    releaseBindings(table);
    releaseBindings(other);
    releaseBindings(large);
    EXPECT_EQ(lookupIn(acc, table), nullptr);
    releaseTo(mark);
}
