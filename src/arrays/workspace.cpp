// Allocation, reference counts and the temporaries stack.
#include "arrays/workspace.h"
#include <algorithm>
#include <initializer_list>
#include "arrays/block_allocator.h"
#include "arrays/scratch.h"
#include "core/errors.h"
#include "core/state.h"

WorkspaceCounters counters;

// The position of the temporaries stack, read by the inline paths in workspace.h.
namespace temporaries {
Value* stackSlots = nullptr;      // the slots of the current block
int64_t* stackDepths = nullptr;   // the counted depths beside them
int32_t stackUsed = kStackSlots;
int32_t stackBase = -kStackSlots;
int64_t countedBase = -kStackSlots;  // as the real stack's base and used, from no block
int64_t countedUsed = kStackSlots;
}  // namespace temporaries

using namespace temporaries;

namespace {

// What sizing a block needs to know of its type, indexed by the position of the type's one bit:
// the logical and the stored element size, and whether a NUL follows the last element. Known
// types have a nonzero logical size.
struct TypeSizes {
    uint8_t logical;
    uint8_t stored;
    uint8_t extra;
    uint8_t prefix;  // the ownership word before the header of a block that holds references
};

constexpr int kTypeBits = 32;

constexpr TypeSizes typeSizesOfBit(int bit) {
    uint32_t type = uint32_t(1) << bit;
    switch (type) {
    case T_BOOL: case T_CHAR: case T_NAME: return {1, 1, 1, 0};
    case T_INT: case T_LPAR: case T_RPAR: case T_COPULA: case T_MARK: return {4, 4, 0, 0};
    case T_BOX: return {4, uint8_t(sizeof(Value)), 0, CONTAINER_PREFIX_BYTES};
    case T_FLOAT: return {8, 8, 0, 0};
    case T_SYMTAB: return {8, uint8_t(sizeof(SymbolEntry)), 0, CONTAINER_PREFIX_BYTES};
    case T_COMPLEX: return {16, 16, 0, 0};
    case T_VERB: case T_ADVERB: case T_CONJ: return {33, 64, 0, CONTAINER_PREFIX_BYTES};
    default: return {0, 0, 0, 0};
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

// Types without references store each element at its logical size, after no prefix.
constexpr bool plainTypesStoreLogicalSizes() {
    for (int bit = 0; bit < kTypeBits; ++bit) {
        const TypeSizes& sizes = typeSizes.bits[bit];
        bool references = ((uint32_t(1) << bit) & REFERENCE_MASK) != 0;
        if (sizes.logical && !references && (sizes.stored != sizes.logical || sizes.prefix != 0)) return false;
    }
    return true;
}
static_assert(plainTypesStoreLogicalSizes(), "plain types store their logical sizes");

// The sizes stored for the lowest bit of the type (the top bit when there is none): those of the
// type itself when it is a type code, since every code is a single bit.
inline const TypeSizes& sizesOfLowestBit(uint32_t type) { return typeSizes.bits[__builtin_ctz(type | 0x80000000u)]; }

// The sizes of a type code, or null for any other code.
inline const TypeSizes* sizesOf(uint32_t type) {
    const TypeSizes& sizes = sizesOfLowestBit(type);
    return (type & (type - 1)) == 0 && sizes.logical ? &sizes : nullptr;
}

// The whole host block: the ownership word (for blocks that hold references), header, shape, data.
constexpr size_t physicalBytesOf(const TypeSizes& sizes, int32_t count, int32_t rank) {
    size_t bytes = dataOffset(rank) + size_t(count) * sizes.stored + sizes.extra;
    return sizes.prefix + ((bytes + 7) & ~size_t(7));
}

constexpr int32_t logicalBytesOf(int32_t logicalSize, int32_t extra, int32_t count, int32_t rank) {
    int64_t dataWords = (int64_t(count) * logicalSize + extra + 3) / 4;
    int64_t bytes = 4 * (4 + int64_t(rank) + dataWords);
    // Sizes beyond 32 bits read as INT32_MAX, over every setting of the limit: refused, never wrapped.
    return bytes >= INT32_MAX ? INT32_MAX : int32_t(bytes);
}

size_t physicalBytes(uint32_t type, int32_t count, int32_t rank) {
    size_t extra = (type & NUL_TERMINATED_MASK) ? 1 : 0;
    size_t bytes = dataOffset(rank) + size_t(count) * storedElementSize(type) + extra;
    size_t prefix = (type & REFERENCE_MASK) ? CONTAINER_PREFIX_BYTES : 0;
    return prefix + ((bytes + 7) & ~size_t(7));
}

// The header of a block within its host block, and back.
inline Value headerIn(void* hostBlock, size_t prefix) { return reinterpret_cast<Value>(static_cast<char*>(hostBlock) + prefix); }
inline void* hostBlockOf(Value x, size_t prefix) { return reinterpret_cast<char*>(x) - prefix; }


// Every block's type is a type code: allocArray makes no other.
inline void freeValue(Value x) {
    const TypeSizes& sizes = sizesOfLowestBit(x->type);
    counters.bytesInUse -= logicalBytesOf(sizes.logical, sizes.extra, x->count, x->rank);
    returnBlock(hostBlockOf(x, sizes.prefix), physicalBytesOf(sizes, x->count, x->rank));
}

// Local symbol tables that releaseBindings emptied (marked so by markTableEmptied), kept off the
// free lists so that the next call takes one whose slots are known to be empty, without clearing
// them. Kept tables stay live blocks of the allocator, as the pool holds them.
constexpr int32_t kKeptTables = 16;
Value keptTables[kKeptTables];
int32_t keptTableCount = 0;

// The logical bytes of a symbol table of `capacity` entries, of rank 1.
constexpr int32_t tableLogicalBytes(int32_t capacity) {
    return logicalBytesOf(typeSizes.bits[__builtin_ctz(T_SYMTAB)].logical, 0, capacity, 1);
}

// Keeps an emptied small table instead of freeing it, with the figures freeing gives; false when
// the table is not kept.
bool keepEmptiedTable(Value x) {
    if (block_lists::kHostBlocks || keptTableCount == kKeptTables || pathWeightWord(x) != EMPTIED_TABLE_MARK) return false;
    if (physicalBytesOf(typeSizes.bits[__builtin_ctz(T_SYMTAB)], x->count, 1) > block_lists::kSmallClassLimit ||
        x->rank != 1)
        return false;
    counters.bytesInUse -= tableLogicalBytes(x->count);
    keptTables[keptTableCount++] = x;
    return true;
}

// Frees x, first releasing what it holds if it owns its contents; a block without references is
// freed inline.
[[gnu::noinline]] void freeContainer(Value x) {
    if (ownsContents(x)) forEachChild(x, [](Value child) { release(child); });
    else if (x->type == T_SYMTAB && keepEmptiedTable(x)) return;
    freeValue(x);
}

// The logical and the physical bytes of a block without references whose elements take `data`
// bytes: header, shape and data in whole words, and the block in whole double words.
constexpr int64_t leafLogicalBytes(uint64_t data, uint32_t rank) {
    return int64_t(16 + 4 * uint64_t(rank) + ((data + 3) & ~uint64_t(3)));
}
constexpr size_t leafPhysicalBytes(uint64_t data, uint32_t rank) {
    return (uint64_t(dataOffset(int32_t(rank))) + data + 7) & ~uint64_t(7);
}

// freeValue for a block without references, whose types store each element at its logical
// size and have no prefix; its logical size fits in 32 bits, as allocArray made it.
// A small block goes back on its class's list here: its class is that of the bytes before its
// padding to double words, since a class spans whole double words.
inline void freeLeaf(Value x) {
    const TypeSizes& sizes = sizesOfLowestBit(x->type);
    uint64_t data = uint64_t(uint32_t(x->count)) * sizes.stored + sizes.extra;
    uint32_t rank = uint32_t(x->rank);
    counters.bytesInUse -= leafLogicalBytes(data, rank);
    uint64_t unpadded = uint64_t(dataOffset(int32_t(rank))) + data;
    static_assert(block_lists::kSmallClassStep % 8 == 0, "classes of whole double words");
    uint64_t index = (unpadded - 1) / block_lists::kSmallClassStep;
    if (block_lists::kHostBlocks || index >= block_lists::kSmallClasses) return freeBlock(x, leafPhysicalBytes(data, rank));
    auto* node = static_cast<block_lists::FreeNode*>(static_cast<void*>(x));
    node->next = block_lists::freeLists[index];
    block_lists::freeLists[index] = node;
    --block_lists::liveBlocks;
}

inline void freeWithContents(Value x) {
    if (x->type & REFERENCE_MASK) freeContainer(x);
    else freeLeaf(x);
}

// The temporaries stack: a chain of 2000-slot box blocks, slot 0 linking to the previous block.
// Beside its slots each block keeps, for every slot, the depth of the counted stack (below) just
// before that slot was filled, and in place of slot 0 the depth before the registration that
// needed the block.
constexpr size_t kStackBlockBytes = CONTAINER_PREFIX_BYTES + ((size_t(dataOffset(1)) + kStackSlots * sizeof(Value) + 7) & ~size_t(7));
constexpr size_t kStackHostBytes = kStackBlockBytes + kStackSlots * sizeof(int64_t);

Value stackBlock = nullptr;

inline int64_t* depthsOf(Value block) {
    return reinterpret_cast<int64_t*>(reinterpret_cast<char*>(block) - CONTAINER_PREFIX_BYTES + kStackBlockBytes);
}

// The counted stack. The workspace figures are those of a stack on which every registration of a
// value also registers everything the value holds, along every path, and whose 8020-byte blocks
// are made and dropped one registration at a time. Only its depth (base + used) is kept: the
// registrations here stand for their whole weight in it (countedBase and countedUsed).
constexpr int64_t kCountedBlockBytes = 8020;

inline int64_t countedDepth() { return countedBase + countedUsed; }
inline int64_t countedBlocks(int64_t depth) { return depth <= 0 ? 0 : (depth - 1) / kStackSlots + 1; }

// Registers `weight` values on the counted stack, making its blocks as it goes; false when a block
// is refused because an error is pending (a result registered again is never refused).
[[gnu::noinline]] bool countedPushBeyond(int64_t weight, bool again) {
    int64_t beyond = weight - (kStackSlots - countedUsed);
    if (errorPending() && !again) {
        // The registrations that fit are made; the rest are refused with the block.
        countedUsed = kStackSlots;
        return false;
    }
    // Each new block takes 1999 registrations after its link.
    int64_t blocks = (beyond + kStackSlots - 2) / (kStackSlots - 1);
    countAllocatedBytes(kCountedBlockBytes * blocks);
    countedBase += kStackSlots * blocks;
    countedUsed = beyond - (kStackSlots - 1) * (blocks - 1) + 1;
    return true;
}

inline bool countedPush(int64_t weight, bool again) {
    if (countedUsed + weight > kStackSlots) return countedPushBeyond(weight, again);
    countedUsed += weight;
    return true;
}

// Pops the counted stack back to a depth it had, dropping the blocks emptied on the way.
[[gnu::noinline]] void countedPopBelow(int64_t depth) {
    int64_t blocks = countedBlocks(depth);
    counters.bytesInUse -= kCountedBlockBytes * (countedBlocks(countedDepth()) - blocks);
    countedBase = kStackSlots * (blocks - 1);
    countedUsed = depth - countedBase;
}

inline void countedPopTo(int64_t depth) {
    if (depth > countedBase) countedUsed = depth - countedBase;
    else countedPopBelow(depth);
}

// A slot may stand for bytes that are counted in use although no block holds them (see
// countedBytesSlot in workspace.h).
inline bool isCountedBytes(Value e) { return reinterpret_cast<uintptr_t>(e) & 1; }
inline int32_t countedBytesOf(Value e) { return int32_t(reinterpret_cast<uintptr_t>(e) >> 1); }

[[gnu::noinline]] bool newStackBlock(int64_t depth) {
    void* host = allocateBlock(kStackHostBytes);
    if (!host) {
        signalError(E_WS_FULL);
        return false;
    }
    // A stack block owns nothing: each registration is popped on its own.
    Value block = headerIn(host, CONTAINER_PREFIX_BYTES);
    ownershipWord(block) = 0;
    block->type = T_BOX;
    block->refCount = 1;
    block->count = kStackSlots;
    block->rank = 1;
    shapeData(block)[0] = kStackSlots;
    boxesOf(block)[0] = stackBlock;
    stackBlock = block;
    stackSlots = boxesOf(block);
    stackDepths = depthsOf(block);
    stackDepths[0] = depth << 1;
    stackBase += kStackSlots;
    stackUsed = 1;
    return true;
}

// Stores x, and nothing inside it, in the next slot of the temporaries stack, where it counts as
// `weight` registrations. `whole` says whether the registration stands for x with everything it
// holds (all but the first registration of a fresh block, made before it holds anything); it is
// kept in the low bit beside the depth. A result that keepResult registers again may need a new
// block even while an error is pending: the release just before it can give back the block in
// which its old slot lay.
inline Value registerBlock(Value x, int64_t weight, bool whole, bool again = false) {
    int64_t depth = countedDepth();
    if (!countedPush(weight, again)) return nullptr;
    if (stackUsed == kStackSlots && !newStackBlock(depth)) return nullptr;
    stackDepths[stackUsed] = depth << 1 | int64_t(whole);
    stackSlots[stackUsed++] = x;
    return x;
}

void dropStackBlock() {
    Value exhausted = stackBlock;
    stackBlock = boxesOf(exhausted)[0];
    stackSlots = stackBlock ? boxesOf(stackBlock) : nullptr;
    stackDepths = stackBlock ? depthsOf(stackBlock) : nullptr;
    stackUsed = kStackSlots;
    stackBase -= kStackSlots;
    freeBlock(hostBlockOf(exhausted, CONTAINER_PREFIX_BYTES), kStackHostBytes);
}

// The registrations that the counted stack makes for x: x itself and, along every path, what it
// holds. An adopted container keeps the figure from its adoption, when its contents were settled.
int64_t registrationWeight(Value x) {
    if (!(x->type & REFERENCE_MASK)) return 1;
    if (ownsContents(x) && pathWeightWord(x)) return pathWeightWord(x);
    int64_t weight = 1;
    forEachChild(x, [&weight](Value child) { weight += registrationWeight(child); });
    return weight;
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
    if (const TypeSizes* sizes = sizesOf(type)) return logicalBytesOf(sizes->logical, sizes->extra, count, rank);
    int32_t extra = (type & NUL_TERMINATED_MASK) ? 1 : 0;
    return logicalBytesOf(elementSize(type), extra, count, rank);
}

namespace {

// The whole of allocArray, for what its common path below leaves to it.
[[gnu::noinline]] Value allocArrayInGeneral(uint32_t type, int32_t count, int32_t rank, const int32_t* shapeSource) {
    if (rank > MAX_RANK || rank < 0 || count < 0) return fail(E_LIMIT);
    const TypeSizes* sizes = sizesOf(type);
    int32_t bytes = sizes ? logicalBytesOf(sizes->logical, sizes->extra, count, rank) : arrayBytes(type, count, rank);
    if (!fitsValueLimit(bytes)) return fail(E_LIMIT);
    if (session.errorCode != 0) return nullptr;
    size_t physical = sizes ? physicalBytesOf(*sizes, count, rank) : physicalBytes(type, count, rank);
    void* host = takeBlock(physical);
    if (!host) return fail(E_WS_FULL);
    countAllocatedBytes(bytes);
    Value block = headerIn(host, (type & REFERENCE_MASK) ? CONTAINER_PREFIX_BYTES : 0);
    // A fresh container borrows what it is given; a symbol table owns its bindings from the start.
    if (type & REFERENCE_MASK) {
        std::memset(host, 0, physical);
        ownershipWord(block) = type == T_SYMTAB;
    }
    block->refCount = 1;
    block->count = count;
    block->rank = rank;
    // Registered with type 0, which contains nothing, so no uninitialised data is walked.
    block->type = 0;
    bool registered = registerBlock(block, 1, false) != nullptr;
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

}  // namespace

namespace {

// The short paths (takeFreeSmallBlock, registerLeanBlock in workspace.h) are taken once the class
// has a free block and both stacks have room (leanRoom).
inline bool leanRoom() { return roomForRegistrations(1); }


// The common case is a type code without references whose block is small, with a free block of
// its class and room in the current slots of both stacks. Such a block is within every setting of
// the largest value, and its element size is its stored size; it is made here as the general path
// makes it, with the same figures and registrations. Everything else goes to the general path.
// Inlined into allocArray and, with its rank known, into allocList.
[[gnu::always_inline]] inline Value allocLean(uint32_t type, int32_t count, int32_t rank, const int32_t* shapeSource) {
    const TypeSizes& sizes = sizesOfLowestBit(type);
    bool plainCode = ((type & (type - 1)) | (type & REFERENCE_MASK)) == 0 && sizes.logical != 0;
    constexpr uint32_t kLeanCount = block_lists::kSmallClassLimit;
    if (block_lists::kHostBlocks || !plainCode || uint32_t(rank) > uint32_t(MAX_RANK) || uint32_t(count) > kLeanCount)
        return allocArrayInGeneral(type, count, rank, shapeSource);
    size_t dataBytes = size_t(count) * sizes.logical + sizes.extra;
    size_t physical = leafPhysicalBytes(dataBytes, uint32_t(rank));
    if (physical > block_lists::kSmallClassLimit) return allocArrayInGeneral(type, count, rank, shapeSource);
    static_assert(16 + 4 * MAX_RANK + block_lists::kSmallClassLimit <= MAX_BLOCK_BYTES, "small blocks fit every limit");
    if (session.errorCode != 0) return nullptr;
    size_t index = (physical - 1) / block_lists::kSmallClassStep;
    if (!block_lists::freeLists[index] || !leanRoom()) return allocArrayInGeneral(type, count, rank, shapeSource);
    void* node = takeFreeSmallBlock(index, leafLogicalBytes(dataBytes, uint32_t(rank)));
    Value block = registerLeanBlock(reinterpret_cast<Value>(node), type, count, rank);
    if (type & NUL_TERMINATED_MASK) (reinterpret_cast<char*>(block) + dataOffset(rank))[count] = 0;
    if (rank == 1) shapeData(block)[0] = count;
    else if (rank > 0 && shapeSource) std::memcpy(shapeData(block), shapeSource, 4 * size_t(rank));
    return block;
}

}  // namespace

Value allocArray(uint32_t type, int32_t count, int32_t rank, const int32_t* shapeSource) {
    return allocLean(type, count, rank, shapeSource);
}

Value allocList(uint32_t type, int32_t count) { return allocLean(type, count, 1, nullptr); }

Value allocSmallContainer(uint32_t type, int32_t count, int32_t rank) {
    const TypeSizes* sizes = sizesOf(type);
    if (block_lists::kHostBlocks || !sizes || !(type & REFERENCE_MASK) || uint32_t(rank) > 1 || count < 0)
        return allocArrayInGeneral(type, count, rank, nullptr);
    size_t physical = physicalBytesOf(*sizes, count, rank);
    ptrdiff_t index = block_lists::smallClass(physical);
    if (index < 0 || !block_lists::freeLists[index] || !leanRoom()) return allocArrayInGeneral(type, count, rank, nullptr);
    static_assert(16 + 4 + CONTAINER_PREFIX_BYTES + block_lists::kSmallClassLimit <= MAX_BLOCK_BYTES,
                  "small blocks fit every limit");
    if (session.errorCode != 0) return nullptr;
    void* node = takeFreeSmallBlock(size_t(index), logicalBytesOf(sizes->logical, sizes->extra, count, rank));
    std::memset(node, 0, physical);
    Value block = headerIn(node, sizes->prefix);
    // A fresh container borrows what it is given; a symbol table owns its bindings from the start.
    ownershipWord(block) = type == T_SYMTAB;
    registerLeanBlock(block, type, count, rank);
    if (rank == 1) shapeData(block)[0] = count;
    return block;
}

// A verb, adverb or conjunction type code (a function block of a class of its own).
inline bool isOneFunctionClass(uint32_t type) { return (type & FUNCTION_MASK) != 0 && (type & (type - 1)) == 0; }

// A small block taken for a function, with the words that allocSmallContainer clears: the
// ownership word and path weight (a fresh function borrows its operands) and the body; the header
// is written in full when it is registered.
inline Value clearedFunctionBlock(void* node) {
    constexpr size_t bodyBytes = typeSizesOfBit(__builtin_ctz(T_VERB)).stored;
    uint64_t* words = static_cast<uint64_t*>(node);
    words[0] = 0;
    uint64_t* body = words + (CONTAINER_PREFIX_BYTES + dataOffset(0)) / 8;
    for (size_t i = 0; i < bodyBytes / 8; ++i) body[i] = 0;
    return headerIn(node, CONTAINER_PREFIX_BYTES);
}

Value allocFunctionBlock(uint32_t type) {
    constexpr TypeSizes sizes = typeSizesOfBit(__builtin_ctz(T_VERB));
    static_assert(typeSizesOfBit(__builtin_ctz(T_ADVERB)).stored == sizes.stored &&
                      typeSizesOfBit(__builtin_ctz(T_CONJ)).stored == sizes.stored,
                  "every class of function has the same body");
    constexpr int32_t bytes = logicalBytesOf(sizes.logical, sizes.extra, 1, 0);
    constexpr size_t physical = physicalBytesOf(sizes, 1, 0);
    static_assert(physical == CONTAINER_PREFIX_BYTES + size_t(dataOffset(0)) + sizes.stored, "prefix, header, body");
    if constexpr (block_lists::kHostBlocks) {
        return allocSmallContainer(type, 1, 0);
    } else {
        static_assert(physical <= block_lists::kSmallClassLimit, "a small block");
        constexpr size_t index = (physical - 1) / block_lists::kSmallClassStep;
        if (!isOneFunctionClass(type) || !block_lists::freeLists[index] || !leanRoom())
            return allocSmallContainer(type, 1, 0);
        if (session.errorCode != 0) return nullptr;
        return registerLeanBlock(clearedFunctionBlock(takeFreeSmallBlock(index, bytes)), type, 1, 0);
    }
}

bool allocTextAndFunction(Value name, uint32_t type, Value& text, Value& function) {
    constexpr TypeSizes sizes = typeSizesOfBit(__builtin_ctz(T_VERB));
    constexpr int32_t functionBytes = logicalBytesOf(sizes.logical, sizes.extra, 1, 0);
    constexpr size_t functionPhysical = physicalBytesOf(sizes, 1, 0);
    if constexpr (block_lists::kHostBlocks) {
        return false;
    } else {
        int32_t count = name->count;
        if (count < 2 || count > 7 || !isOneFunctionClass(type) || session.errorCode != 0 || !roomForRegistrations(2))
            return false;
        // The text: a character list of 2 to 7 items, its data and NUL within one double word.
        size_t textData = size_t(count) + 1;
        size_t textPhysical = leafPhysicalBytes(textData, 1);
        static_assert(leafPhysicalBytes(8, 1) <= block_lists::kSmallClassLimit &&
                          functionPhysical <= block_lists::kSmallClassLimit,
                      "small blocks");
        static_assert((leafPhysicalBytes(8, 1) - 1) / block_lists::kSmallClassStep !=
                          (functionPhysical - 1) / block_lists::kSmallClassStep,
                      "the text and the function come from different classes");
        size_t textIndex = (textPhysical - 1) / block_lists::kSmallClassStep;
        constexpr size_t functionIndex = (functionPhysical - 1) / block_lists::kSmallClassStep;
        if (!block_lists::freeLists[textIndex] || !block_lists::freeLists[functionIndex]) return false;
        Value t = registerLeanBlock(static_cast<Value>(takeFreeSmallBlock(textIndex, leafLogicalBytes(textData, 1))),
                                    T_CHAR, count, 1);
        shapeData(t)[0] = count;
        // The name's characters and its NUL, copied as one word as formedNameText copies them.
        std::memcpy(dataOf(t), dataOf(name), 8);
        function = registerLeanBlock(clearedFunctionBlock(takeFreeSmallBlock(functionIndex, functionBytes)), type, 1, 0);
        text = t;
        return true;
    }
}

Value allocSymbolTable(int32_t capacity) {
    // A kept table of this capacity is taken as allocSmallContainer takes a free block of its
    // class: counted, then registered in the current slots of both stacks; its slots are empty.
    if (keptTableCount > 0 && keptTables[keptTableCount - 1]->count == capacity && session.errorCode == 0 &&
        leanRoom()) {
        Value table = keptTables[--keptTableCount];
        countAllocatedBytes(tableLogicalBytes(capacity));
        ownershipWord(table) = 1;
        pathWeightWord(table) = 0;
        registerLeanBlock(table, T_SYMTAB, capacity, 1);
        shapeData(table)[0] = capacity;
        return table;
    }
    return allocSmallContainer(T_SYMTAB, capacity, 1);
}

// The general allocation of one atom, kept out of line so that the inline path needs no frame.
Value temporaries::allocSingleInGeneral(uint32_t type, int32_t rank) {
    static const int32_t unitShape[1] = {1};
    return allocArray(type, 1, rank, unitShape);
}

namespace {

// allocSingle's sizes, worked out in workspace.h, are those of the general path.
template <uint32_t Type, int32_t Rank>
constexpr bool singleSizesAgree() {
    constexpr TypeSizes sizes = typeSizesOfBit(__builtin_ctz(Type));
    constexpr int32_t size = temporaries::atomElementBytes(Type);
    constexpr int32_t extra = (Type & NUL_TERMINATED_MASK) ? 1 : 0;
    return sizes.logical == size && sizes.stored == size && sizes.extra == extra && sizes.prefix == 0 &&
           logicalBytesOf(sizes.logical, sizes.extra, 1, Rank) == 4 * (4 + Rank + (size + extra + 3) / 4) &&
           physicalBytesOf(sizes, 1, Rank) == ((size_t(dataOffset(Rank)) + size + extra + 7) & ~size_t(7));
}
static_assert(singleSizesAgree<T_BOOL, 0>() && singleSizesAgree<T_BOOL, 1>() && singleSizesAgree<T_CHAR, 0>() &&
              singleSizesAgree<T_CHAR, 1>() && singleSizesAgree<T_INT, 0>() && singleSizesAgree<T_INT, 1>() &&
              singleSizesAgree<T_FLOAT, 0>() && singleSizesAgree<T_FLOAT, 1>() && singleSizesAgree<T_COMPLEX, 0>() &&
              singleSizesAgree<T_COMPLEX, 1>(), "allocSingle sizes its blocks as the general path does");

}  // namespace

void adoptContents(Value x) {
    int64_t weight = 1;
    forEachChild(x, [&weight](Value child) {
        retain(child);
        weight += registrationWeight(child);
    });
    ownershipWord(x) = 1;
    pathWeightWord(x) = uint32_t(std::min<int64_t>(weight, UINT32_MAX));
}

void freeReleased(Value x) { freeWithContents(x); }

void releaseContents(Value x) {
    if (!(x->type & REFERENCE_MASK) || !ownsContents(x)) return;
    forEachChild(x, [](Value child) { release(child); });
    std::memset(dataOf(x), 0, size_t(x->count) * size_t(storedElementSize(x->type)));
}

Value refillableCell(Value cell) {
    if (cell->refCount > 1) return allocArray(cell->type, cell->count, cell->rank, shapeData(cell));
    if ((cell->type & REFERENCE_MASK) && ownsContents(cell)) {
        forEachChild(cell, [](Value child) { release(child); });
        ownershipWord(cell) = 0;
    }
    return cell;
}

Value pushTemporary(Value x) {
    if (!x) return nullptr;
    return registerBlock(x, registrationWeight(x), true);
}

namespace {

// releaseTo for a mark below the current block of the temporaries stack, dropping the blocks
// emptied on the way.
[[gnu::noinline]] void releaseAcrossBlocks(int32_t mark) {
    int64_t depth = -1;  // the counted depth before the last slot popped, with its low bit
    // The stack's position is kept in locals while slots are popped: freeing a block never
    // touches the stack, but a store through a block's count could otherwise be a store to the
    // stack's globals, which would then be read again for every slot.
    int32_t used = stackUsed;
    int32_t base = stackBase;
    Value* slots = stackSlots;
    int64_t* depths = stackDepths;
    while (base + used > mark) {
        if (used <= 1) {
            depth = depths[0];
            dropStackBlock();
            used = stackUsed;
            base = stackBase;
            slots = stackSlots;
            depths = stackDepths;
            continue;
        }
        // The slots of this block above the mark, from the top down.
        int32_t stop = mark - base > 1 ? mark - base : 1;
        do {
            Value e = slots[--used];
            if (!e) continue;
            if (isCountedBytes(e)) counters.bytesInUse -= countedBytesOf(e);
            else if (--e->refCount == 0) freeWithContents(e);
        } while (used > stop);
        depth = depths[used];
    }
    stackUsed = used;
    if (depth >= 0) countedPopTo(depth >> 1);
}

}  // namespace

// The usual release lies within the current block: its slots above the mark popped in one loop,
// then the counted stack back to the depth before the lowest of them.
int32_t releaseTo(int32_t mark) {
    int32_t used = stackUsed;
    int32_t low = mark - stackBase;  // the lowest slot to pop
    if (low >= used) return mark;
    if (low < 1) {
        releaseAcrossBlocks(mark);
        return mark;
    }
    // The stack stands at the mark before the slots are popped: freeing a block never reads it.
    // Only the two ends of the popped slots live across the frees.
    stackUsed = low;
    Value* stop = stackSlots + low;
    Value* top = stackSlots + used;
    do {
        Value e = *--top;
        if (isCountedBytes(e)) counters.bytesInUse -= countedBytesOf(e);
        else if (e && --e->refCount == 0) freeWithContents(e);
    } while (top != stop);
    countedPopTo(stackDepths[stackUsed] >> 1);
    return mark;
}

namespace {

// keepResult in the usual case, without popping and pushing again: x holds no references and
// sits in the top slot of the current block, every slot between the mark and it stands only for
// counted bytes (or is empty), and the counted depth of the lowest of them lies in the counted
// stack's current block, with room for one more registration after it. The release
// would give back those bytes and x's own registration (x survives it, being retained), and the
// new registration would take the lowest of the popped slots at its counted depth; so x moves
// there. False, with nothing changed, in any other case.
inline bool keepInPlace(Value x, int32_t mark) {
    int32_t top = stackUsed - 1;
    int32_t low = mark - stackBase;  // the lowest slot the release would pop
    if (low < 1 || low > top || stackSlots[top] != x || (x->type & REFERENCE_MASK)) return false;
    int64_t depth = stackDepths[low] >> 1;
    if (depth <= countedBase || depth - countedBase >= kStackSlots) return false;
    int64_t bytes = 0;
    for (int32_t i = low; i < top; ++i) {
        Value e = stackSlots[i];
        if (e && !isCountedBytes(e)) return false;
        if (e) bytes += countedBytesOf(e);
    }
    counters.bytesInUse -= bytes;
    stackSlots[low] = x;
    stackDepths[low] = depth << 1 | 1;
    stackUsed = low + 1;
    countedUsed = depth - countedBase + 1;
    return true;
}

}  // namespace

namespace {

[[gnu::noinline]] Value releaseAndKeep(Value x, int32_t mark) {
    retain(x);
    releaseTo(mark);
    return x ? registerBlock(x, registrationWeight(x), true, true) : nullptr;
}

}  // namespace

Value keepResult(Value x, int32_t mark) {
    if (x && keepInPlace(x, mark)) return x;
    return releaseAndKeep(x, mark);
}

namespace {

// copyArray of an atom of rank 0 without references: the block made by allocSingle, which makes it
// as allocArray does, and its one element copied.
template <uint32_t Type>
inline Value copyAtom(Value x) {
    Value z = allocSingle<Type, 0>();
    if (z) std::memcpy(dataOf(z), dataOf(x), size_t(temporaries::atomElementBytes(Type)));
    return z;
}

// copyArray of a block without references, atoms of the common types made in line.
inline Value copyLeaf(Value x) {
    if (x->rank == 0 && x->count == 1) {
        switch (x->type) {
        case T_INT: return copyAtom<T_INT>(x);
        case T_FLOAT: return copyAtom<T_FLOAT>(x);
        case T_BOOL: return copyAtom<T_BOOL>(x);
        case T_CHAR: return copyAtom<T_CHAR>(x);
        default: break;
        }
    }
    return copyArray(x);
}

}  // namespace

Value keepCountedCopy(Value x, int32_t mark, int32_t bytes, bool registered) {
    retain(x);
    releaseTo(mark);
    if (!registered) counters.bytesInUse -= bytes;
    if (x->refCount == 1) return registerBlock(x, 1, true, true);
    // Something else holds x, so the copy would have outlived the release beside it.
    Value copy = copyLeaf(x);
    release(x);
    if (copy) counters.bytesAllocatedTotal -= bytes;
    return copy;
}

void countVanishedTemporaries(int32_t bytes, int32_t registrations, int32_t keptBytes) {
    countAllocatedBytes(bytes);
    // Registrations that fit in the counted stack's current block leave no trace once released.
    if (countedUsed + registrations > kStackSlots) {
        int64_t depth = countedDepth();
        if (!countedPushBeyond(registrations, false)) return;
        countedPopTo(depth);
    }
    counters.bytesInUse -= bytes - keptBytes;
    if (keptBytes) (void)registerBlock(countedBytesSlot(keptBytes), 1, false);
}

namespace {

// pushTemporaryAfterVanished when the kept bytes' registration and x's (of `weight`) fit in the
// current blocks of both stacks, as the caller has checked: neither makes or drops a block, and
// the two calls come to these additions.
inline Value pushInPlaceAfterVanished(Value x, int64_t weight, int32_t bytes, int32_t keptBytes) {
    counters.bytesAllocatedTotal += bytes;
    int64_t peak = counters.bytesInUse + bytes;
    if (peak > counters.sentenceHighWater) counters.sentenceHighWater = peak;
    counters.bytesInUse = peak - (bytes - keptBytes);
    int64_t depth = countedDepth();
    int32_t used = stackUsed;
    stackDepths[used] = depth << 1;
    stackSlots[used] = countedBytesSlot(keptBytes);
    stackDepths[used + 1] = (depth + 1) << 1 | 1;
    stackSlots[used + 1] = x;
    stackUsed = used + 2;
    countedUsed += 1 + weight;
    return x;
}

}  // namespace

Value pushTemporaryAfterVanished(Value x, int32_t bytes, int32_t registrations, int32_t keptBytes) {
    int64_t weight = registrationWeight(x);
    // Both registrations in place when they fit in the current blocks of both stacks.
    if (keptBytes > 0 && countedUsed + std::max<int64_t>(registrations, 1 + weight) <= kStackSlots &&
        stackUsed + 2 <= kStackSlots)
        return pushInPlaceAfterVanished(x, weight, bytes, keptBytes);
    countVanishedTemporaries(bytes, registrations, keptBytes);
    return pushTemporary(x);
}

namespace {

[[gnu::noinline]] Value pushNamedNounInGeneral(Value x, int32_t length) {
    VanishedNameText text = vanishedNameText(length);
    return pushTemporaryAfterVanished(retain(x), text.bytes, text.registrations, text.keptBytes);
}

}  // namespace

// pushNamedNoun for a noun without references (one registration, and retaining it adopts
// nothing) when both registrations fit in the current blocks of both stacks: the additions of
// pushTemporaryAfterVanished, with the text's figures for the length worked out here.
Value pushNamedNoun(Value x, int32_t length) {
    if ((x->type & REFERENCE_MASK) || countedUsed + 2 > kStackSlots || stackUsed + 2 > kStackSlots)
        return pushNamedNounInGeneral(x, length);
    ++x->refCount;
    VanishedNameText text = vanishedNameText(length);
    return pushInPlaceAfterVanished(x, 1, text.bytes, text.keptBytes);
}

void countVanishedTemporary(int32_t bytes) {
    countAllocatedBytes(bytes);
    if (!countedPush(1, false)) return;
    countedPopTo(stackDepths[stackUsed - 1] >> 1);
    (void)countedPush(1, true);
    counters.bytesInUse -= bytes;
}

void temporaries::countTemporaryInGeneral(int32_t bytes) {
    if (session.errorCode != 0) return;  // errorPending(), without the call
    countAllocatedBytes(bytes);
    (void)registerBlock(countedBytesSlot(bytes), 1, false);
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

namespace {

// A number for each of a set of values, in open addressing over scratch space, as many as the
// workspace has containers; an addition the host refuses is "ws full".
class ValueCounts {
public:
    struct Slot {
        Value key;  // null: free
        int64_t count;
    };
    // The slot of x, or null.
    const Slot* find(Value x) const {
        if (slots_.empty()) return nullptr;
        for (size_t i = start(x);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].key == x) return &slots_[i];
            if (!slots_[i].key) return nullptr;
        }
    }
    // Adds x, not yet held; false after "ws full".
    [[nodiscard]] bool add(Value x, int64_t count) {
        if (2 * (used_ + 1) > slots_.size() && !grow()) return false;
        place({x, count});
        ++used_;
        return true;
    }
    template <class F>
    void forEach(F f) const {
        for (const Slot& slot : slots_)
            if (slot.key) f(slot.key, slot.count);
    }

private:
    size_t start(Value x) const {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(x)) >> 4) * 0x9e3779b97f4a7c15ull >> 17) & (slots_.size() - 1);
    }
    // Into the first free slot from the key's start.
    void place(const Slot& slot) {
        size_t i = start(slot.key);
        while (slots_[i].key) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = slot;
    }
    [[nodiscard]] bool grow() {
        ScratchArray<Slot> old;
        old.swap(slots_);
        if (!slots_.allocate(old.size() ? 2 * old.size() : 64, Slot{nullptr, 0})) return false;
        for (const Slot& slot : old)
            if (slot.key) place(slot);
        return true;
    }
    ScratchArray<Slot> slots_;  // a power of two of them, at most half in use
    size_t used_ = 0;
};

// The references to y along every path from `from`, memoised for containers. A container passes
// them on only once it owns its contents; symbol tables are counted as holders of their own.
// A memo the host refuses to hold sets `refused`, the error signalled.
struct PathCounter {
    Value y;
    ValueCounts memo;
    bool refused = false;

