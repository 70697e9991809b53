// Block sizes, the temporaries stack and reference counting through containers.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include "arrays/block_allocator.h"
#include "arrays/constructors.h"
#include "arrays/workspace.h"
#include "core/errors.h"
#include "core/state.h"
#include "host/foreign_services.h"
#include "words/symbols.h"

TEST(ArrayBytes, FollowsTheLogicalLayout) {
    EXPECT_EQ(arrayBytes(T_CHAR, 1, 0), 20);
    EXPECT_EQ(arrayBytes(T_INT, 3, 1), 32);
    EXPECT_EQ(arrayBytes(T_BOOL, 0, 1), 24);
    EXPECT_EQ(arrayBytes(T_VERB, 1, 0), 52);
    EXPECT_EQ(arrayBytes(T_BOX, 2000, 1), 8020);
}

// The shortcuts used to account for temporaries agree with arrayBytes.
TEST(ArrayBytes, ShortcutsAgree) {
    for (int32_t n : {0, 1, 2, 3, 4, 5, 7, 8, 61, 1000}) {
        EXPECT_EQ(charArrayBytes(n, 1), arrayBytes(T_CHAR, n, 1)) << n;
        EXPECT_EQ(boxListBytes(n), arrayBytes(T_BOX, n, 1)) << n;
        EXPECT_EQ(charArrayBytes(n, 1), arrayBytes(T_NAME, n, 1)) << n;
    }
    EXPECT_EQ(charArrayBytes(1, 0), arrayBytes(T_CHAR, 1, 0));
    for (int32_t rank : {0, 1, 2, 7, MAX_RANK}) EXPECT_EQ(intAtomArrayBytes(rank), arrayBytes(T_INT, 1, rank)) << rank;
}

TEST(Allocation, RefusesOversizedBlocksAndHighRanks) {
    int32_t mark = tempMark();
    std::vector<int32_t> shape(128, 1);
    EXPECT_NE(allocArray(T_INT, 1, 127, shape.data()), nullptr);
    EXPECT_EQ(allocArray(T_INT, 1, 128, shape.data()), nullptr);
    EXPECT_EQ(session.errorCode, E_LIMIT);
    clearError();
    EXPECT_NE(allocList(T_INT, 16375), nullptr);  // 4 × (4 + 1 + 16375) = 65520
    EXPECT_EQ(allocList(T_INT, 16376), nullptr);
    EXPECT_EQ(session.errorCode, E_LIMIT);
    clearError();
    // A count whose byte size does not fit in 32 bits is refused, never wrapped.
    EXPECT_EQ(allocList(T_FLOAT, 1 << 29), nullptr);
    EXPECT_EQ(session.errorCode, E_LIMIT);
    clearError();
    releaseTo(mark);
}

TEST(Allocation, RefusesEverythingWhileAnErrorIsPending) {
    int32_t before = counters.bytesInUse;
    signalError(E_DOMAIN);
    EXPECT_EQ(allocList(T_BOOL, 1), nullptr);
    EXPECT_EQ(counters.bytesInUse, before);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
    clearError();
}

// allocSingle and the short path of allocArray make the blocks the general path makes: same
// figures, same header, shape and NUL, one registration each, all given back on release.
template <uint32_t Type, int32_t Rank>
void expectSingleAsGeneral() {
    int32_t mark = tempMark();
    int64_t inUse = counters.bytesInUse, total = counters.bytesAllocatedTotal;
    Value z = allocSingle<Type, Rank>();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(tempMark(), mark + 1);
    EXPECT_EQ(counters.bytesInUse - inUse, arrayBytes(Type, 1, Rank));
    EXPECT_EQ(counters.bytesAllocatedTotal - total, arrayBytes(Type, 1, Rank));
    EXPECT_EQ(z->type, Type);
    EXPECT_EQ(z->refCount, 1);
    EXPECT_EQ(z->count, 1);
    EXPECT_EQ(z->rank, Rank);
    if (Rank == 1) {
        EXPECT_EQ(shapeData(z)[0], 1);
    }
    if (Type & NUL_TERMINATED_MASK) {
        EXPECT_EQ(charsOf(z)[1], 0);
    }
    releaseTo(mark);
    EXPECT_EQ(counters.bytesInUse, inUse);
}

