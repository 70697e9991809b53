// Blocks up to 512 KiB come from size classes (16-byte steps to 1 KiB, then four steps per
// doubling); each class keeps a free list threaded through its free blocks. Larger requests,
// which the 65520-byte limit never produces for values, go to the host directly.
#include "arrays/block_allocator.h"
#include "arrays/host_memory.h"
#include <cstdlib>
#include <vector>

using namespace block_lists;

namespace {

constexpr size_t kChunkBytes = 1 << 20;
constexpr size_t kLargestClassBytes = 512 * 1024;

// The class sizes, ascending; built at compile time so that finding a class costs no
// initialisation check.
constexpr size_t kClassCount = kSmallClasses + 4 * 9;  // 1 KiB doubles nine times up to 512 KiB

struct ClassSizes {
    size_t bytes[kClassCount];
};

constexpr ClassSizes buildClassSizes() {
    ClassSizes sizes{};
    size_t n = 0;
    for (size_t s = 16; s <= 1024; s += 16) sizes.bytes[n++] = s;
    for (size_t base = 1024; base < kLargestClassBytes; base *= 2)
        for (size_t step = 1; step <= 4; ++step) sizes.bytes[n++] = base + base * step / 4;
    return sizes;
}

constexpr ClassSizes classSizes = buildClassSizes();
static_assert(classSizes.bytes[kClassCount - 1] == kLargestClassBytes, "the last class holds the largest block");

std::vector<char*> chunks;  // kept so that the host sees every chunk as reachable
char* chunkCursor = nullptr;
size_t chunkLeft = 0;

}  // namespace

FreeNode* block_lists::freeLists[kClassCount];
int64_t block_lists::liveBlocks = 0;

namespace {

size_t classIndex(size_t bytes) {
    if (bytes <= kSmallClassLimit) return bytes == 0 ? 0 : (bytes - 1) / kSmallClassStep;
    size_t lo = kSmallClasses, hi = kClassCount - 1;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (classSizes.bytes[mid] >= bytes) hi = mid; else lo = mid + 1;
    }
    return lo;
}

void* carve(size_t bytes) {
    if (chunkLeft < bytes) {
        size_t size = bytes > kChunkBytes ? bytes : kChunkBytes;
        char* chunk = static_cast<char*>(hostAllocate(size));
        if (!chunk) return nullptr;
        chunks.push_back(chunk);
        chunkCursor = chunk;
        chunkLeft = size;
    }
    void* block = chunkCursor;
    chunkCursor += bytes;
    chunkLeft -= bytes;
    return block;
}

// Blocks of a page or more are carved about a third of a page apart beyond their size, so that
// blocks carved one after another start at different offsets within a page: a loop reading two
// such blocks while writing a third would otherwise stall on 4 KiB address aliasing.
size_t carveStride(size_t classBytes) { return classBytes >= 4096 ? classBytes + 1344 : classBytes; }

}  // namespace

void* allocateBlock(size_t bytes) {
    if (kHostBlocks || bytes > kLargestClassBytes) {
        void* block = hostAllocate(bytes);
        if (block) ++liveBlocks;
        return block;
    }
    size_t index = classIndex(bytes);
    FreeNode* node = freeLists[index];
    void* block;
    if (node) {
        freeLists[index] = node->next;
        block = node;
    } else {
        block = carve(carveStride(classSizes.bytes[index]));
        if (!block) return nullptr;
    }
    ++liveBlocks;
    return block;
}

void freeBlock(void* block, size_t bytes) {
    --liveBlocks;
    if (kHostBlocks || bytes > kLargestClassBytes) {
        hostFree(block, bytes);
        return;
    }
    size_t index = classIndex(bytes);
    FreeNode* node = static_cast<FreeNode*>(block);
    node->next = freeLists[index];
    freeLists[index] = node;
}

int64_t liveHostBlocks() { return liveBlocks; }
