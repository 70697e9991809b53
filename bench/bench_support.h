// Set-up shared by the benchmarks: the workspace built once for the whole run, and the loop that
// times a verb call, releasing the call's temporaries after each iteration.
#pragma once
#include <benchmark/benchmark.h>
#include <cstdlib>
#include "arrays/workspace.h"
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

}  // namespace bench