TEST(Allocation, SingleAtomsCountAsTheGeneralPathDoes) {
    expectSingleAsGeneral<T_BOOL, 0>();
    expectSingleAsGeneral<T_BOOL, 1>();
    expectSingleAsGeneral<T_CHAR, 0>();
    expectSingleAsGeneral<T_CHAR, 1>();
    expectSingleAsGeneral<T_INT, 0>();
    expectSingleAsGeneral<T_INT, 1>();
    expectSingleAsGeneral<T_FLOAT, 0>();
    expectSingleAsGeneral<T_FLOAT, 1>();
    expectSingleAsGeneral<T_COMPLEX, 0>();
    expectSingleAsGeneral<T_COMPLEX, 1>();
    signalError(E_DOMAIN);
    int64_t inUse = counters.bytesInUse;
    EXPECT_EQ((allocSingle<T_INT, 0>()), nullptr);
    EXPECT_EQ(counters.bytesInUse, inUse);
    clearError();
}

// allocShortList makes the list allocList makes, in line or not: the same figures, header, shape
// and NUL, and one registration, for every leaf type, for lengths on both sides of the small
// classes' limit, and for a type with references; nothing while an error is pending.
TEST(Allocation, ShortListsCountAsTheGeneralPathDoes) {
    struct Made {
        int64_t inUse, total;
        int32_t registrations;
        Value z;
    };
    auto make = [](auto alloc) {
        int32_t mark = tempMark();
        int64_t inUse = counters.bytesInUse, total = counters.bytesAllocatedTotal;
        Value z = alloc();
        return Made{counters.bytesInUse - inUse, counters.bytesAllocatedTotal - total, tempMark() - mark, z};
    };
    for (uint32_t type : {T_BOOL, T_CHAR, T_INT, T_FLOAT, T_COMPLEX, T_BOX}) {
        for (int32_t count : {0, 1, 2, 7, 61, 62, 63, 120, 1000, 1100}) {
            int32_t mark = tempMark();
            Made general = make([&] { return allocList(type, count); });
            Made inLine = make([&] { return allocShortList(type, count); });
            ASSERT_NE(inLine.z, nullptr);
            EXPECT_EQ(inLine.inUse, general.inUse) << type << " " << count;
            EXPECT_EQ(inLine.total, general.total) << type << " " << count;
            EXPECT_EQ(inLine.registrations, 1);
            EXPECT_EQ(inLine.z->type, type);
            EXPECT_EQ(inLine.z->refCount, 1);
            EXPECT_EQ(inLine.z->count, count);
            EXPECT_EQ(inLine.z->rank, 1);
            EXPECT_EQ(shapeData(inLine.z)[0], count);
            if (type & NUL_TERMINATED_MASK) {
                EXPECT_EQ(charsOf(inLine.z)[count], 0);
            }
            int64_t inUse = counters.bytesInUse;
            releaseTo(mark);
            EXPECT_EQ(inUse - counters.bytesInUse, 2 * general.inUse);
        }
    }
    signalError(E_DOMAIN);
    int64_t inUse = counters.bytesInUse;
    EXPECT_EQ(allocShortList(T_INT, 3), nullptr);
    EXPECT_EQ(counters.bytesInUse, inUse);
    clearError();
}

