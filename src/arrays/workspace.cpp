// Allocation, reference counts and the temporaries stack.
#include "arrays/workspace.h"
#include <algorithm>
#include <initializer_list>
#include "arrays/block_allocator.h"
#include "session/errors.h"
#include "session/state.h"

WorkspaceCounters counters;

namespace {

constexpr int32_t kStackSlots = 2000;

size_t physicalBytes(uint32_t type, int32_t count, int32_t rank) {
    size_t extra = (type & NUL_TERMINATED_MASK) ? 1 : 0;
    size_t bytes = dataOffset(rank) + size_t(count) * storedElementSize(type) + extra;
    return (bytes + 7) & ~size_t(7);
}

// The total never decreases: once it has counted 2^31 − 1 bytes it stays there, rather than
// wrapping round to a negative figure in a long session.
void countAllocation(int32_t bytes) {
    counters.bytesInUse += bytes;
    counters.bytesAllocatedTotal =
        counters.bytesAllocatedTotal > INT32_MAX - bytes ? INT32_MAX : counters.bytesAllocatedTotal + bytes;
    if (counters.bytesInUse > counters.sentenceHighWater) counters.sentenceHighWater = counters.bytesInUse;
}

void freeValue(Value x) {
    counters.bytesInUse -= arrayBytes(x->type, x->count, x->rank);
    freeBlock(x, physicalBytes(x->type, x->count, x->rank));
}

// The temporaries stack: a chain of 2000-slot box blocks, slot 0 linking to the previous block.
Value stackBlock = nullptr;
int32_t stackUsed = kStackSlots;
int32_t stackBase = -kStackSlots;

bool newStackBlock() {
    if (errorPending()) return false;
    size_t bytes = physicalBytes(T_BOX, kStackSlots, 1);
    Value block = static_cast<Value>(allocateBlock(bytes));
    if (!block) {
        signalError(E_WS_FULL);
        return false;
    }
    countAllocation(arrayBytes(T_BOX, kStackSlots, 1));
    block->type = T_BOX;
    block->refCount = 1;
    block->count = kStackSlots;
    block->rank = 1;
    shapeData(block)[0] = kStackSlots;
    boxesOf(block)[0] = stackBlock;
    stackBlock = block;
    stackBase += kStackSlots;
    stackUsed = 1;
    return true;
}

void dropStackBlock() {
    Value exhausted = stackBlock;
    stackBlock = boxesOf(exhausted)[0];
    stackUsed = kStackSlots;
    stackBase -= kStackSlots;
    if (--exhausted->refCount == 0) freeValue(exhausted);
}

}  // namespace

int32_t elementSize(uint32_t type) {
    switch (type) {
    case T_BOOL: case T_CHAR: case T_NAME: return 1;
    case T_INT: case T_BOX: case T_LPAR: case T_RPAR: case T_COPULA: case T_MARK: return 4;
    case T_FLOAT: case T_SYMTAB: return 8;
    case T_COMPLEX: return 16;
    case T_VERB: case T_ADVERB: case T_CONJ: return 33;
    default:
        signalError(E_SYSTEM);
        reportSystemFault();
        return 0;
    }
}

int32_t arrayBytes(uint32_t type, int32_t count, int32_t rank) {
    int32_t extra = (type & NUL_TERMINATED_MASK) ? 1 : 0;
    int64_t dataWords = (int64_t(count) * elementSize(type) + extra + 3) / 4;
    int64_t bytes = 4 * (4 + int64_t(rank) + dataWords);
    // Sizes beyond 32 bits are reported as just over the limit, so they are refused, never wrapped.
    return bytes > MAX_BLOCK_BYTES ? MAX_BLOCK_BYTES + 4 : int32_t(bytes);
}

