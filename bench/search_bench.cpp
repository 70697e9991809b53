// Searching and sorting verbs beside plain C++ doing the same job: index of on two 4000-item
// integer lists (values in a short range, and spread over 30 bits), grade and sort of 16000 random integers, nub of 16000 integers from 0..999.
// Each verb benchmark is followed by its plain counterpart (suffix _Plain).
#include <benchmark/benchmark.h>
#include <algorithm>
#include <numeric>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include "arrays/constructors.h"
#include "bench_support.h"
#include "functions/primitive_entries.h"
#include "session/session.h"

namespace {

using bench::ensureWorkspace;

// A fixed seed makes mt19937 give the same sequence on each run, so timings compare work on
// identical data. range must be positive; the values fall in 0..range-1.
std::vector<int32_t> randomInts(int32_t n, int32_t range, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<int32_t> out(static_cast<size_t>(n));
    for (int32_t& v : out) v = int32_t(random() % uint32_t(range));
    return out;
}

// A permanent integer list holding the values.
Value intList(const std::vector<int32_t>& values) {
    Value z = allocList(T_INT, int32_t(values.size()));
    std::copy(values.begin(), values.end(), intsOf(z));
    return retain(z);
}

template <typename Verb>
void runVerb(benchmark::State& state, Verb&& verb) {
    bench::runVerb(state, verb, "verb failed");
}

constexpr int32_t kSearchItems = 4000;
constexpr int32_t kSortItems = 16000;
// The two sides use different seeds, so many lookups miss: 4000 draws from 8000 values hit about
// 39% of them, leaving about 61% of kRight not found in kLeft.
const std::vector<int32_t> kLeft = randomInts(kSearchItems, 8000, 1);
const std::vector<int32_t> kRight = randomInts(kSearchItems, 8000, 2);
// With 2^30 possible values a match is rare: 4000 * 4000 / 2^30 gives about 0.015 expected
// matches, so nearly every lookup ends in a miss.
const std::vector<int32_t> kWideLeft = randomInts(kSearchItems, 1 << 30, 5);
const std::vector<int32_t> kWideRight = randomInts(kSearchItems, 1 << 30, 6);
const std::vector<int32_t> kRandom = randomInts(kSortItems, 1 << 30, 3);
// Each of the 1000 values comes up about 16 times, so nub drops about 15 of every 16 items.
const std::vector<int32_t> kSmall = randomInts(kSortItems, 1000, 4);

void BM_IndexOf4000(benchmark::State& state) {
    ensureWorkspace();
    Value x = intList(kLeft), y = intList(kRight);
    runVerb(state, [&] { return indexOf(x, y, nullptr); });
}

void plainIndexOf(benchmark::State& state, const std::vector<int32_t>& x, const std::vector<int32_t>& y) {
    // Allocated once outside the loop, while the hash table below is built anew in each iteration
    // and so counts in the time.
    std::vector<int32_t> out(y.size());
    for (auto _ : state) {
        std::unordered_map<int32_t, int32_t> first;
        first.reserve(x.size());
        // emplace leaves a key that is already there, so the first position wins: for x = 5 7 5
        // the key 5 keeps 0.
        for (size_t i = 0; i < x.size(); ++i) first.emplace(x[i], int32_t(i));
        for (size_t i = 0; i < y.size(); ++i) {
            auto it = first.find(y[i]);
            // An item missing from x gets the length of x, here 4000, one past its last index.
            out[i] = it == first.end() ? int32_t(x.size()) : it->second;
        }
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_IndexOf4000_Plain(benchmark::State& state) { plainIndexOf(state, kLeft, kRight); }

// Values spread over 30 bits: the hashed table rather than the one indexed by value.
void BM_IndexOf4000Wide(benchmark::State& state) {
    ensureWorkspace();
    Value x = intList(kWideLeft), y = intList(kWideRight);
    runVerb(state, [&] { return indexOf(x, y, nullptr); });
}

void BM_IndexOf4000Wide_Plain(benchmark::State& state) { plainIndexOf(state, kWideLeft, kWideRight); }

void BM_GradeUp16000(benchmark::State& state) {
    ensureWorkspace();
    Value y = intList(kRandom);
    runVerb(state, [&] { return gradeUp(y, nullptr); });
}

void BM_GradeUp16000_Plain(benchmark::State& state) {
    std::vector<int32_t> order(kRandom.size());
    for (auto _ : state) {
        // The order is reset each time; otherwise later iterations would sort indices that are
        // already in order.
        std::iota(order.begin(), order.end(), 0);
        // Stability keeps equal values in index order: 5 3 5 grades to 1 0 2.
        std::stable_sort(order.begin(), order.end(), [](int32_t a, int32_t b) { return kRandom[size_t(a)] < kRandom[size_t(b)]; });
        benchmark::DoNotOptimize(order.data());
    }
}

void BM_SortUp16000(benchmark::State& state) {
    ensureWorkspace();
    Value y = intList(kRandom);
    runVerb(state, [&] { return sortUp(y, y, nullptr); });
}

void BM_SortUp16000_Plain(benchmark::State& state) {
    std::vector<int32_t> sorted(kRandom.size());
    for (auto _ : state) {
        // Copying restores the unsorted input before each sort, and its cost is part of the time.
        sorted = kRandom;
        std::sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
}

void BM_Nub16000(benchmark::State& state) {
    ensureWorkspace();
    Value y = intList(kSmall);
    runVerb(state, [&] { return nub(y, nullptr); });
}

void BM_Nub16000_Plain(benchmark::State& state) {
    std::vector<int32_t> out;
    for (auto _ : state) {
        // The set is fresh in each iteration; a kept one would reject every value the second time
        // and leave out empty.
        std::unordered_set<int32_t> seen;
        out.clear();
        for (int32_t v : kSmall)
            if (seen.insert(v).second) out.push_back(v);
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

BENCHMARK(BM_IndexOf4000);
BENCHMARK(BM_IndexOf4000_Plain);
BENCHMARK(BM_IndexOf4000Wide);
BENCHMARK(BM_IndexOf4000Wide_Plain);
BENCHMARK(BM_GradeUp16000);
BENCHMARK(BM_GradeUp16000_Plain);
BENCHMARK(BM_SortUp16000);
BENCHMARK(BM_SortUp16000_Plain);
BENCHMARK(BM_Nub16000);
BENCHMARK(BM_Nub16000_Plain);