// allocSmallContainer makes the container the general path makes: same figures, zeroed
// references, ownership only for a symbol table, one registration, all given back on release;
// the second round of each takes the block the first round gave back, through the short path.
TEST(Allocation, SmallContainersCountAsTheGeneralPathDoes) {
    struct Case {
        uint32_t type;
        int32_t count, rank;
    };
    for (Case c : {Case{T_VERB, 1, 0}, Case{T_CONJ, 1, 0}, Case{T_SYMTAB, LOCAL_TABLE_SIZE, 1}, Case{T_BOX, 3, 1},
                   Case{T_BOX, 0, 1}})
        for (int round = 0; round < 2; ++round) {
            int32_t mark = tempMark();
            int64_t inUse = counters.bytesInUse, total = counters.bytesAllocatedTotal;
            Value z = allocSmallContainer(c.type, c.count, c.rank);
            ASSERT_NE(z, nullptr);
            EXPECT_EQ(tempMark(), mark + 1);
            EXPECT_EQ(counters.bytesInUse - inUse, arrayBytes(c.type, c.count, c.rank)) << c.type;
            EXPECT_EQ(counters.bytesAllocatedTotal - total, arrayBytes(c.type, c.count, c.rank)) << c.type;
            EXPECT_EQ(z->type, c.type);
            EXPECT_EQ(z->refCount, 1);
            EXPECT_EQ(z->count, c.count);
            EXPECT_EQ(z->rank, c.rank);
            if (c.rank == 1) {
                EXPECT_EQ(shapeData(z)[0], c.count);
            }
            EXPECT_EQ(ownsContents(z), c.type == T_SYMTAB) << c.type;
            int64_t bytes = int64_t(c.count) * storedElementSize(c.type);
            const unsigned char* data = reinterpret_cast<const unsigned char*>(dataOf(z));
            for (int64_t i = 0; i < bytes; ++i) ASSERT_EQ(data[i], 0) << c.type << " " << i;
            releaseTo(mark);
            EXPECT_EQ(counters.bytesInUse, inUse);
        }
    signalError(E_DOMAIN);
    int64_t inUse = counters.bytesInUse;
    EXPECT_EQ(allocSmallContainer(T_VERB, 1, 0), nullptr);
    EXPECT_EQ(counters.bytesInUse, inUse);
    clearError();
}

// allocFunctionBlock makes the function block allocSmallContainer makes, even from a block that
// was written all over before it was freed: same figures, one registration, no ownership, a
// cleared body.
TEST(Allocation, FunctionBlocksCountAsSmallContainersDo) {
    for (uint32_t type : {T_VERB, T_ADVERB, T_CONJ})
        for (int round = 0; round < 2; ++round) {
            int32_t mark = tempMark();
            int64_t inUse = counters.bytesInUse, total = counters.bytesAllocatedTotal;
            Value z = allocFunctionBlock(type);
            ASSERT_NE(z, nullptr);
            EXPECT_EQ(tempMark(), mark + 1);
            EXPECT_EQ(counters.bytesInUse - inUse, arrayBytes(type, 1, 0));
            EXPECT_EQ(counters.bytesAllocatedTotal - total, arrayBytes(type, 1, 0));
            EXPECT_EQ(z->type, type);
            EXPECT_EQ(z->refCount, 1);
            EXPECT_EQ(z->count, 1);
            EXPECT_EQ(z->rank, 0);
            EXPECT_FALSE(ownsContents(z));
            EXPECT_EQ(pathWeightWord(z), 0u);
            unsigned char* data = reinterpret_cast<unsigned char*>(dataOf(z));
            for (int32_t i = 0; i < storedElementSize(type); ++i) ASSERT_EQ(data[i], 0) << type << " " << i;
            // Dirtied, so that the next round's block (this one, from its free list) must be cleared.
            std::memset(data, 0xa5, size_t(storedElementSize(type)));
            pathWeightWord(z) = 7;
            releaseTo(mark);
            EXPECT_EQ(counters.bytesInUse, inUse);
        }
    signalError(E_DOMAIN);
    int64_t inUse = counters.bytesInUse;
    EXPECT_EQ(allocFunctionBlock(T_VERB), nullptr);
    EXPECT_EQ(counters.bytesInUse, inUse);
    clearError();
}

