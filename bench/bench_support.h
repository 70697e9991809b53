// Set-up shared by the benchmarks: the workspace built once for the whole run, the loop that
// times a verb call, releasing the call's temporaries after each iteration, and the frame of a
// benchmark timing one verb applied to arguments made once.
#pragma once
#include <benchmark/benchmark.h>
#include <cstdlib>
#include "arrays/workspace.h"
#include "functions/function.h"
#include "core/errors.h"
#include "session/session.h"

namespace bench {

// True once the workspace is built; built on the first call.
inline bool workspaceReady() {
    static bool ready = initialiseWorkspace();
    return ready;
}

// For benchmarks that cannot go on without a workspace.
inline void ensureWorkspace() {
    if (!workspaceReady()) std::abort();
}

// Runs apply() once per iteration; a null result skips the benchmark with the failure text.
template <typename Apply>
void runVerb(benchmark::State& state, Apply&& apply, const char* failure = "the verb failed") {
    int32_t mark = tempMark();
    for (auto _ : state) {
        Value z = apply();
        benchmark::DoNotOptimize(z);
        if (!z) state.SkipWithError(failure);
        releaseTo(mark);
    }
}

// One verb call to time: the verb, its arguments (x null for a monad), and whether all were made.
struct Call {
    Value verb, x, y;
    bool made;
};

inline Call monadCall(Value verb, Value y) { return {verb, nullptr, y, verb && y}; }
inline Call dyadCall(Value x, Value verb, Value y) { return {verb, x, y, x && verb && y}; }

// Makes the call with make() among the benchmark's own temporaries (skipping with the text
// `missing` when a part is null), times it, and releases all it made. Whether it was timed.
template <typename Make>
bool timeCall(benchmark::State& state, const char* missing, Make&& make) {
    if (!workspaceReady()) {
        state.SkipWithError("no workspace");
        return false;
    }
    clearError();
    int32_t mark = tempMark();
    Call call = make();
    if (!call.made) {
        state.SkipWithError(missing);
        return false;
    }
    if (call.x) runVerb(state, [&] { return applyDyad(call.x, call.y, call.verb); });
    else runVerb(state, [&] { return applyMonad(call.y, call.verb); });
    releaseTo(mark);
    return true;
}

}  // namespace bench
