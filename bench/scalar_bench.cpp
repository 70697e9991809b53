// Scalar verb bodies beside plain C++ loops doing the same work.
//
// Each Verb benchmark times the verb body (allocation of its result and release of the
// temporaries included) and reports the counter "ratio": its time divided by the time of the
// matching plain loop, the two run alternately in the same iterations. The Loop benchmarks
// show the plain loops on their own. A ratio of 1.5 or less is the target.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>
#include "arrays/workspace.h"
#include "functions/primitive_entries.h"
#include "scalar/atomic.h"
#include "session/session.h"
#include "core/state.h"

namespace {

void buildWorkspaceOnce() {
    static const bool built = initialiseWorkspace();
    if (!built) std::abort();
}

Value floatList(int32_t n, double scale) {
    Value z = allocList(T_FLOAT, n);
    for (int32_t i = 0; i < n; ++i) floatsOf(z)[i] = std::sin(i * scale) * 1000;
    return z;
}

Value intList(int32_t n, int32_t seed) {
    Value z = allocList(T_INT, n);
    uint32_t s = uint32_t(seed);
    for (int32_t i = 0; i < n; ++i) {
        s = s * 1103515245u + 12345u;
        intsOf(z)[i] = int32_t((s >> 8) % 2001) - 1000;
    }
    return z;
}

// The plain loops, writing into caller-owned buffers.
void plainSum(const double* x, const double* y, double* z, int n) {
    for (int i = 0; i < n; ++i) z[i] = x[i] + y[i];
}

// Integer products must come out exact or be noticed as leaving 32 bits, as the verb's must.
bool plainProduct(const int32_t* x, const int32_t* y, int32_t* z, int n) {
    bool outside = false;
    for (int i = 0; i < n; ++i) {
        int64_t p = int64_t(x[i]) * y[i];
        z[i] = int32_t(p);
        outside |= p != z[i];
    }
    return outside;
}

// The tolerant floor of each value, as integers, noticing values outside 32 bits.
bool plainFloor(const double* y, int32_t* z, int n, double tolerance) {
    bool outside = false;
    for (int i = 0; i < n; ++i) {
        double r = tolerantFloorWith(y[i], tolerance);
        bool inside = r >= -2147483648.0 && r <= 2147483647.0;
        outside |= !inside;
        z[i] = inside ? int32_t(r) : 0;
    }
    return outside;
}

void plainEqual(const int32_t* x, const int32_t* y, uint8_t* z, int n) {
    for (int i = 0; i < n; ++i) z[i] = x[i] == y[i];
}

// Times verb() and loop() alternately, so that both see the same machine load, and reports the
// verb's time as the benchmark's time and the ratio of the two as a counter.
template <class Verb, class Loop>
void timeAgainstLoop(benchmark::State& state, Verb verb, Loop loop) {
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < 200; ++i) loop(), verb();  // warm caches and the allocator
    double verbTotal = 0, loopTotal = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        verb();
        auto middle = Clock::now();
        loop();
        auto end = Clock::now();
        std::chrono::duration<double> verbTime = middle - start, loopTime = end - middle;
        verbTotal += verbTime.count();
        loopTotal += loopTime.count();
        state.SetIterationTime(verbTime.count());
    }
    state.counters["ratio"] = verbTotal / loopTotal;
    state.counters["loop_ns"] = benchmark::Counter(loopTotal * 1e9, benchmark::Counter::kAvgIterations);
}

// Calls a verb body on fixed arguments, releasing its temporaries each time.
template <class Body>
auto releasing(Body body) {
    return [body] {
        int32_t mark = tempMark();
        Value z = body();
        benchmark::DoNotOptimize(z);
        if (!z) std::abort();
        releaseTo(mark);
    };
}

struct Arguments {
    Value floatsA, floatsB, intsA, intsB;
    std::vector<double> floatOut;
    std::vector<int32_t> intOut;
    std::vector<uint8_t> boolOut;
};

