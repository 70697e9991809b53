// Adverbs and the rank conjunction applied through applyMonad/applyDyad, each beside a plain
// loop doing the same work: +/ over an integer list, +/"1 over a table, and the table */; and the
// general rank driver on its own, with */"1 (one insert per row) and |."1 (one reverse per row).
#include <benchmark/benchmark.h>
#include <vector>
#include "arrays/constructors.h"
#include "bench_support.h"
#include "functions/function.h"
#include "functions/primitive_ids.h"
#include "functions/primitives.h"
#include "core/errors.h"
#include "session/session.h"

namespace {

using bench::monadCall;
using bench::dyadCall;
using bench::timeCall;

// A permanent-for-the-benchmark value: registered once and released with the benchmark's mark.
Value integers(int32_t rank, const int32_t* shape, int32_t count) {
    Value y = allocArray(T_INT, count, rank, shape);
    if (y)
        for (int32_t i = 0; i < count; ++i) intsOf(y)[i] = i % 1000;
    return y;
}

Value sumVerb() { return applyMonad(primitiveValue(pid::PLUS), primitiveValue(pid::INSERT)); }

void BM_SumInsert(benchmark::State& state) {
    int32_t n = 16000;
    auto make = [&n] {
        Value y = integers(1, &n, n);
        return monadCall(sumVerb(), y);
    };
    if (timeCall(state, "no arguments", make)) state.SetItemsProcessed(state.iterations() * n);
}

void BM_SumPlainLoop(benchmark::State& state) {
    std::vector<int32_t> y(16000);
    for (size_t i = 0; i < y.size(); ++i) y[i] = int32_t(i % 1000);
    for (auto _ : state) {
        double s = 0;
        for (int32_t v : y) s += v;
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * 16000);
}

void BM_RowSumsRank(benchmark::State& state) {
    auto make = [] {
        int32_t shape[2] = {100, 100};
        Value y = integers(2, shape, 10000);
        return monadCall(applyDyad(sumVerb(), scalarInt(1), primitiveValue(pid::RANK)), y);
    };
    if (timeCall(state, "no arguments", make)) state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_RowSumsPlainLoop(benchmark::State& state) {
    std::vector<int32_t> y(10000);
    for (size_t i = 0; i < y.size(); ++i) y[i] = int32_t(i % 1000);
    std::vector<int32_t> out(100);
    for (auto _ : state) {
        for (int r = 0; r < 100; ++r) {
            int32_t s = 0;
            for (int c = 0; c < 100; ++c) s += y[size_t(r) * 100 + c];
            out[size_t(r)] = s;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_TimesTable(benchmark::State& state) {
    auto make = [] {
        Value x = intProgression(100, 0, 1), y = intProgression(100, 0, 1);
        return dyadCall(x, applyMonad(primitiveValue(pid::TIMES), primitiveValue(pid::INSERT)), y);
    };
    if (timeCall(state, "no arguments", make)) state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_TimesTablePlainLoop(benchmark::State& state) {
    std::vector<int32_t> out(10000);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            for (int j = 0; j < 100; ++j) out[size_t(i) * 100 + j] = i * j;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}


// A verb applied at rank 1 to a 100 by 100 integer table through the rank conjunction.
void runAtRankOne(benchmark::State& state, Value verb) {
    auto make = [verb] {
        int32_t shape[2] = {100, 100};
        Value y = integers(2, shape, 10000);
        return monadCall(applyDyad(verb, scalarInt(1), primitiveValue(pid::RANK)), y);
    };
    if (timeCall(state, "no arguments", make)) state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_RowProductsRank(benchmark::State& state) {
    runAtRankOne(state, applyMonad(primitiveValue(pid::TIMES), primitiveValue(pid::INSERT)));
}

void BM_RowReversesRank(benchmark::State& state) { runAtRankOne(state, primitiveValue(pid::REVERSE)); }

// The driver's own cost per cell: ] at rank 1 copies each row back.
void BM_RowCopiesRank(benchmark::State& state) { runAtRankOne(state, primitiveValue(pid::RIGHT)); }

BENCHMARK(BM_SumInsert);
BENCHMARK(BM_SumPlainLoop);
BENCHMARK(BM_RowSumsRank);
BENCHMARK(BM_RowSumsPlainLoop);
BENCHMARK(BM_TimesTable);
BENCHMARK(BM_TimesTablePlainLoop);
BENCHMARK(BM_RowProductsRank);
BENCHMARK(BM_RowReversesRank);
BENCHMARK(BM_RowCopiesRank);

}  // namespace
