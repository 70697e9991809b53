// The power conjunction's iteration: the cost of one step of u^:n (the verb call, the fixed-point
// test and the release of the step's temporaries), for a scalar and for a list, with every
// iterate kept for a list of powers, and a fit verb's cost over the verb it adjusts.
#include <benchmark/benchmark.h>
#include "arrays/constructors.h"
#include "bench_support.h"
#include "functions/function.h"
#include "functions/primitive_ids.h"
#include "functions/primitives.h"
#include "session/errors.h"
#include "session/session.h"

namespace {

using bench::runVerb;
using bench::workspaceReady;

Value powerOf(uint8_t verb, int32_t n) {
    return applyDyad(primitiveValue(verb), scalarInt(n), primitiveValue(pid::POWER));
}

// >:^:1000 on a scalar: the per-step overhead of the iteration.
void BM_PowerStepsScalar(benchmark::State& state) {
    if (!workspaceReady()) return state.SkipWithError("no workspace");
    clearError();
    int32_t mark = tempMark();
    Value verb = powerOf(pid::INCREMENT, 1000);
    Value y = scalarInt(0);
    if (!verb || !y) return state.SkipWithError("no verb");
    runVerb(state, [&] { return applyMonad(y, verb); });
    releaseTo(mark);
    state.SetItemsProcessed(state.iterations() * 1000);
}

// >:^:1000 on a list of 1000 integers: the steps dominated by the verb itself.
void BM_PowerStepsList(benchmark::State& state) {
    if (!workspaceReady()) return state.SkipWithError("no workspace");
    clearError();
    int32_t mark = tempMark();
    Value verb = powerOf(pid::INCREMENT, 1000);
    Value y = intProgression(1000, 0, 1);
    if (!verb || !y) return state.SkipWithError("no verb");
    runVerb(state, [&] { return applyMonad(y, verb); });
    releaseTo(mark);
    state.SetItemsProcessed(state.iterations() * 1000);
}

// >:^:(i.n) on a scalar: every iterate is kept, so the cost per step must not grow with the
// number already stored.
void BM_PowerManyPowers(benchmark::State& state) {
    if (!workspaceReady()) return state.SkipWithError("no workspace");
    clearError();
    int32_t mark = tempMark();
    int32_t n = int32_t(state.range(0));
    Value verb = applyDyad(primitiveValue(pid::INCREMENT), intProgression(n, 0, 1), primitiveValue(pid::POWER));
    Value y = scalarInt(0);
    if (!verb || !y) return state.SkipWithError("no verb");
    runVerb(state, [&] { return applyMonad(y, verb); });
    releaseTo(mark);
    state.SetItemsProcessed(state.iterations() * n);
}

// x =!.0 y beside x = y on 1000 integers: what the tolerance swap adds.
void BM_FitEqual(benchmark::State& state) {
    if (!workspaceReady()) return state.SkipWithError("no workspace");
    clearError();
    int32_t mark = tempMark();
    Value exact = applyDyad(primitiveValue(pid::EQUAL), scalarInt(0), primitiveValue(pid::FIT));
    Value y = intProgression(1000, 0, 1);
    if (!exact || !y) return state.SkipWithError("no verb");
    runVerb(state, [&] { return applyDyad(y, y, exact); });
    releaseTo(mark);
}

void BM_PlainEqual(benchmark::State& state) {
    if (!workspaceReady()) return state.SkipWithError("no workspace");
    clearError();
    int32_t mark = tempMark();
    Value equal = primitiveValue(pid::EQUAL);
    Value y = intProgression(1000, 0, 1);
    if (!equal || !y) return state.SkipWithError("no verb");
    runVerb(state, [&] { return applyDyad(y, y, equal); });
    releaseTo(mark);
}

BENCHMARK(BM_PowerStepsScalar);
BENCHMARK(BM_PowerStepsList);
BENCHMARK(BM_PowerManyPowers)->Arg(1000)->Arg(16000);
BENCHMARK(BM_FitEqual);
BENCHMARK(BM_PlainEqual);

}  // namespace
