// Size-class free lists over large host chunks: a freed block goes straight back to its list.
// Blocks of up to 1 KiB, which are nearly all blocks, are taken from and returned to their lists
// inline; everything else goes through the allocator's own functions, which give the chunks of
// larger blocks back to the host once none of their blocks is in use.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/linkage.h"

void* allocateBlock(size_t bytes);  // null when the host has no memory
void freeBlock(void* block, size_t bytes);
int64_t liveHostBlocks();
// Gives back the chunks of small blocks that are all free, when enough small blocks are free to
// be worth the walk over their lists; called between sentences, never on the way of a block.
void trimFreeBlocks();
// Host memory the allocator holds now, whether its blocks are in use or free, and the number of
// chunks it has ever mapped for blocks above 1 KiB.
size_t blockHostBytes();
int64_t largeChunksMapped();

namespace block_lists {

struct FreeNode {
    FreeNode* next;
};

// Sanitizer builds hand every block to the host so that it can watch each one.
#ifdef QUARN_HOST_BLOCKS
constexpr bool kHostBlocks = true;
#else
constexpr bool kHostBlocks = false;
#endif

constexpr size_t kSmallClassStep = 16;
constexpr size_t kSmallClassLimit = 1024;
constexpr size_t kSmallClasses = kSmallClassLimit / kSmallClassStep;

// Small blocks are carved from chunks of the first size, blocks above 1 KiB from chunks of the
// second. Wholly free chunks of large blocks wait for reuse while they number at most kIdleChunks
// and have touched at most kIdleChunkBytes between them; the rest are unmapped.
constexpr size_t kSmallChunkBytes = size_t(1) << 20;
constexpr size_t kLargeChunkBytes = size_t(1) << 20;
constexpr size_t kIdleChunks = 16;
constexpr size_t kIdleChunkBytes = size_t(2) << 20;

// The free lists of the small classes, and the count of live blocks.
extern QUARN_HIDDEN FreeNode* freeLists[];
extern QUARN_HIDDEN int64_t liveBlocks;

// The small class of a request of 1 to 1024 bytes, or -1 for any other request.
inline ptrdiff_t smallClass(size_t bytes) {
    if (kHostBlocks || bytes - 1 >= kSmallClassLimit) return -1;
    return ptrdiff_t((bytes - 1) / kSmallClassStep);
}

}  // namespace block_lists

// A block from a small class's free list when it has one, else from allocateBlock.
inline void* takeBlock(size_t bytes) {
    using namespace block_lists;
    ptrdiff_t index = smallClass(bytes);
    if (index >= 0 && freeLists[index]) {
        FreeNode* node = freeLists[index];
        freeLists[index] = node->next;
        ++liveBlocks;
        return node;
    }
    return allocateBlock(bytes);
}

// freeBlock, with a small block put back on its list inline.
inline void returnBlock(void* block, size_t bytes) {
    using namespace block_lists;
    ptrdiff_t index = smallClass(bytes);
    if (index < 0) return freeBlock(block, bytes);
    FreeNode* node = static_cast<FreeNode*>(block);
    node->next = freeLists[index];
    freeLists[index] = node;
    --liveBlocks;
}
