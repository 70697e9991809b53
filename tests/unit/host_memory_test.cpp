// The host-memory budget: scratch space and blocks draw on it, and a request it cannot meet is
// "ws full" with nothing taken, instead of an exception that would end the process.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdint>
#include "arrays/host_memory.h"
#include "arrays/scratch.h"
#include "core/errors.h"
#include "core/state.h"

TEST(HostMemory, ScratchBeyondTheBudgetIsWsFull) {
    size_t taken = hostBytesTaken();
    ScratchArray<double> scratch;
    EXPECT_FALSE(scratch.allocate(hostBudgetBytes() / sizeof(double) + 1));
    EXPECT_EQ(session.errorCode, E_WS_FULL);
    EXPECT_EQ(scratch.data(), nullptr);
    EXPECT_EQ(hostBytesTaken(), taken);
    clearError();
    // A count whose byte size wraps round is refused too, not taken modulo the word size.
    EXPECT_FALSE(scratch.allocate(SIZE_MAX / 4));
    EXPECT_EQ(session.errorCode, E_WS_FULL);
    clearError();
}

TEST(HostMemory, ScratchIsCountedWhileItLives) {
    size_t taken = hostBytesTaken();
    {
        ScratchArray<int32_t> scratch;
        ASSERT_TRUE(scratch.allocate(1000, 7));
        EXPECT_EQ(scratch[999], 7);
        EXPECT_EQ(hostBytesTaken(), taken + 4000);
        ASSERT_TRUE(scratch.allocate(10));  // the first room is given back
        EXPECT_EQ(hostBytesTaken(), taken + 40);
    }
    EXPECT_EQ(hostBytesTaken(), taken);
    EXPECT_EQ(session.errorCode, 0);
}

TEST(HostMemory, TheBudgetIsBelowThePhysicalMemory) {
    EXPECT_GT(hostBudgetBytes(), size_t(0));
    EXPECT_LE(hostBudgetBytes(), size_t(sysconf(_SC_PHYS_PAGES)) * size_t(sysconf(_SC_PAGESIZE)));
}

TEST(HostMemory, MappedChunksAreAlignedAndCounted) {
    constexpr size_t kMiB = size_t(1) << 20;
    size_t taken = hostBytesTaken();
    EXPECT_EQ(hostMapAligned(hostBudgetBytes() - taken + kMiB, kMiB), nullptr);
    EXPECT_EQ(hostBytesTaken(), taken);
    void* chunk = hostMapAligned(2 * kMiB, kMiB);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(chunk) % kMiB, 0u);
    EXPECT_EQ(hostBytesTaken(), taken + 2 * kMiB);
    static_cast<char*>(chunk)[2 * kMiB - 1] = 1;  // the whole run is writable
    hostUnmap(chunk, 2 * kMiB);
    EXPECT_EQ(hostBytesTaken(), taken);
}
