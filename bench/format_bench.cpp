// The format monad on numeric lists beside a plain snprintf loop producing the same texts.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>
#include "arrays/workspace.h"
#include "bench_support.h"
#include "format/number_format.h"
#include "functions/primitive_entries.h"
#include "core/errors.h"
#include "session/session.h"

namespace {

using bench::workspaceReady;

// Values follow fixed formulas, so each run formats the same numbers: booleans alternate 0 and 1,
// integers climb by 37 from -5000, floats by 0.37 from -50. Any type but T_BOOL and T_INT is
// filled as doubles, so T_FLOAT is the one other type to pass.
Value listOf(uint32_t type, int32_t n) {
    Value y = allocList(type, n);
    if (!y) return nullptr;
    for (int32_t i = 0; i < n; ++i) {
        if (type == T_BOOL) bytesOf(y)[i] = uint8_t(i & 1);
        else if (type == T_INT) intsOf(y)[i] = i * 37 - 5000;
        else floatsOf(y)[i] = i * 0.37 - 50;
    }
    return y;
}

void formatList(benchmark::State& state, uint32_t type) {
    if (!workspaceReady()) return state.SkipWithError("no workspace");
    clearError();
    int32_t mark = tempMark();
    Value y = listOf(type, int32_t(state.range(0)));
    if (!y) return state.SkipWithError("no argument");
    for (auto _ : state) {
        // Taken after y is made, so releasing to this mark drops the formatted result and keeps y
        // for the next iteration; without it the results would pile up through the run.
        int32_t inner = tempMark();
        if (!formatMonad(y, nullptr)) state.SkipWithError("format failed");
        releaseTo(inner);
    }
    releaseTo(mark);
    clearError();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FormatBooleans(benchmark::State& state) { formatList(state, T_BOOL); }
void BM_FormatIntegers(benchmark::State& state) { formatList(state, T_INT); }
void BM_FormatFloats(benchmark::State& state) { formatList(state, T_FLOAT); }

// The host's integer conversion alone, which the integer writer outruns.
void BM_PlainSnprintfIntegers(benchmark::State& state) {
    int32_t n = int32_t(state.range(0));
    // One cell of INT_CELL bytes per number, so number i starts at i * INT_CELL whatever the
    // lengths of the texts before it.
    std::vector<char> out(size_t(n) * INT_CELL);
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i) std::snprintf(out.data() + size_t(i) * INT_CELL, INT_CELL, "%d", i * 37 - 5000);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_FormatBooleans)->Arg(1000)->Arg(10000);
BENCHMARK(BM_FormatIntegers)->Arg(1000)->Arg(5000);
BENCHMARK(BM_FormatFloats)->Arg(1000)->Arg(5000);
BENCHMARK(BM_PlainSnprintfIntegers)->Arg(1000)->Arg(5000);

}  // namespace
