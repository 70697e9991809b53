// Allocation, reference counts and the temporaries stack.
#include "arrays/workspace.h"
#include <algorithm>
#include <initializer_list>
#include "arrays/block_allocator.h"
#include "core/errors.h"
#include "core/state.h"

WorkspaceCounters counters;

namespace {

constexpr int32_t kStackSlots = 2000;

// What sizing a block needs to know of its type, indexed by the position of the type's one bit:
// the logical and the stored element size, and whether a NUL follows the last element. Known
// types have a nonzero logical size.
struct TypeSizes {
    uint8_t logical;
    uint8_t stored;
    uint8_t extra;
};

constexpr int kTypeBits = 32;

constexpr TypeSizes typeSizesOfBit(int bit) {
    uint32_t type = uint32_t(1) << bit;
    switch (type) {
    case T_BOOL: case T_CHAR: case T_NAME: return {1, 1, 1};
    case T_INT: case T_LPAR: case T_RPAR: case T_COPULA: case T_MARK: return {4, 4, 0};
    case T_BOX: return {4, uint8_t(sizeof(Value)), 0};
    case T_FLOAT: return {8, 8, 0};
    case T_SYMTAB: return {8, uint8_t(sizeof(SymbolEntry)), 0};
    case T_COMPLEX: return {16, 16, 0};
    case T_VERB: case T_ADVERB: case T_CONJ: return {33, 64, 0};
    default: return {0, 0, 0};
    }
}

struct TypeSizeTable {
    TypeSizes bits[kTypeBits];
};

constexpr TypeSizeTable buildTypeSizes() {
    TypeSizeTable table{};
    for (int bit = 0; bit < kTypeBits; ++bit) table.bits[bit] = typeSizesOfBit(bit);
    return table;
}

constexpr TypeSizeTable typeSizes = buildTypeSizes();
static_assert(typeSizes.bits[31].logical == 0, "no type code uses the top bit");

// The sizes stored for the lowest bit of the type (the top bit when there is none): those of the
// type itself when it is a type code, since every code is a single bit.
inline const TypeSizes& sizesOfLowestBit(uint32_t type) { return typeSizes.bits[__builtin_ctz(type | 0x80000000u)]; }

// The sizes of a type code, or null for any other code.
inline const TypeSizes* sizesOf(uint32_t type) {
    const TypeSizes& sizes = sizesOfLowestBit(type);
    return (type & (type - 1)) == 0 && sizes.logical ? &sizes : nullptr;
}

size_t physicalBytesOf(const TypeSizes& sizes, int32_t count, int32_t rank) {
    size_t bytes = dataOffset(rank) + size_t(count) * sizes.stored + sizes.extra;
    return (bytes + 7) & ~size_t(7);
}

int32_t logicalBytesOf(int32_t logicalSize, int32_t extra, int32_t count, int32_t rank) {
    int64_t dataWords = (int64_t(count) * logicalSize + extra + 3) / 4;
    int64_t bytes = 4 * (4 + int64_t(rank) + dataWords);
    // Sizes beyond 32 bits read as INT32_MAX, over every setting of the limit: refused, never wrapped.
    return bytes >= INT32_MAX ? INT32_MAX : int32_t(bytes);
}

size_t physicalBytes(uint32_t type, int32_t count, int32_t rank) {
    size_t extra = (type & NUL_TERMINATED_MASK) ? 1 : 0;
    size_t bytes = dataOffset(rank) + size_t(count) * storedElementSize(type) + extra;
    return (bytes + 7) & ~size_t(7);
}

void countAllocation(int32_t bytes) {
    counters.bytesInUse += bytes;
    counters.bytesAllocatedTotal += bytes;
    if (counters.bytesInUse > counters.sentenceHighWater) counters.sentenceHighWater = counters.bytesInUse;
}

// Every block's type is a type code: allocArray makes no other.
inline void freeValue(Value x) {
    const TypeSizes& sizes = sizesOfLowestBit(x->type);
    counters.bytesInUse -= logicalBytesOf(sizes.logical, sizes.extra, x->count, x->rank);
    returnBlock(x, physicalBytesOf(sizes, x->count, x->rank));
}

// The temporaries stack: a chain of 2000-slot box blocks, slot 0 linking to the previous block.
Value stackBlock = nullptr;
Value* stackSlots = nullptr;  // the slots of the current block
int32_t stackUsed = kStackSlots;
int32_t stackBase = -kStackSlots;

// A block is refused while an error is pending, except to register a result again (below).
[[gnu::noinline]] bool newStackBlock(bool evenWithErrorPending) {
    if (errorPending() && !evenWithErrorPending) return false;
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
    stackSlots = boxesOf(block);
    stackBase += kStackSlots;
    stackUsed = 1;
    return true;
}

// Stores x, and nothing inside it, in the next slot of the temporaries stack. A result that
// keepResult registers again may need a new stack block even while an error is pending: the
// release just before it can give back the block in which its old slot lay.
inline Value registerBlock(Value x, bool again = false) {
    if (stackUsed == kStackSlots && !newStackBlock(again)) return nullptr;
    stackSlots[stackUsed++] = x;
    return x;
}

void dropStackBlock() {
    Value exhausted = stackBlock;
    stackBlock = boxesOf(exhausted)[0];
    stackSlots = stackBlock ? boxesOf(stackBlock) : nullptr;
    stackUsed = kStackSlots;
    stackBase -= kStackSlots;
    if (--exhausted->refCount == 0) freeValue(exhausted);
}

}  // namespace

