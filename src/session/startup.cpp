// Start-up: everything later code takes for granted, built once before the first prompt.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/time.h>
#include "arrays/constructors.h"
#include "arrays/workspace.h"
#include "words/spelling.h"
#include "functions/primitives.h"
#include "core/errors.h"
#include "session/interrupt.h"
#include "session/session.h"
#include "core/state.h"
#include "words/symbols.h"

namespace {

// Counts seconds from local midnight with a microsecond fraction: 01:02:03.5 gives 3600 + 120 +
// 3.5 = 3723.5. The value drops back to 0 at midnight, so a later reading can be smaller than an
// earlier one.
double secondsOfDay() {
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm local{};
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_usec / 1e6;
}

// Null passes through untouched, so callers can wrap an allocation directly and test for failure
// later.
Value makePermanent(Value v) {
    if (v) v->refCount = PERMANENT;
    return v;
}

// A permanent name that the workspace figures and the temporaries stack do not see: it stands in
// for the fresh name blocks that its users count as made.
Value uncountedPermanentName(uint8_t id) {
    int32_t mark = tempMark();
    Value v = retain(nameFromId(id));  // outlives its registration, which is dropped
    if (!v) return nullptr;
    releaseTo(mark);
    // The block stays alive but its bytes come back out of both counters, as if it had never been
    // allocated.
    int32_t bytes = arrayBytes(v->type, v->count, v->rank);
    counters.bytesInUse -= bytes;
    counters.bytesAllocatedTotal -= bytes;
    return makePermanent(v);
}

// Most allocations here go unchecked one by one; a failure leaves its error pending and the final
// test turns that into false.
bool createConstants() {
    Value alphabet = allocList(T_CHAR, 256);
    if (!alphabet) return false;
    for (int i = 0; i < 256; ++i) bytesOf(alphabet)[i] = uint8_t(i);
    constants.alphabet = makePermanent(alphabet);
    setAlphabetValue(alphabet);

    session.globalTable = makePermanent(newSymbolTable(GLOBAL_TABLE_SIZE));
    // Must be built before boxedEmpty, which boxes this very value.
    constants.emptyList = makePermanent(allocList(T_BOOL, 0));
    Value zero = allocScalar(T_BOOL);
    if (zero) bytesOf(zero)[0] = 0;
    constants.zero = makePermanent(zero);
    Value one = allocScalar(T_BOOL);
    if (one) bytesOf(one)[0] = 1;
    constants.one = makePermanent(one);
    constants.minusSign = makePermanent(scalarChar('-'));
    constants.imaginaryUnit = makePermanent(scalarComplex(0, 1));
    constants.boxedEmpty = makePermanent(scalarBox(constants.emptyList));
    constants.minusOne = makePermanent(scalarInt(-1));
    constants.two = makePermanent(scalarInt(2));
    constants.mark = makePermanent(scalarOf(T_MARK, 0));
    double pi;
    // The exact bit pattern of the double nearest to pi, copied rather than converted.
    uint64_t piBits = 0x400921fb54442d18ull;
    std::memcpy(&pi, &piBits, sizeof pi);
    constants.pi = makePermanent(scalarFloat(pi));
    constants.nameX = uncountedPermanentName(ID_X);
    constants.nameY = uncountedPermanentName(ID_Y);
    constants.nameDollarDot = uncountedPermanentName(ID_DOLLAR_DOT);
    return !errorPending();
}

// A message sits at the index of its error code, so slot 0, which no code uses, holds an empty
// text and the list has one extra item.
bool buildErrorMessages() {
    Value list = allocList(T_BOX, ERROR_CODE_COUNT + 1);
    if (!list) return false;
    boxesOf(list)[0] = charList(0, "");
    for (int code = 1; code <= ERROR_CODE_COUNT; ++code) boxesOf(list)[code] = charListFromC(errorMessage(code));
    if (errorPending()) return false;
    // The extra reference lets the list outlive the release of the temporaries.
    session.errorMessages = retain(list);
    return true;
}

double bitsToDouble(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

}  // namespace

bool initialiseWorkspace() {
    session.startTime = secondsOfDay();
    session.scriptInput = nullptr;
    session.logFile = nullptr;
    session.startupScriptPending = true;
    if (!createConstants()) return false;
    double tolerance = 1.0;
    // Halving 1.0 44 times gives exactly 2^-44, about 5.7e-14.
    for (int i = 0; i < 44; ++i) tolerance /= 2;
    session.comparisonTolerance = tolerance;
    session.conversionFuzz = tolerance;
    session.infinity = bitsToDouble(0x7ff0000000000000ull);
    // A quiet NaN, which compares unequal even to itself.
    session.indeterminate = bitsToDouble(0xfff8000000000000ull);
    if (!buildErrorMessages()) return false;
    installBreakHandler();
    session.echoPrefix[0] = 0;
    return true;
}

bool startWorkspace() {
    if (!initialiseWorkspace()) {
        std::fputs("Quarn could not build its workspace\n", stderr);
        return false;
    }
    // Taken only after everything is built, so the releaseTo in executeLine, which goes back to
    // this mark before each line, leaves start-up's own temporaries in place.
    session.sessionBaseMark = tempMark();
    return true;
}

double sessionClockSeconds() { return secondsOfDay(); }
