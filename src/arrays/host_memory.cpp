// The host-memory budget: three quarters of the physical memory, or of the control group's
// limit when that is lower, taken once at the first request.
#include "arrays/host_memory.h"
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

size_t budget = 0;
size_t taken = 0;

size_t physicalMemory() {
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? size_t(pages) * size_t(pageSize) : size_t(1) << 32;
}

// The memory limit of the control group (version 2), or 0 when there is none.
size_t groupLimit() {
    FILE* f = std::fopen("/sys/fs/cgroup/memory.max", "r");
    if (!f) return 0;
    unsigned long long limit = 0;
    bool numeric = std::fscanf(f, "%llu", &limit) == 1;
    std::fclose(f);
    return numeric ? size_t(limit) : 0;
}

size_t computeBudget() {
    size_t memory = physicalMemory(), group = groupLimit();
    if (group && group < memory) memory = group;
    return memory / 4 * 3;
}

}  // namespace

size_t hostBudgetBytes() {
    if (!budget) budget = computeBudget();
    return budget;
}

size_t hostBytesTaken() { return taken; }

void* hostAllocate(size_t bytes) {
    if (bytes > hostBudgetBytes() - taken) return nullptr;
    void* memory = std::malloc(bytes);
    if (memory) taken += bytes;
    return memory;
}

void* hostReallocate(void* memory, size_t oldBytes, size_t bytes) {
    if (!memory) return hostAllocate(bytes);
    if (bytes > oldBytes && bytes - oldBytes > hostBudgetBytes() - taken) return nullptr;
    void* grown = std::realloc(memory, bytes ? bytes : 1);
    if (grown) taken = taken - oldBytes + bytes;
    return grown;
}

void hostFree(void* memory, size_t bytes) {
    if (!memory) return;
    std::free(memory);
    taken -= bytes;
}

// Maps `alignment` bytes more than asked and unmaps the parts before and after the aligned run.
void* hostMapAligned(size_t bytes, size_t alignment) {
    if (bytes > hostBudgetBytes() - taken) return nullptr;
    size_t span = bytes + alignment;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    uintptr_t start = uintptr_t(mapped), aligned = (start + alignment - 1) & ~uintptr_t(alignment - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    size_t after = start + span - (aligned + bytes);
    if (after) munmap(reinterpret_cast<void*>(aligned + bytes), after);
    taken += bytes;
    return reinterpret_cast<void*>(aligned);
}

void hostUnmap(void* memory, size_t bytes) {
    if (!memory) return;
    munmap(memory, bytes);
    taken -= bytes;
}
