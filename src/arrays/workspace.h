// Workspace blocks: allocation with the largest-value (65520 bytes by default) and rank-127 limits, the counters that
// report workspace use, reference counts that walk into containers, and the temporaries stack
// that owns every fresh value until a longer-lived holder retains it.
#pragma once
#include "arrays/array.h"
#include "arrays/block_allocator.h"
#include "core/state.h"

// Sums of logical block sizes: 64-bit, since with the largest-value setting raised a few values
// together exceed 2^31 bytes.
struct WorkspaceCounters {
    int64_t bytesInUse = 0;
    int64_t bytesAllocatedTotal = 0;
    int64_t sentenceHighWater = 0;
};
extern QUARN_HIDDEN WorkspaceCounters counters;

[[nodiscard]] Value allocArray(uint32_t type, int32_t count, int32_t rank, const int32_t* shapeSource);
[[nodiscard]] inline Value allocArrayNoShape(uint32_t type, int32_t count, int32_t rank) {
    return allocArray(type, count, rank, nullptr);
}
// allocArray(type, count, rank, nullptr) for a container of rank 0 or 1 (a function, a symbol
// table), taking a free block of its small class in one short path when both stacks have room.
// Same block, same figures, same registrations.
[[nodiscard]] Value allocSmallContainer(uint32_t type, int32_t count, int32_t rank);
// allocSmallContainer(type, 1, 0) for a function of any class, with its sizes known here and
// its block cleared word by word. Same block, same figures, same registrations.
[[nodiscard]] Value allocFunctionBlock(uint32_t type);
// The text that a function reference to a formed name of 2 to 7 characters holds (a character
// list of the name, as formedNameText makes it) and then allocFunctionBlock(type), in one step
// when both blocks' small classes have a free block, both stacks have room for the two
// registrations and no error is pending: the same blocks, figures and registrations as the two
// allocations one after the other. False, with nothing done, in any other case.
[[nodiscard]] bool allocTextAndFunction(Value name, uint32_t type, Value& text, Value& function);
// allocSmallContainer(T_SYMTAB, capacity, 1), taking a table that releaseBindings emptied and
// freeing kept (see freeContainer) when there is one. Same figures, same registrations.
[[nodiscard]] Value allocSymbolTable(int32_t capacity);

// A list (rank 1) or scalar (rank 0) without needing a shape source.
[[nodiscard]] Value allocList(uint32_t type, int32_t count);
[[nodiscard]] inline Value allocScalar(uint32_t type) { return allocArray(type, 1, 0, nullptr); }

// Reference counts. A fresh box or function value borrows its contents: they are kept alive by
// their own registrations on the temporaries stack, as long as the container is. The first time
// the container is retained (kept past a mark, stored in a name, a box or a function) it adopts
// them, retaining each once, and from then on holds one count per direct reference: retaining or
// releasing it never walks it, and freeing it releases what it holds. So a value shared along
// many paths costs one count per holder, never one per path. Symbol tables own their bindings
// from the start. Whether a container owns its contents is a word kept before its header.
constexpr int32_t CONTAINER_PREFIX_BYTES = 8;
inline uint32_t& ownershipWord(Value x) { return reinterpret_cast<uint32_t*>(x)[-2]; }
inline bool ownsContents(Value x) { return ownershipWord(x) != 0; }
// An adopted container's weight on the counted temporaries stack (see workspace.cpp): itself and
// everything it holds along every path; 0 when not known.
inline uint32_t& pathWeightWord(Value x) { return reinterpret_cast<uint32_t*>(x)[-1]; }
// The path weight word of a symbol table that no longer owns its bindings because every one of
// them was released (releaseBindings): such a table may be kept for reuse once freed.
constexpr uint32_t EMPTIED_TABLE_MARK = 0xe3e3e3e3u;
inline void markTableEmptied(Value table) {
    ownershipWord(table) = 0;
    pathWeightWord(table) = EMPTIED_TABLE_MARK;
}
void adoptContents(Value x);
void freeReleased(Value x);

inline Value retain(Value x) {
    if (!x) return nullptr;
    if ((x->type & REFERENCE_MASK) && !ownsContents(x)) adoptContents(x);
    ++x->refCount;
    return x;
}
// Returns true when x itself was freed.
inline bool release(Value x) {
    if (!x || --x->refCount != 0) return false;
    freeReleased(x);
    return true;
}
// Releases everything the container x holds as its own, in order, and empties it.
void releaseContents(Value x);
// Registers x alone: whatever it holds it owns, or is registered in its own right.
Value pushTemporary(Value x);
// A cell array that a loop fills anew for every cell, made ready for its next contents: if anyone
// but its registration still holds it, that holder keeps it and a fresh array of the same shape is
// returned; if it adopted its contents, it releases them first. Null when a fresh one cannot be had.
[[nodiscard]] Value refillableCell(Value cell);

