// Host memory for workspace blocks and for the scratch space of verbs, held to a budget below
// the memory the machine (or the control group the process runs in) has. A request beyond the
// budget, or one the host refuses, gives null, which callers report as "ws full": a sentence that
// asks for too much fails instead of the host killing the process for it.
#pragma once
#include <cstddef>

[[nodiscard]] void* hostAllocate(size_t bytes);
// Memory of `bytes` holding the first `oldBytes` of `memory`, which it replaces; null, with
// `memory` untouched, when the budget or the host refuses.
[[nodiscard]] void* hostReallocate(void* memory, size_t oldBytes, size_t bytes);
void hostFree(void* memory, size_t bytes);
// Whole pages mapped straight from the host at a multiple of `alignment` (a power of two, at
// least a page), and unmapped again: memory that really goes back to the host when it is freed,
// which hostFree does not promise.
[[nodiscard]] void* hostMapAligned(size_t bytes, size_t alignment);
void hostUnmap(void* memory, size_t bytes);
// The budget and what is taken of it now, in bytes.
size_t hostBudgetBytes();
size_t hostBytesTaken();
