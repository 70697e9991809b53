// Blocks up to 512 KiB come from size classes (16-byte steps to 1 KiB, then four steps per
// doubling). Small blocks are carved one after another from shared host chunks and live on their
// class's free list once freed; between sentences, after a peak, the chunks whose blocks are all
// free are taken off the lists and unmapped. Each larger class carves its blocks from chunks of
// its own, mapped at a multiple of their size so that a block finds its chunk from its address. A
// chunk counts its blocks in use and keeps its own free list; when the last block in use is freed
// the chunk goes to a small pool of idle chunks, from which any class takes a chunk before it maps
// a new one, or, when the pool is full, back to the host. So the peak of one big sentence is
// unmapped once its blocks are freed, while a loop that frees and allocates large blocks keeps
// reusing its chunks without a system call. Larger requests, which the 65520-byte limit never
// produces for values, go to the host directly.
#include "arrays/block_allocator.h"
#include "arrays/host_memory.h"
#include <cstdint>
#include <sys/mman.h>

using namespace block_lists;

namespace {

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

size_t classIndex(size_t bytes) {
    if (bytes <= kSmallClassLimit) return bytes == 0 ? 0 : (bytes - 1) / kSmallClassStep;
    size_t lo = kSmallClasses, hi = kClassCount - 1;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (classSizes.bytes[mid] >= bytes) hi = mid; else lo = mid + 1;
    }
    return lo;
}

size_t heldBytes = 0;  // host memory held: chunks of either kind and blocks taken one by one

// Small blocks: one cursor carves every small class from the current small chunk. A small chunk
// is mapped at a multiple of its size, like a large one, and its header counts what was carved
// from it, so that trimFreeBlocks can tell a chunk whose blocks are all on free lists.
struct SmallChunk {
    SmallChunk* next;
    size_t carvedBytes;
    int64_t carvedBlocks;
    size_t freeBytes;  // found on the free lists by the trim under way
};

constexpr size_t kSmallHeaderBytes = 64;
static_assert(sizeof(SmallChunk) <= kSmallHeaderBytes);

SmallChunk* smallChunks = nullptr;  // the current chunk first
char* smallCursor = nullptr;
size_t smallLeft = 0;
int64_t smallCarved = 0;    // small blocks carved from the chunks held
int64_t largeLive = 0;      // live blocks above 1 KiB, from chunks or the host
constexpr int64_t kTrimMinimum = 65536;
int64_t trimAbove = kTrimMinimum;  // free small blocks that make a trim worth its walk

SmallChunk* smallChunkOf(void* block) {
    return reinterpret_cast<SmallChunk*>(uintptr_t(block) & ~uintptr_t(kSmallChunkBytes - 1));
}

void* carveSmall(size_t bytes) {
    if (smallLeft < bytes) {
        auto* chunk = static_cast<SmallChunk*>(hostMapAligned(kSmallChunkBytes, kSmallChunkBytes));
        if (!chunk) return nullptr;
        heldBytes += kSmallChunkBytes;
        *chunk = SmallChunk{smallChunks, 0, 0, 0};
        smallChunks = chunk;
        smallCursor = reinterpret_cast<char*>(chunk) + kSmallHeaderBytes;
        smallLeft = kSmallChunkBytes - kSmallHeaderBytes;
    }
    void* block = smallCursor;
    smallCursor += bytes;
    smallLeft -= bytes;
    smallChunks->carvedBytes += bytes;
    ++smallChunks->carvedBlocks;
    ++smallCarved;
    return block;
}

// A small chunk other than the current one whose carved blocks are all free.
bool whollyFree(const SmallChunk* chunk) {
    return chunk != smallChunks && chunk->freeBytes == chunk->carvedBytes;
}

// A chunk of a large class; the header sits at the chunk's start, the blocks follow it.
struct Chunk {
    Chunk* prev;  // neighbours in the class's open list; `next` alone links the idle pool
    Chunk* next;
    FreeNode* freeBlocks;  // freed blocks, taken before any more are carved
    char* cursor;          // where the next block is carved
    uint32_t used;         // blocks handed out and not yet freed
    uint32_t capacity;     // blocks the chunk holds in all
    uint32_t stride;
    uint32_t classIndex;
    size_t touched;  // bytes from the chunk's start ever carved: an upper bound of its resident pages
};

