// Size-class free lists over large host chunks: a freed block goes straight back to its list.
#pragma once
#include <cstddef>
#include <cstdint>

void* allocateBlock(size_t bytes);  // null when the host has no memory
void freeBlock(void* block, size_t bytes);
int64_t liveHostBlocks();
