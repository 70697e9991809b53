// Benchmarks: each times an interpreter verb body beside a plain loop doing the same work.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
