// Nouns across the library's boundary: reading a name, describing a value, making a noun from
// C data, assigning it, and the picture of a value.
#include <cstring>
#include "api/library_state.h"
#include "arrays/constructors.h"
#include "arrays/workspace.h"
#include "core/errors.h"
#include "core/state.h"
#include "format/display.h"
#include "words/symbols.h"

namespace {

// The checked name of a C string, or null with "ill-formed name" pending.
Value nameOf(const char* text) {
    Value name = nameFromText(charListFromC(text));
    // An error already pending, such as one from building the text, is kept; only a refusal
    // without one becomes "ill-formed name".
    if (!name && !errorPending()) signalError(E_ILL_NAME);
    return name;
}

// Accepts exactly one noun bit: 0x4 passes, 0x5 fails because 5 & 4 is not 0, and 0x40, a verb,
// lies outside the mask.
bool isNounType(uint32_t type) { return type != 0 && (type & NOUN_MASK) == type && (type & (type - 1)) == 0; }

// The element count of a shape, or -1 when a length is negative; "limit error" past 32 bits.
int64_t elementCount(int32_t rank, const int32_t* shape) {
    int64_t count = 1;
    for (int32_t i = 0; i < rank; ++i) {
        if (shape[i] < 0) return -1;
        // Both factors are at most 2^31 - 1, so the product fits in 64 bits and the check can
        // follow it.
        count *= shape[i];
        if (count > INT32_MAX) {
            signalError(E_LIMIT);
            // This 0 is no real count; the caller must look at errorPending first.
            return 0;
        }
    }
    return count;
}

bool fillNoun(Value z, const void* data) {
    int32_t n = z->count;
    if (z->type == T_BOX) {
        auto* items = static_cast<const QuarnValue* const*>(data);
        for (int32_t i = 0; i < n; ++i) {
            // Each item keeps a registration of its own, so a box outlives a reassigned name.
            if (!items[i] || !pushTemporary(retain(fromHandle(items[i])))) return false;
            boxesOf(z)[i] = fromHandle(items[i]);
        }
        return true;
    }
    if (z->type == T_BOOL) {
        auto* bytes = static_cast<const uint8_t*>(data);
        for (int32_t i = 0; i < n; ++i)
            if (bytes[i] > 1) return fail(E_DOMAIN) != nullptr;
    }
    // An empty noun may come with null data, which memcpy must not be given even for 0 bytes. The
    // size is computed in size_t because count times element size can pass 32 bits.
    if (n > 0) std::memcpy(dataOf(z), data, size_t(n) * size_t(elementSize(z->type)));
    return true;
}

}  // namespace

extern "C" {

int quarnReadName(const char* name, const QuarnValue** value) {
    if (!name || !value) return QUARN_BAD_ARGUMENT;
    *value = nullptr;
    return statusOfCall([&] {
        Value text = nameOf(name);
        if (!text) return;
        Value v = lookupIn(text, session.globalTable);
        if (!v) signalError(E_VALUE);
        *value = asHandle(v);
    });
}

int quarnDescribe(const QuarnValue* value, QuarnNoun* noun) {
    if (!value || !noun) return QUARN_BAD_ARGUMENT;
    // No job is sent to the interpreter thread here, so the check statusOfCall would make is made
    // directly. The view points into the value itself.
    if (!libraryRunning()) return QUARN_NOT_CREATED;
    Value v = fromHandle(value);
    bool isNoun = (v->type & NOUN_MASK) != 0;
    *noun = QuarnNoun{v->type, v->rank, v->count, shapeData(v), isNoun ? dataOf(v) : nullptr};
    return QUARN_OK;
}

int quarnMakeNoun(uint32_t type, int32_t rank, const int32_t* shape, const void* data, const QuarnValue** value) {
    if (!value || !isNounType(type) || rank < 0 || (rank > 0 && !shape)) return QUARN_BAD_ARGUMENT;
    *value = nullptr;
    // The job can leave only interpreter error codes, so misuse found inside it travels out
    // through this flag, which overrides the status.
    bool badArgument = false;
    int status = statusOfCall([&] {
        if (rank > MAX_RANK) {
            signalError(E_LIMIT);
            return;
        }
        int64_t count = elementCount(rank, shape);
        if (errorPending()) return;
        if (count < 0 || (count > 0 && !data)) {
            badArgument = true;
            return;
        }
        Value z = allocArray(type, int32_t(count), rank, shape);
        if (z && fillNoun(z, data)) *value = asHandle(z);
    });
    return badArgument ? QUARN_BAD_ARGUMENT : status;
}

int quarnAssign(const char* name, const QuarnValue* value) {
    if (!name || !value) return QUARN_BAD_ARGUMENT;
    return statusOfCall([&] {
        Value text = nameOf(name);
        // The result is dropped because statusOfCall reads a failure from the pending error.
        if (text) (void)assignName(text, fromHandle(value), session.globalTable);
    });
}

int quarnPicture(const QuarnValue* value, QuarnPicture* picture) {
    if (!value || !picture) return QUARN_BAD_ARGUMENT;
    *picture = QuarnPicture{0, 0, ""};
    return statusOfCall([&] {
        Value table = formatTable(fromHandle(value));
        // chars points into the table itself, so nothing is copied; on failure the empty 0 by 0
        // picture set above remains.
        if (table) *picture = QuarnPicture{shapeData(table)[0], shapeData(table)[1], charsOf(table)};
    });
}

}  // extern "C"