constexpr size_t kChunkHeaderBytes = 64;
static_assert(sizeof(Chunk) <= kChunkHeaderBytes);

// Blocks of a page or more are carved about a third of a page apart beyond their size, so that
// blocks carved one after another start at different offsets within a page: a loop reading two
// such blocks while writing a third would otherwise stall on 4 KiB address aliasing. For the same
// reason successive chunks put their first block at one of three offsets.
constexpr size_t kColourStep = 1344;
size_t carveStride(size_t classBytes) { return classBytes >= 4096 ? classBytes + kColourStep : classBytes; }
static_assert((kLargeChunkBytes - kChunkHeaderBytes - 2 * kColourStep) / (kLargestClassBytes + kColourStep) >= 1,
              "a chunk holds at least one block of the largest class");

Chunk* openChunks[kClassCount];  // per large class, its chunks with a free block or room to carve
Chunk* idleChunks = nullptr;
size_t idleCount = 0, idleTouched = 0;
size_t colour = 0;
int64_t chunksMapped = 0;

Chunk* chunkOf(void* block) {
    return reinterpret_cast<Chunk*>(uintptr_t(block) & ~uintptr_t(kLargeChunkBytes - 1));
}

void linkOpen(Chunk* c) {
    Chunk*& head = openChunks[c->classIndex];
    c->prev = nullptr;
    c->next = head;
    if (head) head->prev = c;
    head = c;
}

void unlinkOpen(Chunk* c) {
    if (c->prev) c->prev->next = c->next;
    else openChunks[c->classIndex] = c->next;
    if (c->next) c->next->prev = c->prev;
}

// A chunk for the class, empty and open: an idle one when the pool has one, else a new mapping.
Chunk* openChunk(size_t index) {
    Chunk* c = idleChunks;
    if (c) {
        idleChunks = c->next;
        --idleCount;
        idleTouched -= c->touched;
    } else {
        c = static_cast<Chunk*>(hostMapAligned(kLargeChunkBytes, kLargeChunkBytes));
        if (!c) return nullptr;
        heldBytes += kLargeChunkBytes;
        ++chunksMapped;
        c->touched = kChunkHeaderBytes;
    }
    size_t stride = carveStride(classSizes.bytes[index]);
    size_t first = kChunkHeaderBytes + kColourStep * (colour++ % 3);
    c->freeBlocks = nullptr;
    c->cursor = reinterpret_cast<char*>(c) + first;
    c->used = 0;
    c->capacity = uint32_t((kLargeChunkBytes - first) / stride);
    c->stride = uint32_t(stride);
    c->classIndex = uint32_t(index);
    linkOpen(c);
    return c;
}

// A chunk with no block in use leaves its class: to the idle pool while the pool's resident
// pages stay within their bound, else back to the host.
void retireChunk(Chunk* c) {
    unlinkOpen(c);
    if (idleCount < kIdleChunks && idleTouched + c->touched <= kIdleChunkBytes) {
        c->next = idleChunks;
        idleChunks = c;
        ++idleCount;
        idleTouched += c->touched;
        return;
    }
    hostUnmap(c, kLargeChunkBytes);
    heldBytes -= kLargeChunkBytes;
}

void* takeLarge(size_t index) {
    Chunk* c = openChunks[index];
    if (!c && !(c = openChunk(index))) return nullptr;
    void* block;
    if (FreeNode* node = c->freeBlocks) {
        c->freeBlocks = node->next;
        block = node;
    } else {
        block = c->cursor;
        c->cursor += c->stride;
        size_t end = size_t(c->cursor - reinterpret_cast<char*>(c));
        if (end > c->touched) c->touched = end;
    }
    if (++c->used == c->capacity) unlinkOpen(c);  // full: no longer open
    ++largeLive;
    return block;
}

