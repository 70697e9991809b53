// The power conjunction's iteration: the cost of one step of u^:n (the verb call, the fixed-point
// test and the release of the step's temporaries), for a scalar and for a list, with every
// iterate kept for a list of powers, and a fit verb's cost over the verb it adjusts.
#include <benchmark/benchmark.h>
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

Value powerOf(uint8_t verb, int32_t n) {
    return applyDyad(primitiveValue(verb), scalarInt(n), primitiveValue(pid::POWER));
}

// >:^:1000 on a scalar: the per-step overhead of the iteration.
void BM_PowerStepsScalar(benchmark::State& state) {
    if (timeCall(state, "no verb", [] { return monadCall(powerOf(pid::INCREMENT, 1000), scalarInt(0)); }))
        state.SetItemsProcessed(state.iterations() * 1000);
}

// >:^:1000 on a list of 1000 integers: the steps dominated by the verb itself.
void BM_PowerStepsList(benchmark::State& state) {
    auto make = [] { return monadCall(powerOf(pid::INCREMENT, 1000), intProgression(1000, 0, 1)); };
    if (timeCall(state, "no verb", make)) state.SetItemsProcessed(state.iterations() * 1000);
}

// >:^:(i.n) on a scalar: every iterate is kept, so the cost per step must not grow with the
// number already stored.
void BM_PowerManyPowers(benchmark::State& state) {
    int32_t n = int32_t(state.range(0));
    auto make = [n] {
        Value powers = intProgression(n, 0, 1);
        return monadCall(applyDyad(primitiveValue(pid::INCREMENT), powers, primitiveValue(pid::POWER)), scalarInt(0));
    };
    if (timeCall(state, "no verb", make)) state.SetItemsProcessed(state.iterations() * n);
}

// x =!.0 y beside x = y on 1000 integers: what the tolerance swap adds.
void BM_FitEqual(benchmark::State& state) {
    (void)timeCall(state, "no verb", [] {
        Value exact = applyDyad(primitiveValue(pid::EQUAL), scalarInt(0), primitiveValue(pid::FIT));
        Value y = intProgression(1000, 0, 1);
        return dyadCall(y, exact, y);
    });
}

void BM_PlainEqual(benchmark::State& state) {
    (void)timeCall(state, "no verb", [] {
        Value y = intProgression(1000, 0, 1);
        return dyadCall(y, primitiveValue(pid::EQUAL), y);
    });
}

BENCHMARK(BM_PowerStepsScalar);
BENCHMARK(BM_PowerStepsList);
BENCHMARK(BM_PowerManyPowers)->Arg(1000)->Arg(16000);
BENCHMARK(BM_FitEqual);
BENCHMARK(BM_PlainEqual);

}  // namespace