// A local table emptied by releaseBindings and freed is taken again by the next one with the
// figures, registration, ownership and empty slots of a fresh table; one that still owns bindings
// is freed with them as before.
TEST(Allocation, AnEmptiedLocalTableIsTakenAgainAsAFreshOne) {
    int32_t mark = tempMark();
    int64_t inUse = counters.bytesInUse;
    Value first = newSymbolTable(LOCAL_TABLE_SIZE);
    ASSERT_NE(first, nullptr);
    Value kept = charListFromC("kept");
    ASSERT_NE(assignName(charListFromC("abc"), kept, first), nullptr);
    ASSERT_NE(assignName(charListFromC("xyz"), scalarInt(7), first), nullptr);
    releaseBindings(first);
    EXPECT_EQ(kept->refCount, 1);
    releaseTo(mark);
    EXPECT_EQ(counters.bytesInUse, inUse);
    for (int round = 0; round < 2; ++round) {
        int64_t total = counters.bytesAllocatedTotal;
        int64_t high = counters.sentenceHighWater;
        counters.sentenceHighWater = counters.bytesInUse;
        Value table = newSymbolTable(LOCAL_TABLE_SIZE);
        ASSERT_NE(table, nullptr);
        if (!block_lists::kHostBlocks && round == 0) {
            EXPECT_EQ(table, first);
        }
        int32_t bytes = arrayBytes(T_SYMTAB, LOCAL_TABLE_SIZE, 1);
        EXPECT_EQ(tempMark(), mark + 1);
        EXPECT_EQ(counters.bytesInUse - inUse, bytes);
        EXPECT_EQ(counters.bytesAllocatedTotal - total, bytes);
        EXPECT_EQ(counters.sentenceHighWater, inUse + bytes);
        counters.sentenceHighWater = std::max(high, counters.sentenceHighWater);
        EXPECT_EQ(table->type, T_SYMTAB);
        EXPECT_EQ(table->refCount, 1);
        EXPECT_EQ(table->count, LOCAL_TABLE_SIZE);
        EXPECT_EQ(shapeData(table)[0], LOCAL_TABLE_SIZE);
        EXPECT_TRUE(ownsContents(table));
        for (int32_t i = 0; i < table->count; ++i) {
            ASSERT_EQ(entriesOf(table)[i].name, nullptr) << i;
            ASSERT_EQ(entriesOf(table)[i].value, nullptr) << i;
        }
        // The second round frees a table that still owns a binding, which is released with it.
        if (round == 1) {
            Value held = retain(charListFromC("held"));
            ASSERT_NE(assignName(charListFromC("abc"), held, table), nullptr);
            releaseTo(mark);
            EXPECT_EQ(held->refCount, 1);
            release(held);
        } else {
            releaseBindings(table);
            releaseTo(mark);
        }
        EXPECT_EQ(counters.bytesInUse, inUse);
    }
}

TEST(Allocation, SmallBlocksOfEveryRankCountTheirLogicalSize) {
    int32_t mark = tempMark();
    const int32_t shape[3] = {2, 3, 5};
    for (uint32_t type : {T_BOOL, T_CHAR, T_INT, T_FLOAT, T_COMPLEX})
        for (int32_t rank = 0; rank <= 3; ++rank) {
            int32_t count = 1;
            for (int32_t i = 0; i < rank; ++i) count *= shape[i];
            int64_t inUse = counters.bytesInUse;
            Value z = allocArray(type, count, rank, shape);
            ASSERT_NE(z, nullptr);
            EXPECT_EQ(counters.bytesInUse - inUse, arrayBytes(type, count, rank)) << type << " " << rank;
            EXPECT_EQ(z->count, count);
            for (int32_t i = 0; i < rank; ++i) EXPECT_EQ(shapeData(z)[i], shape[i]);
            if (type & NUL_TERMINATED_MASK) {
                EXPECT_EQ(charsOf(z)[count], 0);
            }
        }
    releaseTo(mark);
}

TEST(TemporariesStack, GrowsPastABlockAndShrinksBack) {
    int32_t mark = tempMark();
    int32_t before = counters.bytesInUse;
    int64_t blocksBefore = liveBlockCount();
    for (int i = 0; i < 4500; ++i) ASSERT_NE(scalarInt(i), nullptr);
    // Depth counts the link slot of every stack block as well as the registrations.
    EXPECT_GE(tempMark(), mark + 4500);
    EXPECT_GE(counters.bytesInUse, before + 4500 * 20 + 2 * 8020);
    releaseTo(mark);
    EXPECT_EQ(counters.bytesInUse, before);
    EXPECT_EQ(liveBlockCount(), blocksBefore);
}

TEST(KeepResult, KeepsAValueMadeBeforeTheMark) {
    Value x = scalarInt(7);
    int32_t mark = tempMark();
    Value kept = keepResult(x, mark);
    EXPECT_EQ(kept, x);
    EXPECT_EQ(x->refCount, 2);
    EXPECT_EQ(tempMark(), mark + 1);
}

