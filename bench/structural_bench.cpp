// Structural verbs beside plain loops doing the same data movement: from selecting 16000 items
// of an integer list, transpose of a 100 by 100 table, raze of 1000 boxed lists. Each verb
// benchmark reports `vs_loop`, its time per call divided by the plain loop's.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <vector>
#include "arrays/constructors.h"
#include "bench_support.h"
#include "functions/primitive_entries.h"
#include "session/session.h"
#include "core/state.h"

namespace {

using Clock = std::chrono::steady_clock;

using bench::ensureWorkspace;

// The best time per run of f over several batches, in nanoseconds.
template <typename F>
double plainNanos(F&& f) {
    // Starts above any time that can be measured, so the first batch replaces it.
    double best = 1e300;
    // 20 batches of 200 runs make 4000 runs of f. Averaging over a batch spreads the cost of
    // reading the clock, and taking the smallest average drops batches slowed by other activity.
    for (int batch = 0; batch < 20; ++batch) {
        auto start = Clock::now();
        for (int i = 0; i < 200; ++i) f();
        double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / 200;
        best = ns < best ? ns : best;
    }
    return best;
}

// Runs the verb under the benchmark loop, releasing its temporaries each time, and reports
// its time per call relative to the plain loop.
template <typename Verb>
void timeVerb(benchmark::State& state, double loopNs, Verb&& verb) {
    // The clock spans the whole of runVerb, so releasing the temporaries counts as part of the
    // verb's time. The iteration count is read only after the loop has finished.
    auto start = Clock::now();
    bench::runVerb(state, verb, "verb failed");
    double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / double(state.iterations());
    // A value of 2.0 means the verb takes twice as long as the loop.
    state.counters["vs_loop"] = ns / loopNs;
}

constexpr int32_t kItems = 16000;

void BM_FromSixteenThousandItems(benchmark::State& state) {
    ensureWorkspace();
    Value y = retain(intProgression(kItems, 0, 3));
    Value x = allocList(T_INT, kItems);
    // 7919 shares no factor with 16000, so the remainders visit each item once in scattered order;
    // the product stays below 2^31. Odd i gets the negative form of its index: i = 1 gives 7919 -
    // 16000 = -8081, which the loop below turns back into 7919.
    for (int32_t i = 0; i < kItems; ++i) intsOf(x)[i] = (i * 7919) % kItems - (i % 2 ? kItems : 0);
    // Both arguments are retained because timeVerb releases temporaries between calls; the
    // matching releases follow the timing.
    retain(x);
    std::vector<int32_t> out(kItems);
    // The baseline reads the same arrays as the verb and runs before the benchmark loop, so it is
    // not in the time the benchmark library reports.
    double loopNs = plainNanos([&] {
        const int32_t* in = intsOf(y);
        const int32_t* index = intsOf(x);
        for (int32_t i = 0; i < kItems; ++i) {
            int32_t p = index[i];
            if (p < 0) p += kItems;
            out[size_t(i)] = in[p];
        }
        benchmark::DoNotOptimize(out.data());
    });
    timeVerb(state, loopNs, [&] { return from(x, y, nullptr); });
    release(x);
    release(y);
}
BENCHMARK(BM_FromSixteenThousandItems);

// Holds the same data in plain vectors and needs no workspace, so the loop has a row of its own in
// the report.
void BM_FromPlainLoop(benchmark::State& state) {
    std::vector<int32_t> in(kItems), index(kItems), out(kItems);
    for (int32_t i = 0; i < kItems; ++i) {
        in[size_t(i)] = 3 * i;
        index[size_t(i)] = (i * 7919) % kItems - (i % 2 ? kItems : 0);
    }
    for (auto _ : state) {
        for (int32_t i = 0; i < kItems; ++i) {
            int32_t p = index[size_t(i)];
            if (p < 0) p += kItems;
            out[size_t(i)] = in[size_t(p)];
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FromPlainLoop);

constexpr int32_t kSide = 100;

void BM_TransposeTable(benchmark::State& state) {
    ensureWorkspace();
    int32_t shape[2] = {kSide, kSide};
    Value y = allocArray(T_INT, kSide * kSide, 2, shape);
    for (int32_t i = 0; i < kSide * kSide; ++i) intsOf(y)[i] = i;
    retain(y);
    std::vector<int32_t> out(kSide * kSide);
    double loopNs = plainNanos([&] {
        const int32_t* in = intsOf(y);
        // The item at row 2, column 5 moves from in[205] to out[502].
        for (int32_t i = 0; i < kSide; ++i)
            for (int32_t j = 0; j < kSide; ++j) out[size_t(j * kSide + i)] = in[i * kSide + j];
        benchmark::DoNotOptimize(out.data());
    });
    timeVerb(state, loopNs, [&] { return transpose(y, nullptr); });
    release(y);
}
BENCHMARK(BM_TransposeTable);

void BM_TransposePlainLoop(benchmark::State& state) {
    std::vector<int32_t> in(kSide * kSide), out(kSide * kSide);
    for (int32_t i = 0; i < kSide * kSide; ++i) in[size_t(i)] = i;
    for (auto _ : state) {
        for (int32_t i = 0; i < kSide; ++i)
            for (int32_t j = 0; j < kSide; ++j) out[size_t(j * kSide + i)] = in[size_t(i * kSide + j)];
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_TransposePlainLoop);

constexpr int32_t kBoxes = 1000, kListLength = 10;

void BM_RazeThousandLists(benchmark::State& state) {
    ensureWorkspace();
    Value y = allocList(T_BOX, kBoxes);
    for (int32_t b = 0; b < kBoxes; ++b) boxesOf(y)[b] = intProgression(kListLength, b, 1);
    retain(y);
    std::vector<int32_t> out(kBoxes * kListLength);
    double loopNs = plainNanos([&] {
        int32_t* p = out.data();
        // p moves on by 10 for each box, so list b lands at out[10 * b]; with 1000 boxes the
        // copies fill out exactly.
        for (int32_t b = 0; b < kBoxes; ++b, p += kListLength)
            std::memcpy(p, intsOf(boxesOf(y)[b]), sizeof(int32_t) * kListLength);
        benchmark::DoNotOptimize(out.data());
    });
    timeVerb(state, loopNs, [&] { return raze(y, nullptr); });
    release(y);
}
BENCHMARK(BM_RazeThousandLists);

void BM_RazePlainLoop(benchmark::State& state) {
    // Each list has its own storage, so the loop follows a pointer per list. The values are all 1,
    // since memcpy takes no account of the contents.
    std::vector<std::vector<int32_t>> lists(kBoxes, std::vector<int32_t>(kListLength, 1));
    std::vector<int32_t> out(kBoxes * kListLength);
    for (auto _ : state) {
        int32_t* p = out.data();
        for (const auto& list : lists) {
            std::memcpy(p, list.data(), sizeof(int32_t) * kListLength);
            p += kListLength;
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_RazePlainLoop);

}  // namespace
