// Blocks up to 512 KiB come from size classes (16-byte steps to 1 KiB, then four steps per
// doubling); each class keeps a free list threaded through its free blocks. Larger requests,
// which the 65520-byte limit never produces for values, go to the host directly.
#include "arrays/block_allocator.h"
#include <cstdlib>
#include <vector>

namespace {

constexpr size_t kChunkBytes = 1 << 20;
constexpr size_t kLargestClassBytes = 512 * 1024;

struct FreeNode {
    FreeNode* next;
};

struct ClassTable {
    std::vector<size_t> sizes;
    std::vector<FreeNode*> freeLists;
    ClassTable() {
        for (size_t s = 16; s <= 1024; s += 16) sizes.push_back(s);
        for (size_t base = 1024; base < kLargestClassBytes; base *= 2)
            for (size_t step = 1; step <= 4; ++step) sizes.push_back(base + base * step / 4);
        freeLists.assign(sizes.size(), nullptr);
    }
};

ClassTable& classes() {
    static ClassTable table;
    return table;
}

std::vector<char*> chunks;  // kept so that the host sees every chunk as reachable
char* chunkCursor = nullptr;
size_t chunkLeft = 0;
int64_t liveBlocks = 0;

size_t classIndex(size_t bytes) {
    if (bytes <= 1024) return bytes == 0 ? 0 : (bytes - 1) / 16;
    const std::vector<size_t>& sizes = classes().sizes;
    size_t lo = 64, hi = sizes.size() - 1;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (sizes[mid] >= bytes) hi = mid; else lo = mid + 1;
    }
    return lo;
}

void* carve(size_t bytes) {
    if (chunkLeft < bytes) {
        size_t size = bytes > kChunkBytes ? bytes : kChunkBytes;
        char* chunk = static_cast<char*>(std::malloc(size));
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

// Sanitizer builds hand every block to the host so that it can watch each one.
#ifdef QUARN_HOST_BLOCKS
constexpr bool kHostBlocks = true;
#else
constexpr bool kHostBlocks = false;
#endif

void* allocateBlock(size_t bytes) {
    if (kHostBlocks || bytes > kLargestClassBytes) {
        void* block = std::malloc(bytes);
        if (block) ++liveBlocks;
        return block;
    }
    ClassTable& table = classes();
    size_t index = classIndex(bytes);
    FreeNode* node = table.freeLists[index];
    void* block;
    if (node) {
        table.freeLists[index] = node->next;
        block = node;
    } else {
        block = carve(carveStride(table.sizes[index]));
        if (!block) return nullptr;
    }
    ++liveBlocks;
    return block;
}

void freeBlock(void* block, size_t bytes) {
    --liveBlocks;
    if (kHostBlocks || bytes > kLargestClassBytes) {
        std::free(block);
        return;
    }
    ClassTable& table = classes();
    size_t index = classIndex(bytes);
    FreeNode* node = static_cast<FreeNode*>(block);
    node->next = table.freeLists[index];
    table.freeLists[index] = node;
}

int64_t liveHostBlocks() { return liveBlocks; }