    int64_t from(Value x) {
        if (x == y) return 1;
        if (refused || !(x->type & REFERENCE_MASK) || x->type == T_SYMTAB || !ownsContents(x)) return 0;
        if (const ValueCounts::Slot* known = memo.find(x)) return known->count;
        int64_t paths = 0;
        forEachChild(x, [this, &paths](Value child) { paths += from(child); });
        if (!refused && !memo.add(x, paths)) refused = true;
        return paths;
    }
};

}  // namespace

int64_t countedReferences(Value y, const Value* holders, int32_t holderCount) {
    PathCounter paths{y, {}};
    int64_t total = 0;
    int64_t direct = 0;  // the counts of y that the walk sees
    ValueCounts tables;
    auto holdTable = [&](Value table) {
        if (!table || paths.refused || tables.find(table)) return;
        if (!tables.add(table, 0)) {
            paths.refused = true;
            return;
        }
        for (int32_t i = 0; i < table->count; ++i)
            if (Value v = entriesOf(table)[i].value) {
                total += paths.from(v);
                direct += v == y;
            }
    };
    holdTable(session.globalTable);
    for (Value block = stackBlock; block; block = boxesOf(block)[0]) {
        int32_t used = block == stackBlock ? stackUsed : kStackSlots;
        for (int32_t i = 1; i < used; ++i) {
            Value e = boxesOf(block)[i];
            if (!e || isCountedBytes(e)) continue;
            if (e->type == T_SYMTAB) holdTable(e);
            bool whole = depthsOf(block)[i] & 1;
            total += whole ? paths.from(e) : int64_t(e == y);
            direct += e == y;
        }
    }
    for (int32_t i = 0; i < holderCount; ++i) total += paths.from(holders[i]);
    // Containers that own y count once each in its own count, as do holders the walk cannot see.
    if (paths.refused) return -1;
    paths.memo.forEach([&](Value container, int64_t count) {
        if (count != 0) forEachChild(container, [&](Value child) { direct += child == y; });
    });
    return total + std::max<int64_t>(0, y->refCount - direct);
}

int64_t liveBlockCount() { return liveHostBlocks(); }