Value allocArray(uint32_t type, int32_t count, int32_t rank, const int32_t* shapeSource) {
    if (rank > MAX_RANK || rank < 0 || count < 0) return fail(E_LIMIT);
    int32_t bytes = arrayBytes(type, count, rank);
    if (bytes > MAX_BLOCK_BYTES) return fail(E_LIMIT);
    if (errorPending()) return nullptr;
    size_t physical = physicalBytes(type, count, rank);
    Value block = static_cast<Value>(allocateBlock(physical));
    if (!block) return fail(E_WS_FULL);
    countAllocation(bytes);
    if (type & REFERENCE_MASK) std::memset(block, 0, physical);
    block->refCount = 1;
    block->count = count;
    block->rank = rank;
    block->type = 0;
    bool registered = pushTemporary(block) != nullptr;
    block->type = type;
    if (!registered) {
        freeValue(block);
        return nullptr;
    }
    if (type & NUL_TERMINATED_MASK) dataOf(block)[count] = 0;
    if (rank == 1) shapeData(block)[0] = count;
    else if (rank > 0 && shapeSource) std::memcpy(shapeData(block), shapeSource, 4 * size_t(rank));
    return block;
}

Value retain(Value x) {
    if (!x) return nullptr;
    forEachChild(x, [](Value child) { retain(child); });
    ++x->refCount;
    return x;
}

bool release(Value x) {
    if (!x) return false;
    forEachChild(x, [](Value child) { release(child); });
    if (--x->refCount == 0) {
        freeValue(x);
        return true;
    }
    return false;
}

Value pushTemporary(Value x) {
    if (!x) return nullptr;
    bool ok = true;
    forEachChild(x, [&ok](Value child) { ok = ok && pushTemporary(child); });
    if (!ok) return nullptr;
    if (stackUsed == kStackSlots && !newStackBlock()) return nullptr;
    boxesOf(stackBlock)[stackUsed++] = x;
    return x;
}

int32_t tempMark() { return stackBase + stackUsed; }

int32_t releaseTo(int32_t mark) {
    while (stackBase + stackUsed > mark) {
        if (stackUsed <= 1) {
            dropStackBlock();
            continue;
        }
        Value e = boxesOf(stackBlock)[--stackUsed];
        if (e && --e->refCount == 0) freeValue(e);
    }
    return mark;
}

Value keepResult(Value x, int32_t mark) {
    retain(x);
    releaseTo(mark);
    // Registering again needs no check for a pending error: it reuses slots just freed.
    return pushTemporary(x);
}

void keepResults3(Value a, Value b, Value c, int32_t mark) {
    retain(a);
    retain(b);
    retain(c);
    releaseTo(mark);
    pushTemporary(a);
    pushTemporary(b);
    pushTemporary(c);
}

void copyElements(uint32_t type, int32_t n, void* dst, const void* src) {
    if (n > 0) std::memmove(dst, src, size_t(n) * storedElementSize(type));
}

void fillElements(uint32_t type, int32_t n, void* dst, const void* src) {
    int32_t size = storedElementSize(type);
    if (size == 1) {
        std::memset(dst, *static_cast<const uint8_t*>(src), size_t(n));
        return;
    }
    // Copy one element, then double the filled run until n elements are there.
    char* out = static_cast<char*>(dst);
    size_t total = size_t(n) * size_t(size);
    if (total == 0) return;
    std::memmove(out, src, size_t(size));
    for (size_t filled = size_t(size); filled < total; filled *= 2)
        std::memcpy(out + filled, out, std::min(filled, total - filled));
}

Value copyArray(Value x) {
    Value y = allocArray(x->type, x->count, x->rank, shapeData(x));
    if (!y) return nullptr;
    copyElements(x->type, x->count, dataOf(y), dataOf(x));
    return y;
}

Value deepCopy(Value x) {
    Value y = copyArray(x);
    if (!y) return nullptr;
    if (y->type == T_BOX) {
        Value* items = boxesOf(y);
        for (int32_t i = 0; i < y->count; ++i)
            if (items[i] && !(items[i] = deepCopy(items[i]))) return nullptr;
    } else if (y->type & FUNCTION_MASK) {
        FunctionBody* body = bodyOf(y);
        for (Value* operand : {&body->f, &body->g, &body->h})
            if (*operand && !(*operand = deepCopy(*operand))) return nullptr;
    }
    return y;
}

int64_t liveBlockCount() { return liveHostBlocks(); }