int32_t elementSize(uint32_t type) {
    if (const TypeSizes* sizes = sizesOf(type)) return sizes->logical;
    signalError(E_SYSTEM);
    reportSystemFault();
    return 0;
}

bool fitsValueLimit(int32_t logicalBytes) {
    return logicalBytes <= session.maxValueBytes && logicalBytes != INT32_MAX;
}

int32_t arrayBytes(uint32_t type, int32_t count, int32_t rank) {
    int32_t extra = (type & NUL_TERMINATED_MASK) ? 1 : 0;
    return logicalBytesOf(elementSize(type), extra, count, rank);
}

Value allocArray(uint32_t type, int32_t count, int32_t rank, const int32_t* shapeSource) {
    if (rank > MAX_RANK || rank < 0 || count < 0) return fail(E_LIMIT);
    const TypeSizes* sizes = sizesOf(type);
    int32_t bytes = sizes ? logicalBytesOf(sizes->logical, sizes->extra, count, rank) : arrayBytes(type, count, rank);
    if (!fitsValueLimit(bytes)) return fail(E_LIMIT);
    if (session.errorCode != 0) return nullptr;
    size_t physical = sizes ? physicalBytesOf(*sizes, count, rank) : physicalBytes(type, count, rank);
    Value block = static_cast<Value>(takeBlock(physical));
    if (!block) return fail(E_WS_FULL);
    countAllocation(bytes);
    if (type & REFERENCE_MASK) std::memset(block, 0, physical);
    block->refCount = 1;
    block->count = count;
    block->rank = rank;
    // Registered with type 0, which contains nothing, so no uninitialised data is walked.
    block->type = 0;
    bool registered = registerBlock(block) != nullptr;
    // The type is set before an unregistered block is freed, so that it is freed at its own size.
    block->type = type;
    if (!registered) {
        freeValue(block);
        return nullptr;
    }
    if (type & NUL_TERMINATED_MASK) (reinterpret_cast<char*>(block) + dataOffset(rank))[count] = 0;
    if (rank == 1) shapeData(block)[0] = count;
    else if (rank > 0 && shapeSource) std::memcpy(shapeData(block), shapeSource, 4 * size_t(rank));
    return block;
}

Value retainWithContents(Value x) {
    if (!x) return nullptr;
    forEachChild(x, [](Value child) { retain(child); });
    ++x->refCount;
    return x;
}

bool releaseWithContents(Value x) {
    if (!x) return false;
    forEachChild(x, [](Value child) { release(child); });
    if (--x->refCount == 0) {
        freeValue(x);
        return true;
    }
    return false;
}

namespace {

Value registerWithChildren(Value x, bool again) {
    if (!x) return nullptr;
    bool ok = true;
    forEachChild(x, [&ok, again](Value child) { ok = ok && registerWithChildren(child, again); });
    if (!ok) return nullptr;
    return registerBlock(x, again);
}

}  // namespace

Value pushTemporary(Value x) { return registerWithChildren(x, false); }

int32_t tempMark() { return stackBase + stackUsed; }

int32_t releaseTo(int32_t mark) {
    while (stackBase + stackUsed > mark) {
        if (stackUsed <= 1) {
            dropStackBlock();
            continue;
        }
        Value e = stackSlots[--stackUsed];
        if (e && --e->refCount == 0) freeValue(e);
    }
    return mark;
}

Value keepResult(Value x, int32_t mark) {
    retain(x);
    releaseTo(mark);
    return registerWithChildren(x, true);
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
