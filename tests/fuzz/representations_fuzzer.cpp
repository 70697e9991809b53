// Text records and representations: the bytes as text records (the literal half of 5!:0). A
// value that reads is named and drawn in every representation (5!:1 to 5!:4); a boxed one is
// also taken as an atomic representation (the boxed half of 5!:0); and its own record must read
// back as a value that matches it.
#include <cmath>
#include <cstring>
#include "arrays/constructors.h"
#include "fuzz_session.h"
#include "host/representations.h"
#include "scalar/atomic.h"
#include "core/errors.h"
#include "core/state.h"
#include "words/symbols.h"

namespace {

constexpr char kName[] = "fuzzvalue";

// Floating parts that are equal, or both the indeterminate (which equals nothing); -0 and 0 are
// equal, as they are for every verb.
bool sameParts(const double* a, const double* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
    return true;
}

// Whether b is a's value: it matches, or (for the indeterminate, which matches nothing) its
// parts are equal one by one, item by item for boxes.
bool sameValue(Value a, Value b) {
    if (matchValues(a, b)) return true;
    if (a->type != b->type || a->rank != b->rank || a->count != b->count) return false;
    if (std::memcmp(shapeData(a), shapeData(b), 4 * size_t(a->rank)) != 0) return false;
    if (a->type == T_FLOAT || a->type == T_COMPLEX)
        return sameParts(floatsOf(a), floatsOf(b), size_t(a->count) * (a->type == T_COMPLEX ? 2 : 1));
    if (a->type != T_BOX) return std::memcmp(dataOf(a), dataOf(b), size_t(a->count) * storedElementSize(a->type)) == 0;
    for (int32_t i = 0; i < a->count; ++i)
        if (!sameValue(boxesOf(a)[i], boxesOf(b)[i])) return false;
    return true;
}

// The record is written without a name, so that reading it assigns nothing and v, which only
// the name holds, stays alive.
void checkRecordReadsBack(Value v) {
    Value record = textRecord(nullptr, v);
    if (!record) return;  // a record larger than the largest value
    Value again = parseRecords(record);
    if (!again) fuzz::fault("the record of a value read from a record does not read");
    if (isNoun(v) && !sameValue(v, again)) fuzz::fault("a record reads back as another value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::startSession();
    if (size > 70000) return -1;
    Value text = charList(int32_t(size), reinterpret_cast<const char*>(data));
    Value v = text ? parseRecords(text) : nullptr;
    Value name = v ? charListFromC(kName) : nullptr;
    if (name && assignName(nameFromText(name), v, session.globalTable)) {
        fuzz::show(v);
        for (const char* line : {"5!:1 <'fuzzvalue'", "5!:2 <'fuzzvalue'", "5!:3 <'fuzzvalue'", "5!:4 <'fuzzvalue'"})
            (void)fuzz::runLine(line);
        clearError();
        // The lines above released every temporary: v lives on in the name.
        if (v->type == T_BOX && v->rank <= 1) fuzz::show(atomicToValue(v));
        checkRecordReadsBack(v);
    }
    fuzz::endInput();
    return 0;
}
