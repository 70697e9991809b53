// Workspace blocks: allocation with the largest-value (65520 bytes by default) and rank-127 limits, the counters that
// report workspace use, reference counts that walk into containers, and the temporaries stack
// that owns every fresh value until a longer-lived holder retains it.
#pragma once
#include "arrays/array.h"

// Sums of logical block sizes: 64-bit, since with the largest-value setting raised a few values
// together exceed 2^31 bytes.
struct WorkspaceCounters {
    int64_t bytesInUse = 0;
    int64_t bytesAllocatedTotal = 0;
    int64_t sentenceHighWater = 0;
};
extern WorkspaceCounters counters;

[[nodiscard]] Value allocArray(uint32_t type, int32_t count, int32_t rank, const int32_t* shapeSource);
[[nodiscard]] inline Value allocArrayNoShape(uint32_t type, int32_t count, int32_t rank) {
    return allocArray(type, count, rank, nullptr);
}
// A list (rank 1) or scalar (rank 0) without needing a shape source.
[[nodiscard]] inline Value allocList(uint32_t type, int32_t count) { return allocArray(type, count, 1, nullptr); }
[[nodiscard]] inline Value allocScalar(uint32_t type) { return allocArray(type, 1, 0, nullptr); }

Value retainWithContents(Value x);
bool releaseWithContents(Value x);
// A value that holds no references, and survives a release, is counted here without a call.
inline Value retain(Value x) {
    if (x && !(x->type & REFERENCE_MASK)) {
        ++x->refCount;
        return x;
    }
    return retainWithContents(x);
}
// Returns true when x itself was freed.
inline bool release(Value x) {
    if (x && !(x->type & REFERENCE_MASK) && x->refCount > 1) {
        --x->refCount;
        return false;
    }
    return releaseWithContents(x);
}
Value pushTemporary(Value x);

int32_t tempMark();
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
