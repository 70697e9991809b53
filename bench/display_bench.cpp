// The session's display written to /dev/null: rows of no characters (as `2147483647 0 $ 0`
// prints) beside one console row call per line; a numeric and a boxed table beside building
// the whole picture as a value and writing its rows.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include "arrays/constructors.h"
#include "bench_support.h"
#include "format/display.h"
#include "functions/primitive_entries.h"
#include "session/console.h"
#include "core/errors.h"

namespace {

using bench::workspaceReady;

// Standard output goes to /dev/null while one lives.
class DiscardedOutput {
public:
    DiscardedOutput() {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~DiscardedOutput() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

// The picture built whole by the format monad, then written row by row.
Value displayWhole(Value y) {
    int32_t mark = tempMark();
    Value t = formatMonad(y, nullptr);
    int32_t rows = t && t->rank == 2 ? shapeData(t)[0] : 0, columns = t && t->rank == 2 ? shapeData(t)[1] : 0;
    for (int32_t r = 0; r < rows; ++r) writeBytes(columns, charsOf(t) + int64_t(r) * columns);
    releaseTo(mark);
    return t ? y : nullptr;
}

// Times display(y) of the value make() builds; items are the lines shown.
template <typename Make>
void timeDisplay(benchmark::State& state, int64_t lines, Make&& make, Value (*display)(Value) = displayValue) {
    if (!workspaceReady()) return state.SkipWithError("no workspace");
    clearError();
    int32_t mark = tempMark();
    Value y = make();
    if (!y) return state.SkipWithError("no value");
    {
        DiscardedOutput discarded;
        for (auto _ : state)
            if (!display(y)) state.SkipWithError("display failed");
    }
    releaseTo(mark);
    clearError();
    state.SetItemsProcessed(state.iterations() * lines);
}

Value shaped(uint32_t type, int32_t rows, int32_t columns) {
    int32_t shape[2] = {rows, columns};
    Value y = allocArray(type, rows * columns, 2, shape);
    if (y && type == T_INT)
        for (int32_t i = 0; i < y->count; ++i) intsOf(y)[i] = i * 37 - 5000;
    return y;
}

void emptyRows(benchmark::State& state) {
    int32_t rows = int32_t(state.range(0));
    timeDisplay(state, rows, [&] { return shaped(T_BOOL, rows, 0); });
}
BENCHMARK(emptyRows)->Arg(1 << 24);

// The same number of empty lines written one console row at a time.
void emptyRowsOneByOne(benchmark::State& state) {
    int64_t rows = state.range(0);
    DiscardedOutput discarded;
    for (auto _ : state)
        for (int64_t r = 0; r < rows && !errorPending(); ++r) writeBytes(0, "");
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(emptyRowsOneByOne)->Arg(1 << 24);

Value integerTable() { return shaped(T_INT, 500, 10); }

// A 40 by 10 table of boxes, each holding a short integer list.
Value boxedTable() {
    Value y = shaped(T_BOX, 40, 10);
    if (!y) return y;
    for (int32_t i = 0; i < y->count; ++i) {
        Value item = allocList(T_INT, 3);
        if (!item) return item;
        for (int32_t k = 0; k < 3; ++k) intsOf(item)[k] = i * k;
        boxesOf(y)[i] = item;
    }
    return y;
}

void integerTableRows(benchmark::State& state) { timeDisplay(state, 500, integerTable); }
void integerTableWhole(benchmark::State& state) { timeDisplay(state, 500, integerTable, displayWhole); }
void boxedTableRows(benchmark::State& state) { timeDisplay(state, 81, boxedTable); }
void boxedTableWhole(benchmark::State& state) { timeDisplay(state, 81, boxedTable, displayWhole); }
BENCHMARK(integerTableRows);
BENCHMARK(integerTableWhole);
BENCHMARK(boxedTableRows);
BENCHMARK(boxedTableWhole);

}  // namespace