// The workspace figures count the temporaries of the specified constructions, some of which are
// no longer made. These account for them where they would be made, without making them:
// countTemporary for one registered until its mark is released; countVanishedTemporaries for
// `registrations` that together held `bytes` and were released at once, `keptBytes` of them
// staying registered once (as keepResult keeps a result); countVanishedTemporary for one made
// beside the value just registered and released by keeping that value.
inline void countTemporary(int32_t bytes);
// arrayBytes of a character array and of a boxed list, for the accounting of temporaries in the
// interpreter's inner loop: header, shape, data (and a NUL after characters) in whole words.
constexpr int32_t charArrayBytes(int32_t count, int32_t rank) { return 4 * (4 + rank + (count + 4) / 4); }
constexpr int32_t boxListBytes(int32_t count) { return 4 * (5 + count); }
// arrayBytes of one integer at the given rank: header, shape, the integer.
constexpr int32_t intAtomArrayBytes(int32_t rank) { return 4 * (5 + rank); }
void countVanishedTemporaries(int32_t bytes, int32_t registrations, int32_t keptBytes);
void countVanishedTemporary(int32_t bytes);
// countVanishedTemporaries(bytes, registrations, keptBytes) and then pushTemporary(x), in one
// step where no stack block is made or dropped (registrations at most 2).
Value pushTemporaryAfterVanished(Value x, int32_t bytes, int32_t registrations, int32_t keptBytes);
// The text that nameFromText would make for a formed name of `length` characters and that a noun
// reference does not make: the list it trims the name into, and for one character the scalar it
// keeps instead. Its figures depend on the length alone.
struct VanishedNameText {
    int32_t bytes, registrations, keptBytes;
};
constexpr VanishedNameText vanishedNameText(int32_t length) {
    return length == 1 ? VanishedNameText{charArrayBytes(1, 1) + charArrayBytes(1, 0), 2, charArrayBytes(1, 0)}
                       : VanishedNameText{charArrayBytes(length, 1), 1, charArrayBytes(length, 1)};
}
// A noun found by a formed name of `length` characters, retained and registered after the
// figures of its vanished text: retain(x), then pushTemporaryAfterVanished with those figures.
Value pushNamedNoun(Value x, int32_t length);
// keepResult for a value without references whose copy, of `bytes` (arrayBytes of x), was
// counted with countTemporary just before the release: if only the keeping holds x once the
// temporaries are released, x itself stands for the copy (the original would have been freed);
// otherwise the copy is made now.
// With `registered` false the copy's bytes were counted in use by countCopyToKeep without a
// registration, and the release gives them back.
[[nodiscard]] Value keepCountedCopy(Value x, int32_t mark, int32_t bytes, bool registered);

// Where the temporaries stack stands: the slots and counted depths of its current block (see
// workspace.cpp), its position, and the depth of the counted stack as its current block's base and
// the registrations in it. Read here by the short paths that need no block made or dropped.
namespace temporaries {
constexpr int32_t kStackSlots = 2000;
extern QUARN_HIDDEN Value* stackSlots;
extern QUARN_HIDDEN int64_t* stackDepths;
extern QUARN_HIDDEN int32_t stackUsed;
extern QUARN_HIDDEN int32_t stackBase;
extern QUARN_HIDDEN int64_t countedBase;
extern QUARN_HIDDEN int64_t countedUsed;
}  // namespace temporaries

inline int32_t tempMark() { return temporaries::stackBase + temporaries::stackUsed; }
// Whether `n` more registrations of weight 1 fit in the current blocks of both stacks, so that
// none of them makes a block (nor would keeping one of them drop one).
inline bool roomForRegistrations(int32_t n) {
    return temporaries::countedUsed + n <= temporaries::kStackSlots && temporaries::stackUsed + n <= temporaries::kStackSlots;
}

// Counts `bytes` allocated and in use, raising the sentence's high-water mark: for every block
// made, and for a temporary that is counted without being made.
inline void countAllocatedBytes(int64_t bytes) {
    counters.bytesInUse += bytes;
    counters.bytesAllocatedTotal += bytes;
    if (counters.bytesInUse > counters.sentenceHighWater) counters.sentenceHighWater = counters.bytesInUse;
}

namespace temporaries {
// A slot of the temporaries stack that stands for `bytes` counted in use although no block holds
// them (a temporary that is no longer made): an odd word, the bytes above its low bit, given back
// when the slot is popped.
inline Value countedBytesSlot(int32_t bytes) { return reinterpret_cast<Value>((uintptr_t(uint32_t(bytes)) << 1) | 1); }
// countTemporary where a block of either stack may be made, or an error is pending.
[[gnu::noinline]] void countTemporaryInGeneral(int32_t bytes);
}  // namespace temporaries