// The bytes counted for temporaries that are no longer made are given back when a result above
// them is kept, and the result takes their place; a real value among them is released.
TEST(KeepResult, GivesBackCountedBytesBelowTheResult) {
    int32_t mark = tempMark();
    int64_t before = counters.bytesInUse;
    countTemporary(20);
    countTemporary(24);
    Value z = allocList(T_INT, 3);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(keepResult(z, mark), z);
    EXPECT_EQ(tempMark(), mark + 1);
    EXPECT_EQ(z->refCount, 1);
    EXPECT_EQ(counters.bytesInUse - before, arrayBytes(T_INT, 3, 1));
    countTemporary(20);
    Value other = scalarInt(5);
    Value y = allocList(T_CHAR, 2);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(keepResult(y, mark + 1), y);
    EXPECT_EQ(tempMark(), mark + 2);
    EXPECT_EQ(counters.bytesInUse - before, arrayBytes(T_INT, 3, 1) + arrayBytes(T_CHAR, 2, 1));
    releaseTo(mark);
    EXPECT_EQ(counters.bytesInUse, before);
}

namespace {

// Makes values with make(i) until one opens a new block of the temporaries stack: the mark then
// grows by more than the value's own registrations, as the new block's link slot comes in between.
// Gives that value (null if none did, or one was refused) and sets full to the mark before it.
template <class Make>
Value firstValueOpeningAStackBlock(Make make, int32_t registrations, int32_t& full) {
    for (int i = 0; i < 4500; ++i) {
        int32_t mark = tempMark();
        Value v = make(i);
        if (!v) return nullptr;
        if (tempMark() > mark + registrations) {
            full = mark;
            return v;
        }
    }
    return nullptr;
}

}  // namespace

// A result without references that opens a stack block is kept in a block of its own again.
TEST(KeepResult, KeepsALeafThatOpensAStackBlock) {
    int32_t start = tempMark();
    int64_t before = counters.bytesInUse;
    int64_t blocksBefore = liveBlockCount();
    int32_t full = 0;
    Value x = firstValueOpeningAStackBlock([](int i) { return scalarInt(i); }, 1, full);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(keepResult(x, full), x);
    EXPECT_EQ(x->refCount, 1);
    EXPECT_EQ(tempMark(), full + 2);  // the new block's link slot, then x
    releaseTo(start);
    EXPECT_EQ(counters.bytesInUse, before);
    EXPECT_EQ(liveBlockCount(), blocksBefore);
}

// A mark taken when a stack block is full lies where the next block begins: releasing to it gives
// that block back, and registering the result again needs a new one, even with an error pending
// (an interrupt, say) and even for a box whose contents are registered with it.
TEST(KeepResult, KeepsTheResultAtABlockBoundaryWhileAnErrorIsPending) {
    int32_t start = tempMark();
    int32_t before = counters.bytesInUse;
    int64_t blocksBefore = liveBlockCount();
    int32_t full = 0;
    Value x = firstValueOpeningAStackBlock([](int i) { return scalarBox(scalarInt(i)); }, 2, full);
    ASSERT_NE(x, nullptr);
    signalError(E_BREAK);
    EXPECT_EQ(keepResult(x, full), x);
    EXPECT_EQ(x->refCount, 1);
    clearError();
    releaseTo(start);
    EXPECT_EQ(counters.bytesInUse, before);
    EXPECT_EQ(liveBlockCount(), blocksBefore);
}

TEST(ReferenceCounts, BoxesFreeEachContentExactlyOnce) {
    int32_t mark = tempMark();
    int32_t before = counters.bytesInUse;
    Value a = scalarInt(1), b = charListFromC("ab");
    Value box = allocList(T_BOX, 2);
    boxesOf(box)[0] = a;
    boxesOf(box)[1] = b;
    releaseTo(mark);
    EXPECT_EQ(counters.bytesInUse, before);
}

TEST(ReferenceCounts, NamedBoxSurvivesItsSentenceUntilErased) {
    int32_t mark = tempMark();
    int32_t before = counters.bytesInUse;
    Value a = scalarInt(1);
    Value box = allocList(T_BOX, 1);
    boxesOf(box)[0] = a;
    Value name = charListFromC("boxname");
    ASSERT_NE(assignName(name, box, session.globalTable), nullptr);
    releaseTo(mark);
    EXPECT_EQ(box->refCount, 1);
    EXPECT_EQ(a->refCount, 1);
    EXPECT_GT(counters.bytesInUse, before);
    Value probe = charListFromC("boxname");
    EXPECT_FALSE(eraseName(probe, session.globalTable, false));
    releaseTo(mark);
    EXPECT_EQ(counters.bytesInUse, before);
}

