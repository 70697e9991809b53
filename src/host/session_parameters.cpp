// Family 9 of m!:n, session parameters: the random seed, the script echo prefix, the
// box-drawing characters, the list of error messages and the largest value in bytes, each read by
// one service and set by the next.
#include <cstring>
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "host/foreign_services.h"
#include "core/errors.h"
#include "core/state.h"

namespace {

constexpr int32_t MAX_SEED = 2147483645;
constexpr int32_t MAX_ECHO_PREFIX = 20;
static_assert(sizeof(session.boxChars) == BOX_CHAR_COUNT, "eleven box-drawing characters");
static_assert(sizeof(session.echoPrefix) > MAX_ECHO_PREFIX, "room for the longest prefix and its NUL");

bool isTextItem(Value t) { return t->rank <= 1 && (t->type == T_CHAR || t->count == 0); }

// Stores y in the setting when it is one integer atom from low to high; anything else is a
// domain error.
Value setIntegerSetting(Value y, int32_t low, int32_t high, int32_t& setting) {
    if (y->count != 1 || !isNumeric(y)) return fail(E_DOMAIN);
    TempScope scope;
    Value n = convertOrDomain(T_INT, y);
    if (!n) return nullptr;
    int32_t value = intsOf(n)[0];
    if (value < low || value > high) return fail(E_DOMAIN);
    setting = value;
    return scope.keep(constants.emptyList);
}

}  // namespace

Value randomSeedQuery(Value, Value) { return scalarInt(session.randomSeed); }

Value randomSeedSet(Value y, Value) { return setIntegerSetting(y, 1, MAX_SEED, session.randomSeed); }

Value maxValueBytesQuery(Value, Value) { return scalarInt(session.maxValueBytes); }

// From the specified 65520 up to the 32-bit ceiling of logical sizes.
Value maxValueBytesSet(Value y, Value) {
    return setIntegerSetting(y, MAX_BLOCK_BYTES, MAX_VALUE_BYTES_CEILING, session.maxValueBytes);
}

Value echoPrefixQuery(Value, Value) { return charListFromC(session.echoPrefix); }

Value echoPrefixSet(Value y, Value) {
    if (!requireText(y)) return nullptr;
    const char* text = charsOf(y);
    if (std::memchr(text, 0, size_t(y->count))) return fail(E_DOMAIN);
    if (y->count > MAX_ECHO_PREFIX) return fail(E_LIMIT);
    std::memcpy(session.echoPrefix, text, size_t(y->count));
    session.echoPrefix[y->count] = 0;
    return constants.emptyList;
}

Value boxCharsQuery(Value, Value) {
    return charList(BOX_CHAR_COUNT, reinterpret_cast<const char*>(session.boxChars));
}

Value boxCharsSet(Value y, Value) {
    if (!requireText(y)) return nullptr;
    if (y->count != BOX_CHAR_COUNT) return fail(E_LENGTH);
    std::memcpy(session.boxChars, charsOf(y), BOX_CHAR_COUNT);
    session.boxCharsChosen = true;
    return constants.emptyList;
}

Value errorMessagesQuery(Value, Value) {
    TempScope scope;
    Value z = allocList(T_BOX, ERROR_CODE_COUNT);
    if (!z) return nullptr;
    for (int32_t code = 1; code <= ERROR_CODE_COUNT; ++code)
        boxesOf(z)[code - 1] = boxesOf(session.errorMessages)[code];
    // Keeping registers the texts too, so they outlive a later 9!:9 in the same sentence.
    return scope.keep(z);
}

Value errorMessagesSet(Value y, Value) {
    if (y->rank != 1) return fail(E_RANK);
    if (y->count != ERROR_CODE_COUNT) return fail(E_LENGTH);
    if (y->type != T_BOX) return fail(E_DOMAIN);
    for (int32_t i = 0; i < ERROR_CODE_COUNT; ++i)
        if (!isTextItem(boxesOf(y)[i])) return fail(E_DOMAIN);
    TempScope scope;
    Value list = allocList(T_BOX, ERROR_CODE_COUNT + 1);
    Value empty = charList(0, "");
    if (!list || !empty) return nullptr;
    boxesOf(list)[0] = empty;
    for (int32_t i = 0; i < ERROR_CODE_COUNT; ++i) boxesOf(list)[i + 1] = boxesOf(y)[i];
    // Retain the new texts before releasing the old ones: they may be the same values.
    Value old = session.errorMessages;
    session.errorMessages = retain(list);
    release(old);
    return constants.emptyList;
}