// With room in the current blocks of both stacks, the registration takes their next slots and
// makes no block: the count and the registration come to these additions.
inline void countTemporary(int32_t bytes) {
    using namespace temporaries;
    if (session.errorCode != 0 || !roomForRegistrations(1)) return countTemporaryInGeneral(bytes);
    countAllocatedBytes(bytes);
    stackDepths[stackUsed] = (countedBase + countedUsed) << 1;
    stackSlots[stackUsed++] = countedBytesSlot(bytes);
    ++countedUsed;
}

// Temporaries counted one after the other with countTemporary and released together: with room
// for their registrations in the current blocks of both stacks, one slot stands for them all, the
// registrations and the bytes of each (the high-water mark is the same after the counts in turn as
// after their sum).
template <class... Bytes>
inline void countTemporariesTogether(Bytes... bytes) {
    using namespace temporaries;
    constexpr int32_t n = int32_t(sizeof...(Bytes));
    int64_t sum = (int64_t(bytes) + ...);
    if (session.errorCode != 0 || countedUsed + n > kStackSlots || stackUsed + 1 > kStackSlots || sum > INT32_MAX) {
        (countTemporary(bytes), ...);
        return;
    }
    countAllocatedBytes(sum);
    stackDepths[stackUsed] = (countedBase + countedUsed) << 1;
    stackSlots[stackUsed++] = countedBytesSlot(int32_t(sum));
    countedUsed += n;
}

// countTemporary for the copy of a result that keepCountedCopy keeps next, releasing the copy's
// registration with everything above the mark. When no error is pending and the counted stack's
// current block has room, that registration makes no block and its release leaves no trace but
// its bytes given back: its bytes alone are counted, and false is returned (no registration).
inline bool countCopyToKeep(int32_t bytes) {
    if (session.errorCode != 0 || temporaries::countedUsed + 1 > temporaries::kStackSlots) {
        countTemporary(bytes);
        return true;
    }
    countAllocatedBytes(bytes);
    return false;
}

namespace temporaries {
// allocArray(type, 1, rank, {1}), out of the line of allocSingle.
[[gnu::cold]] Value allocSingleInGeneral(uint32_t type, int32_t rank);
// The logical (and stored) size of an element of a type without references.
constexpr int32_t atomElementBytes(uint32_t type) {
    return type == T_BOOL || type == T_CHAR ? 1 : type == T_INT ? 4 : type == T_FLOAT ? 8 : type == T_COMPLEX ? 16 : 0;
}
}  // namespace temporaries

namespace temporaries {
// The short paths of allocation make a small block as the general path does, in fewer steps: the
// first free block of its class (which has one), counted, then registered in the current slots of
// both stacks (which have room).
[[gnu::always_inline]] inline void* takeFreeSmallBlock(size_t index, int64_t logicalBytes) {
    block_lists::FreeNode* node = block_lists::freeLists[index];
    block_lists::freeLists[index] = node->next;
    ++block_lists::liveBlocks;
    countAllocatedBytes(logicalBytes);
    return node;
}

[[gnu::always_inline]] inline Value registerLeanBlock(Value block, uint32_t type, int32_t count, int32_t rank) {
    block->type = type;
    block->refCount = 1;
    block->count = count;
    block->rank = rank;
    stackDepths[stackUsed] = (countedBase + countedUsed) << 1;
    stackSlots[stackUsed++] = block;
    ++countedUsed;
    return block;
}

// The last steps of allocSingle and allocShortList: the block taken and registered, with its
// shape and the NUL of a boolean or character list written.
[[nodiscard, gnu::always_inline]] inline Value takeSmallLeaf(size_t index, int64_t bytes, uint32_t type, int32_t count,
                                                              int32_t rank) {
    Value block = registerLeanBlock(static_cast<Value>(takeFreeSmallBlock(index, bytes)), type, count, rank);
    if (type & NUL_TERMINATED_MASK) (reinterpret_cast<char*>(block) + dataOffset(rank))[count] = 0;
    if (rank == 1) shapeData(block)[0] = count;
    return block;
}
}  // namespace temporaries