Arguments& arguments() {
    static Arguments* a = [] {
        buildWorkspaceOnce();
        auto* args = new Arguments;
        args->floatsA = retain(floatList(8000, 0.37));
        args->floatsB = retain(floatList(8000, 0.11));
        args->intsA = retain(intList(16000, 7));
        args->intsB = retain(intList(16000, 11));
        args->floatOut.resize(8000);
        args->intOut.resize(16000);
        args->boolOut.resize(16000);
        return args;
    }();
    return *a;
}

void PlusFloats_Verb(benchmark::State& state) {
    Arguments& a = arguments();
    timeAgainstLoop(
        state, releasing([&] { return plus(a.floatsA, a.floatsB, nullptr); }),
        [&] {
            plainSum(floatsOf(a.floatsA), floatsOf(a.floatsB), a.floatOut.data(), 8000);
            benchmark::DoNotOptimize(a.floatOut.data());
        });
}

void TimesIntegers_Verb(benchmark::State& state) {
    Arguments& a = arguments();
    timeAgainstLoop(
        state, releasing([&] { return multiply(a.intsA, a.intsB, nullptr); }),
        [&] {
            bool outside = plainProduct(intsOf(a.intsA), intsOf(a.intsB), a.intOut.data(), 16000);
            benchmark::DoNotOptimize(outside);
            benchmark::DoNotOptimize(a.intOut.data());
        });
}

void FloorFloats_Verb(benchmark::State& state) {
    Arguments& a = arguments();
    double tolerance = session.comparisonTolerance;
    timeAgainstLoop(
        state, releasing([&] { return floorVerb(a.floatsA, nullptr); }),
        [&] {
            bool outside = plainFloor(floatsOf(a.floatsA), a.intOut.data(), 8000, tolerance);
            benchmark::DoNotOptimize(outside);
            benchmark::DoNotOptimize(a.intOut.data());
        });
}

void EqualIntegers_Verb(benchmark::State& state) {
    Arguments& a = arguments();
    timeAgainstLoop(
        state, releasing([&] { return equal(a.intsA, a.intsB, nullptr); }),
        [&] {
            plainEqual(intsOf(a.intsA), intsOf(a.intsB), a.boolOut.data(), 16000);
            benchmark::DoNotOptimize(a.boolOut.data());
        });
}

template <class Loop>
void runLoop(benchmark::State& state, Loop loop) {
    for (auto _ : state) loop();
}

void PlusFloats_Loop(benchmark::State& state) {
    Arguments& a = arguments();
    runLoop(state, [&] {
        plainSum(floatsOf(a.floatsA), floatsOf(a.floatsB), a.floatOut.data(), 8000);
        benchmark::DoNotOptimize(a.floatOut.data());
    });
}

void TimesIntegers_Loop(benchmark::State& state) {
    Arguments& a = arguments();
    runLoop(state, [&] {
        benchmark::DoNotOptimize(plainProduct(intsOf(a.intsA), intsOf(a.intsB), a.intOut.data(), 16000));
    });
}

void FloorFloats_Loop(benchmark::State& state) {
    Arguments& a = arguments();
    double tolerance = session.comparisonTolerance;
    runLoop(state, [&] { benchmark::DoNotOptimize(plainFloor(floatsOf(a.floatsA), a.intOut.data(), 8000, tolerance)); });
}

void EqualIntegers_Loop(benchmark::State& state) {
    Arguments& a = arguments();
    runLoop(state, [&] {
        plainEqual(intsOf(a.intsA), intsOf(a.intsB), a.boolOut.data(), 16000);
        benchmark::DoNotOptimize(a.boolOut.data());
    });
}

}  // namespace

BENCHMARK(PlusFloats_Verb)->UseManualTime();
BENCHMARK(PlusFloats_Loop);
BENCHMARK(TimesIntegers_Verb)->UseManualTime();
BENCHMARK(TimesIntegers_Loop);
BENCHMARK(FloorFloats_Verb)->UseManualTime();
BENCHMARK(FloorFloats_Loop);
BENCHMARK(EqualIntegers_Verb)->UseManualTime();
BENCHMARK(EqualIntegers_Loop);