void giveBackLarge(void* block) {
    --largeLive;
    Chunk* c = chunkOf(block);
    FreeNode* node = static_cast<FreeNode*>(block);
    node->next = c->freeBlocks;
    c->freeBlocks = node;
    if (c->used-- == c->capacity) linkOpen(c);  // it was full
    if (c->used == 0) retireChunk(c);
}

// Blocks of this size and more ask for the processor's large pages, as other array systems do:
// a loop over millions of items then misses the address cache far less often (add and multiply
// of 10^6 floating numbers measured 5 to 10 per cent faster). Only the whole large pages inside
// the block are asked for; the advice is a hint the host may ignore.
constexpr size_t kLargePageBlockBytes = size_t(4) << 20;
constexpr uintptr_t kLargePageBytes = uintptr_t(2) << 20;

void adviseLargePages(void* block, size_t bytes) {
    uintptr_t start = (uintptr_t(block) + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    uintptr_t end = (uintptr_t(block) + bytes) & ~(kLargePageBytes - 1);
    if (end > start) (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

void* takeFromHost(size_t bytes) {
    void* block = hostAllocate(bytes);
    if (block && bytes >= kLargePageBlockBytes) adviseLargePages(block, bytes);
    if (block) {
        heldBytes += bytes;
        ++largeLive;
    }
    return block;
}

}  // namespace

FreeNode* block_lists::freeLists[kSmallClasses];
int64_t block_lists::liveBlocks = 0;

void* allocateBlock(size_t bytes) {
    void* block;
    if (kHostBlocks || bytes > kLargestClassBytes) {
        block = takeFromHost(bytes);
    } else if (size_t index = classIndex(bytes); index >= kSmallClasses) {
        block = takeLarge(index);
    } else if (FreeNode* node = freeLists[index]) {
        freeLists[index] = node->next;
        block = node;
    } else {
        block = carveSmall(classSizes.bytes[index]);
    }
    if (block) ++liveBlocks;
    return block;
}

void freeBlock(void* block, size_t bytes) {
    --liveBlocks;
    if (kHostBlocks || bytes > kLargestClassBytes) {
        hostFree(block, bytes);
        heldBytes -= bytes;
        --largeLive;
    } else if (bytes > kSmallClassLimit) {
        giveBackLarge(block);
    } else {
        size_t index = classIndex(bytes);
        FreeNode* node = static_cast<FreeNode*>(block);
        node->next = freeLists[index];
        freeLists[index] = node;
    }
}

// Counts the free bytes of every small chunk from the free lists, drops the blocks of wholly free
// chunks from the lists and unmaps those chunks. The walk costs a step per free block, so it runs
// only when the free small blocks have doubled since the last one left them.
void trimFreeBlocks() {
    int64_t freeSmall = smallCarved - (liveBlocks - largeLive);
    if (freeSmall < trimAbove) return;
    for (SmallChunk* chunk = smallChunks; chunk; chunk = chunk->next) chunk->freeBytes = 0;
    for (size_t index = 0; index < kSmallClasses; ++index)
        for (FreeNode* node = freeLists[index]; node; node = node->next)
            smallChunkOf(node)->freeBytes += classSizes.bytes[index];
    for (size_t index = 0; index < kSmallClasses; ++index) {
        FreeNode** link = &freeLists[index];
        while (*link) {
            if (whollyFree(smallChunkOf(*link))) *link = (*link)->next;
            else link = &(*link)->next;
        }
    }
    for (SmallChunk** link = &smallChunks; *link;) {
        SmallChunk* chunk = *link;
        if (!whollyFree(chunk)) {
            link = &chunk->next;
            continue;
        }
        *link = chunk->next;
        smallCarved -= chunk->carvedBlocks;
        freeSmall -= chunk->carvedBlocks;
        hostUnmap(chunk, kSmallChunkBytes);
        heldBytes -= kSmallChunkBytes;
    }
    trimAbove = freeSmall > kTrimMinimum / 2 ? 2 * freeSmall : kTrimMinimum;
}

int64_t liveHostBlocks() { return liveBlocks; }
size_t blockHostBytes() { return heldBytes; }
int64_t largeChunksMapped() { return chunksMapped; }