TEST(ReferenceCounts, PermanentConstantsAreNeverFreed) {
    int32_t count = constants.one->refCount;
    EXPECT_FALSE(release(constants.one));
    EXPECT_EQ(constants.one->refCount, count - 1);
    retain(constants.one);
}

// Restores the session's largest-value setting when a test that raised it ends.
class RaisedValueLimit {
public:
    explicit RaisedValueLimit(int32_t bytes) : saved_(session.maxValueBytes) { session.maxValueBytes = bytes; }
    ~RaisedValueLimit() { session.maxValueBytes = saved_; }
private:
    int32_t saved_;
};

TEST(Allocation, TheLargestValueSettingMovesTheLimit) {
    int32_t mark = tempMark();
    RaisedValueLimit raised(65524);
    EXPECT_NE(allocList(T_INT, 16376), nullptr);  // 65524 bytes
    EXPECT_EQ(allocList(T_INT, 16377), nullptr);
    EXPECT_EQ(session.errorCode, E_LIMIT);
    clearError();
    session.maxValueBytes = MAX_VALUE_BYTES_CEILING;
    EXPECT_NE(allocList(T_CHAR, 100000), nullptr);
    // At the ceiling a size beyond 32 bits is still refused, never wrapped.
    EXPECT_EQ(allocList(T_FLOAT, 1 << 28), nullptr);
    EXPECT_EQ(session.errorCode, E_LIMIT);
    clearError();
    releaseTo(mark);
}

// Three values of about a gigabyte each: the sums of their sizes pass 2^31, and the statistics
// services answer them exactly (as floating numbers, being beyond 32 bits). The character lists
// are never written beyond their last byte, so the host maps little of them.
TEST(Counters, SumsOfBlockSizesPassTwoToThe31) {
    RaisedValueLimit raised(MAX_VALUE_BYTES_CEILING);
    int32_t mark = tempMark();
    int64_t inUse = counters.bytesInUse, total = counters.bytesAllocatedTotal;
    constexpr int32_t kCount = 1000000000;
    int64_t stackBlocks = 0;
    for (int i = 0; i < 3; ++i) {
        int64_t before = counters.bytesInUse;
        ASSERT_NE(allocList(T_CHAR, kCount), nullptr);
        stackBlocks += counters.bytesInUse - before - arrayBytes(T_CHAR, kCount, 1);
    }
    int64_t expected = inUse + stackBlocks + 3 * int64_t(arrayBytes(T_CHAR, kCount, 1));
    EXPECT_EQ(counters.bytesInUse, expected);
    EXPECT_EQ(counters.bytesAllocatedTotal, total + (expected - inUse));
    Value reported = workspaceInUse(constants.emptyList, nullptr);
    ASSERT_NE(reported, nullptr);
    ASSERT_EQ(reported->type, T_FLOAT);
    EXPECT_EQ(floatsOf(reported)[0], double(expected));
    releaseTo(mark);
    EXPECT_EQ(counters.bytesInUse, inUse);
    Value small = workspaceInUse(constants.emptyList, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->type, T_INT);
    releaseTo(mark);
}

namespace {

// What one registration step did, relative to the state before it, and what is left once the
// temporaries from before the padding are released.
struct StepFigures {
    int64_t inUse, total, highWater;
    int32_t registrations, refCount;
    int64_t inUseAfterRelease, blocksAfterRelease;
};

bool operator==(const StepFigures& a, const StepFigures& b) {
    return a.inUse == b.inUse && a.total == b.total && a.highWater == b.highWater &&
           a.registrations == b.registrations && a.refCount == b.refCount &&
           a.inUseAfterRelease == b.inUseAfterRelease && a.blocksAfterRelease == b.blocksAfterRelease;
}

// Registers `pads` counted temporaries (after a box of ten atoms when `heavy`, so that the counted
// stack runs ahead of the real one), then applies push to x.
template <class Push>
StepFigures stepFigures(int32_t pads, bool heavy, Value x, Push push) {
    int32_t start = tempMark();
    if (heavy) {
        Value items = allocList(T_BOX, 10);
        for (int32_t i = 0; i < 10; ++i) boxesOf(items)[i] = scalarInt(i);
        // Registered again with a count of its own, which adopts the atoms: eleven registrations.
        EXPECT_NE(pushTemporary(retain(items)), nullptr);
    }
    for (int32_t i = 0; i < pads; ++i) countTemporary(20);
    int64_t inUse = counters.bytesInUse, total = counters.bytesAllocatedTotal;
    counters.sentenceHighWater = inUse;
    int32_t mark = tempMark();
    EXPECT_EQ(push(x), x);
    StepFigures f{counters.bytesInUse - inUse, counters.bytesAllocatedTotal - total, counters.sentenceHighWater - inUse,
                  tempMark() - mark, x->refCount, 0, 0};
    releaseTo(start);
    f.inUseAfterRelease = counters.bytesInUse;
    f.blocksAfterRelease = liveBlockCount();
    return f;
}

}  // namespace

