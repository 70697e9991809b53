// Interpreter overhead per sentence: an explicit verb counts to 100000 by looping through $.,
// two short lines per step (word-queue copy, parse, name lookups, local assignment, $. control).
// Reports the time per executed line beside the time of the whole call.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include "arrays/constructors.h"
#include "session/session.h"
#include "core/state.h"
#include "words/symbols.h"

namespace {

constexpr int32_t kSteps = 100000;
// Lines 1 and 2 run once per step; lines 0 and 3 once per call.
constexpr double kLinesPerCall = 2.0 * kSteps + 2;

const char* const kLoopLines[] = {
    "n =. 0",
    "top) n =. n + 1",
    "$. =. 0 1 2 + 3 - 2 * n < y.",
    "n",
};

void ensureWorkspace() {
    static bool built = session.globalTable != nullptr || initialiseWorkspace();
    if (!built) std::abort();
    session.sessionBaseMark = tempMark();
}

// Binds the global name countLines to the loop's text as a boxed list of lines.
bool defineLoopText() {
    constexpr int32_t n = sizeof kLoopLines / sizeof kLoopLines[0];
    Value text = allocList(T_BOX, n);
    if (!text) return false;
    for (int32_t i = 0; i < n; ++i)
        if (!(boxesOf(text)[i] = charListFromC(kLoopLines[i]))) return false;
    return assignName(charListFromC("countLines"), text, session.globalTable) != nullptr;
}

void BM_ExplicitCountingLoop(benchmark::State& state) {
    ensureWorkspace();
    if (!defineLoopText() || !executeLine("count =: countLines : ''")) {
        state.SkipWithError("the counting verb could not be defined");
        return;
    }
    for (auto _ : state) {
        Value z = executeLine("count 100000");
        if (!z || z->type != T_INT || intsOf(z)[0] != kSteps) {
            state.SkipWithError("the counting loop did not reach 100000");
            break;
        }
        benchmark::DoNotOptimize(z);
    }
    state.counters["per_line"] =
        benchmark::Counter(kLinesPerCall, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExplicitCountingLoop)->Unit(benchmark::kMillisecond);

}  // namespace
