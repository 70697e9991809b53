// Interpreter overhead per explicit line, per call and per tacit application to a scalar, and
// the cost of boxes that share their contents.
// Each explicit row runs one line of its shape R times inside a $. loop, beside the loop alone,
// and reports the time per iteration of both; the line's own cost is the difference.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include "arrays/constructors.h"
#include "session/session.h"
#include "core/state.h"
#include "words/symbols.h"

namespace {

constexpr int32_t kRepetitions = 20000;

void ensureWorkspace() {
    static bool built = session.globalTable != nullptr || initialiseWorkspace();
    if (!built) std::abort();
    session.sessionBaseMark = tempMark();
}

// Shapes of line timed in a loop; an empty line times the loop line alone.
struct LineShape {
    const char* name;
    const char* line;
};

constexpr LineShape kShapes[] = {
    {"loop_line_alone", ""},
    {"scalar_sum_assignment", "s =. a + b"},
    {"named_explicit_call", "s =. identity a"},
};

// Defines the global verb `timed` whose loop repeats the shape's line y. times.
bool defineTimedVerb(const LineShape& shape) {
    const std::string loop = "$. =. ((0 < n =. n - 1) # top) , done'";
    std::string body = shape.line[0] ? std::string("'top) ") + shape.line + "' ; '" + loop : "'top) " + loop;
    std::string sentence = "timed =: ('a =. 1' ; 'b =. 2' ; 'n =. y.' ; " + body + " ; 'done) n') : ''";
    return executeLine("identity =: 'y.' : ''") && executeLine(sentence.c_str());
}

void BM_ExplicitLine(benchmark::State& state) {
    ensureWorkspace();
    const LineShape& shape = kShapes[state.range(0)];
    state.SetLabel(shape.name);
    if (!defineTimedVerb(shape)) {
        state.SkipWithError("the timed verb could not be defined");
        return;
    }
    std::string call = "timed " + std::to_string(kRepetitions);
    for (auto _ : state) {
        Value z = executeLine(call.c_str());
        if (!z || z->type != T_INT || intsOf(z)[0] != 0) {
            state.SkipWithError("the timed loop did not count down");
            break;
        }
        benchmark::DoNotOptimize(z);
    }
    state.counters["per_iteration"] = benchmark::Counter(
        kRepetitions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExplicitLine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A tacit fork applied to a scalar, one sentence per iteration.
void BM_TacitTrainOnScalar(benchmark::State& state) {
    ensureWorkspace();
    if (!executeLine("train =: + * -")) {
        state.SkipWithError("the train could not be defined");
        return;
    }
    for (auto _ : state) {
        Value z = executeLine("train 3");
        if (!z || z->type != T_INT || intsOf(z)[0] != -9) {
            state.SkipWithError("the train gave a wrong result");
            break;
        }
        benchmark::DoNotOptimize(z);
    }
}
BENCHMARK(BM_TacitTrainOnScalar);

// <@(,~) ^: n ] 1 — every level boxes a pair of two references to one box. The time should grow
// with n, not with the 2^n paths through the result.
void BM_SharedBoxes(benchmark::State& state) {
    ensureWorkspace();
    std::string sentence = "z =: <@(,~) ^: " + std::to_string(state.range(0)) + " ] 1";
    for (auto _ : state) {
        Value z = executeLine(sentence.c_str());
        if (!z) {
            state.SkipWithError("the shared boxes could not be built");
            break;
        }
        benchmark::DoNotOptimize(z);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SharedBoxes)->DenseRange(4, 20, 4)->Complexity(benchmark::oN);

}  // namespace
