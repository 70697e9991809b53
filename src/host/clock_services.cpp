// Family 6 of m!:n, time: the local date and time, seconds since start-up, the time a sentence
// takes, and waiting whole seconds.
#include <chrono>
#include <ctime>
#include <thread>
#include "arrays/constructors.h"
#include "functions/primitives.h"
#include "functions/rank.h"
#include "host/foreign_services.h"
#include "core/errors.h"
#include "session/session.h"
#include "core/state.h"

namespace {

constexpr uint8_t ID_EXECUTE = 0xb2;  // ".
constexpr double SECONDS_PER_DAY = 86400;

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Value dateTime(Value, Value) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    Value z = allocList(T_INT, 6);
    if (!z) return nullptr;
    const int32_t parts[6] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                              local.tm_hour,        local.tm_min,     local.tm_sec};
    for (int i = 0; i < 6; ++i) intsOf(z)[i] = parts[i];
    return z;
}

Value sessionSeconds(Value, Value) {
    // The start time is a time of day: a session that has passed midnight adds the day.
    double elapsed = sessionClockSeconds() - session.startTime;
    if (elapsed < 0) elapsed += SECONDS_PER_DAY;
    return scalarFloat(elapsed);
}

Value sentenceSeconds(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, monadicRankOf(self), sentenceSeconds);
    TempScope scope;
    double start = steadySeconds();
    if (!applyMonad(y, primitiveValue(ID_EXECUTE))) return nullptr;
    return scope.keep(scalarFloat(steadySeconds() - start));
}

Value waitSeconds(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, monadicRankOf(self), waitSeconds);
    TempScope scope;
    int32_t n = 0;
    if (!scalarIntArg(y, n)) return nullptr;
    // Each second is slept in slices, so that a break stops the wait promptly.
    constexpr int32_t kSlicesPerSecond = 20;
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t slice = 0; slice < kSlicesPerSecond; ++slice) {
            if (errorPending()) return nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(1000 / kSlicesPerSecond));
        }
    }
    return scope.keep(copyArray(y));
}