// allocArray(Type, 1, Rank, shape) for rank 0 or 1 (every shape entry 1) of a boolean, character,
// integer, floating or complex atom, without its general size computations: the block comes from
// its small class's free list and is registered in the current slots of both stacks. When either
// is wanting the general allocArray does the same work (and makes what is missing), so the block,
// the figures and both stacks end exactly as allocArray leaves them.
template <uint32_t Type, int32_t Rank>
[[nodiscard, gnu::always_inline]] inline Value allocSingle() {
    using namespace temporaries;
    constexpr int32_t size = atomElementBytes(Type);
    static_assert(size != 0 && (Rank == 0 || Rank == 1), "a single atom without references");
    constexpr int32_t extra = (Type & NUL_TERMINATED_MASK) ? 1 : 0;
    constexpr int64_t bytes = 4 * (4 + Rank + (size + extra + 3) / 4);
    constexpr size_t physical = (size_t(dataOffset(Rank)) + size + extra + 7) & ~size_t(7);
    // Every setting of the largest value admits the block (the setting is never below 65520).
    static_assert(bytes <= MAX_BLOCK_BYTES && physical <= block_lists::kSmallClassLimit, "a small block");
    constexpr size_t index = (physical - 1) / block_lists::kSmallClassStep;
    if (block_lists::kHostBlocks || session.errorCode != 0 || !block_lists::freeLists[index] || !roomForRegistrations(1))
        return allocSingleInGeneral(Type, Rank);
    return takeSmallLeaf(index, bytes, Type, 1, Rank);
}

// allocList(type, count) in line, for the lists that a loop's lines make on every run (the rest
// of a control list, a take or drop): a list of booleans, characters, integers, floating or
// complex numbers in a small block, from its class's free list, registered in the current slots
// of both stacks. Everything else, and a list whose class or stacks are wanting, goes to allocList,
// which makes the same block with the same figures.
[[nodiscard, gnu::always_inline]] inline Value allocShortList(uint32_t type, int32_t count) {
    using namespace temporaries;
    size_t size = size_t(atomElementBytes(type));  // 0 for a type with references
    size_t data = size_t(uint32_t(count)) * size + ((type & NUL_TERMINATED_MASK) ? 1 : 0);
    size_t physical = (size_t(dataOffset(1)) + data + 7) & ~size_t(7);
    if (block_lists::kHostBlocks || size == 0 || physical > block_lists::kSmallClassLimit || session.errorCode != 0)
        return allocList(type, count);
    size_t index = (physical - 1) / block_lists::kSmallClassStep;
    if (!block_lists::freeLists[index] || !roomForRegistrations(1)) return allocList(type, count);
    return takeSmallLeaf(index, int64_t(16 + 4 + ((data + 3) & ~size_t(3))), type, count, 1);
}

// One atom of any rank, every entry of shape being 1: allocSingle for rank 0 or 1.
template <uint32_t Type>
[[nodiscard]] inline Value allocOneAtom(int32_t rank, const int32_t* shape) {
    if (rank == 0) return allocSingle<Type, 0>();
    if (rank == 1) return allocSingle<Type, 1>();
    return allocArray(Type, 1, rank, shape);
}

int32_t releaseTo(int32_t mark);
Value keepResult(Value x, int32_t mark);

template <typename F>
inline void forEachChild(Value x, F&& callback);

[[nodiscard]] Value copyArray(Value x);
[[nodiscard]] Value deepCopy(Value x);
void copyElements(uint32_t type, int32_t n, void* dst, const void* src);
void fillElements(uint32_t type, int32_t n, void* dst, const void* src);

// Scope guard: release every temporary made since construction, keeping the result.
class TempScope {
public:
    TempScope() : mark_(tempMark()) {}
    TempScope(const TempScope&) = delete;
    TempScope& operator=(const TempScope&) = delete;
    int32_t mark() const { return mark_; }
    Value keep(Value result) { return keepResult(result, mark_); }
    void releaseAll() { releaseTo(mark_); }
private:
    int32_t mark_;
};

// The reference count that y, a value without references, would have if every holder of a
// container counted once on everything inside it along every path (as containers did before
// they held one count per direct reference): the holders are the temporaries stack, the symbol
// tables, the containers that own y and `holders`, functions held for a running application.
// -1 after "ws full", when the host refuses the memory the walk keeps.
int64_t countedReferences(Value y, const Value* holders, int32_t holderCount);

// Number of host blocks currently live (workspace blocks and stack blocks); for tests.
int64_t liveBlockCount();

#include "functions/function_body.h"

template <typename F>
inline void forEachChild(Value x, F&& callback) {
    switch (x->type) {
    case T_BOX: {
        Value* items = boxesOf(x);
        for (int32_t i = 0; i < x->count; ++i)
            if (items[i]) callback(items[i]);
        break;
    }
    case T_VERB: case T_ADVERB: case T_CONJ: {
        FunctionBody* body = dataAs<FunctionBody>(x);
        if (body->f) callback(body->f);
        if (body->g) callback(body->g);
        if (body->h) callback(body->h);
        break;
    }
    case T_SYMTAB: {
        SymbolEntry* entries = entriesOf(x);
        for (int32_t i = 0; i < x->count; ++i) {
            if (entries[i].name) callback(entries[i].name);
            if (entries[i].value) callback(entries[i].value);
        }
        break;
    }
    default: break;
    }
}
