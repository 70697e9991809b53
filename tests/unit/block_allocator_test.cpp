// The block allocator gives the host back the memory of a peak of large blocks at once and of
// small blocks at the next trim, yet a loop that frees and allocates large blocks reuses what it
// holds.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "arrays/block_allocator.h"
#include "arrays/constructors.h"
#include "arrays/workspace.h"
#include "core/state.h"

TEST(BlockAllocator, GivesBackAPeakOfLargeBlocks) {
    constexpr int kValues = 4000, kChars = 7000;  // about 28 MB, in 7 KiB blocks
    int32_t mark = tempMark();
    size_t before = blockHostBytes();
    std::vector<Value> values;
    for (int i = 0; i < kValues; ++i) {
        Value v = allocList(T_CHAR, kChars);
        ASSERT_NE(v, nullptr);
        std::memset(charsOf(v), 'a' + i % 26, kChars);
        values.push_back(v);
    }
    EXPECT_GE(blockHostBytes(), before + size_t(kValues) * kChars);
    // Every block kept its own bytes while the others were written.
    for (int i = 0; i < kValues; i += 97) EXPECT_EQ(charsOf(values[i])[kChars - 1], 'a' + i % 26);
    releaseTo(mark);
    // What stays is at most the idle chunks kept for reuse, and one chunk carved in part.
    EXPECT_LE(blockHostBytes(), before + block_lists::kIdleChunkBytes + block_lists::kLargeChunkBytes);
}

TEST(BlockAllocator, ATrimGivesBackAPeakOfSmallBlocks) {
    constexpr int kValues = 300000;  // about 10 MB, in 32-byte blocks
    int32_t mark = tempMark();
    size_t before = blockHostBytes();
    for (int i = 0; i < kValues; ++i) ASSERT_NE(allocList(T_INT, 2), nullptr);
    EXPECT_GE(blockHostBytes(), before + size_t(kValues) * 16);
    releaseTo(mark);
    trimFreeBlocks();
    // What stays is the small chunk being carved, and the idle chunks of the temporaries stack.
    EXPECT_LE(blockHostBytes(), before + block_lists::kSmallChunkBytes + block_lists::kIdleChunkBytes + block_lists::kLargeChunkBytes);
    // The blocks that remain on the free lists still serve.
    int64_t live = liveBlockCount();
    Value v = allocList(T_INT, 2);
    ASSERT_NE(v, nullptr);
    intsOf(v)[1] = 5;
    EXPECT_EQ(liveBlockCount(), live + 1);
    releaseTo(mark);
}

TEST(BlockAllocator, ALoopOfLargeBlocksMapsNothing) {
    if (block_lists::kHostBlocks) GTEST_SKIP() << "every block comes from the host in this build";
    auto oneRound = [] {
        int32_t mark = tempMark();
        for (int k = 0; k < 3; ++k) ASSERT_NE(allocList(T_FLOAT, 8000), nullptr);  // 64 KB each
        ASSERT_NE(allocList(T_INT, 3000), nullptr);
        releaseTo(mark);
    };
    oneRound();
    int64_t mapped = largeChunksMapped();
    size_t held = blockHostBytes();
    for (int i = 0; i < 1000; ++i) oneRound();
    EXPECT_EQ(largeChunksMapped(), mapped);
    EXPECT_EQ(blockHostBytes(), held);
}