// A noun found by a formed name is retained and registered after its name's vanished text exactly
// as the general steps do it, wherever the two stacks stand: in their current blocks, on the last
// slots of a block of either, or past them; for a leaf and for a box.
TEST(NamedNoun, RegistersAsRetainAndTheGeneralStepsDo) {
    for (int32_t length : {1, 2, 3, 8}) {
        VanishedNameText text = vanishedNameText(length);
        EXPECT_EQ(text.keptBytes, length == 1 ? arrayBytes(T_CHAR, 1, 0) : arrayBytes(T_CHAR, length, 1));
        EXPECT_EQ(text.bytes, arrayBytes(T_CHAR, length, 1) + (length == 1 ? arrayBytes(T_CHAR, 1, 0) : 0));
    }
    int32_t mark = tempMark();
    Value leaf = retain(scalarInt(5));
    Value box = retain(scalarBox(scalarInt(6)));
    releaseTo(mark);
    for (Value x : {leaf, box})
        for (bool heavy : {false, true})
            for (int32_t length : {1, 3})
                for (int32_t pads = 0; pads <= 2010; ++pads) {
                    StepFigures lean = stepFigures(pads, heavy, x, [&](Value v) { return pushNamedNoun(v, length); });
                    StepFigures general = stepFigures(pads, heavy, x, [&](Value v) {
                        VanishedNameText text = vanishedNameText(length);
                        return pushTemporaryAfterVanished(retain(v), text.bytes, text.registrations, text.keptBytes);
                    });
                    ASSERT_TRUE(lean == general) << "type " << x->type << " heavy " << heavy << " length " << length
                                                 << " pads " << pads;
                }
    EXPECT_EQ(leaf->refCount, 1);
    EXPECT_EQ(box->refCount, 1);
    release(leaf);
    release(box);
}

// allocList makes the list allocArray makes at rank 1, on both sides of the largest small block
// and for types with references, which go to the general path: same figures, header, shape, NUL.
TEST(Allocation, ListsCountAsArraysOfRankOne) {
    for (uint32_t type : {T_BOOL, T_CHAR, T_INT, T_FLOAT, T_COMPLEX, T_BOX})
        for (int32_t count : {0, 1, 3, 62, 63, 64, 1000, 1025}) {
            int32_t mark = tempMark();
            int64_t inUse = counters.bytesInUse, total = counters.bytesAllocatedTotal;
            Value z = allocList(type, count);
            ASSERT_NE(z, nullptr);
            EXPECT_EQ(tempMark(), mark + 1);
            EXPECT_EQ(counters.bytesInUse - inUse, arrayBytes(type, count, 1)) << type << " " << count;
            EXPECT_EQ(counters.bytesAllocatedTotal - total, arrayBytes(type, count, 1)) << type << " " << count;
            EXPECT_EQ(z->type, type);
            EXPECT_EQ(z->refCount, 1);
            EXPECT_EQ(z->count, count);
            EXPECT_EQ(z->rank, 1);
            EXPECT_EQ(shapeData(z)[0], count);
            if (type & NUL_TERMINATED_MASK) {
                EXPECT_EQ(charsOf(z)[count], 0);
            }
            releaseTo(mark);
            EXPECT_EQ(counters.bytesInUse, inUse);
        }
    EXPECT_EQ(allocList(T_INT, -1), nullptr);
    EXPECT_EQ(session.errorCode, E_LIMIT);
    clearError();
    signalError(E_DOMAIN);
    int64_t inUse = counters.bytesInUse;
    EXPECT_EQ(allocList(T_INT, 2), nullptr);
    EXPECT_EQ(counters.bytesInUse, inUse);
    clearError();
}
