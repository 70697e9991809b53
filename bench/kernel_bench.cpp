// The array kernels beside plain loops doing the same work: the matrix product of two 40 by 40
// floating tables, find of a three-character text in 60000 characters, compress and the
// positions (# i.@#) of a sparse boolean list, grade and sort of 8000 integers from a
// 20-bit range (beside a plain LSD radix sort of three 8-bit digits), and the one-pass prefix
// scans +/\ and >./\ of 16000 integers.
// Each kernel benchmark is followed by its plain counterpart (suffix _Plain).
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>
#include "arrays/constructors.h"
#include "bench_support.h"
#include "functions/operators.h"
#include "functions/primitive_entries.h"
#include "functions/primitive_ids.h"
#include "functions/trains.h"
#include "session/session.h"

namespace {

using bench::dyadCall;
using bench::monadCall;
using bench::timeCall;

// Multiples of 0.000001 from 0 up to but not including 1. The fixed seed gives the same values in
// each run, which keeps timings comparable.
std::vector<double> randomDoubles(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<double> out(n);
    for (double& v : out) v = double(random() % 1000000) / 1000000;
    return out;
}

// Values run from 0 to range - 1, so range must not be zero; the same seed repeats the same list.
std::vector<int32_t> randomInts(size_t n, uint32_t range, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<int32_t> out(n);
    for (int32_t& v : out) v = int32_t(random() % range);
    return out;
}

// 60000 characters drawn from "abcd", as the text of the find benchmark.
std::vector<char> randomText(size_t n) {
    std::mt19937 random(7);
    std::vector<char> out(n);
    // The remainder picks index 0 to 3 and so leaves out the literal's closing null. With four
    // equally likely letters, "abc" starts at about one place in 64, some 940 times in 60000
    // characters.
    for (char& c : out) c = "abcd"[random() % 4];
    return out;
}

// The copy is as long as values, not as long as the table, so values must hold exactly rows * cols
// numbers. A failed allocation comes back as null, which dyadCall records as a call not made.
Value floatTable(int32_t rows, int32_t cols, const std::vector<double>& values) {
    int32_t shape[2] = {rows, cols};
    Value z = allocArray(T_FLOAT, rows * cols, 2, shape);
    if (z) std::copy(values.begin(), values.end(), floatsOf(z));
    return z;
}

Value intList(const std::vector<int32_t>& values) {
    Value z = allocList(T_INT, int32_t(values.size()));
    if (z) std::copy(values.begin(), values.end(), intsOf(z));
    return z;
}

constexpr int32_t kSide = 40;
// Built once during static initialisation, before main runs the benchmarks, and read by both the
// verb and the plain loop so that they multiply the same tables.
const std::vector<double> kLeft = randomDoubles(kSide * kSide, 1), kRight = randomDoubles(kSide * kSide, 2);

void BM_MatrixProduct40(benchmark::State& state) {
    auto make = [] {
        // Builds +/ . * from its parts. This happens in make, which timeCall runs once before the
        // timed loop, so only the product itself is measured.
        Value mp = conj(pid::DOT, adverb(pid::INSERT, prim(pid::PLUS)), prim(pid::TIMES));
        return dyadCall(floatTable(kSide, kSide, kLeft), mp, floatTable(kSide, kSide, kRight));
    };
    timeCall(state, "no arguments", make);
}

void BM_MatrixProduct40_Plain(benchmark::State& state) {
    std::vector<double> c(kSide * kSide);
    for (auto _ : state) {
        // The loops below add into c, so the previous iteration's product must be cleared first.
        std::fill(c.begin(), c.end(), 0.0);
        // With k outside j, the inner loop walks one row of kRight and one row of c in memory
        // order, while the element of kLeft stays fixed in a.
        for (int i = 0; i < kSide; ++i)
            for (int k = 0; k < kSide; ++k) {
                double a = kLeft[size_t(i) * kSide + k];
                for (int j = 0; j < kSide; ++j) c[size_t(i) * kSide + j] += a * kRight[size_t(k) * kSide + j];
            }
        benchmark::DoNotOptimize(c.data());
    }
}

const std::vector<char> kText = randomText(60000);

void BM_Find60000(benchmark::State& state) {
    auto make = [] {
        Value text = charList(int32_t(kText.size()), kText.data());
        return dyadCall(charListFromC("abc"), prim(0xc6), text);  // E.
    };
    timeCall(state, "no arguments", make);
}

void BM_Find60000_Plain(benchmark::State& state) {
    std::vector<uint8_t> mask(kText.size());
    for (auto _ : state) {
        size_t n = kText.size();
        // Single & tests all three characters without branching. Writing the bound as p + 2 < n
        // keeps the furthest read, p + 2, inside the text.
        for (size_t p = 0; p + 2 < n; ++p) mask[p] = (kText[p] == 'a') & (kText[p + 1] == 'b') & (kText[p + 2] == 'c');
        // No three-character match can start at the last two places, which the loop above never
        // reaches.
        mask[n - 2] = mask[n - 1] = 0;
        benchmark::DoNotOptimize(mask.data());
    }
}

// A boolean list of 15000 with a one at about every sixty-first place, as the find gives.
std::vector<uint8_t> sparseMask() {
    std::vector<uint8_t> mask(15000);
    // Ones fall at 7, 68, 129 and so on up to 14952, 246 in all.
    for (size_t p = 0; p < mask.size(); ++p) mask[p] = p % 61 == 7;
    return mask;
}

const std::vector<uint8_t> kMask = sparseMask();

Value booleanList(const std::vector<uint8_t>& bits) {
    Value z = allocList(T_BOOL, int32_t(bits.size()));
    if (z) std::memcpy(bytesOf(z), bits.data(), bits.size());
    return z;
}

void BM_MaskPositions15000(benchmark::State& state) {
    auto make = [] {
        // The hook applies # between the mask and i.@# of the mask: the tally 15000 gives the
        // integers 0 to 14999, and the mask then selects 7, 68, 129 and so on.
        Value positions = makeHook(prim(pid::TALLY), atop(prim(pid::INTEGERS), prim(pid::TALLY)));
        return monadCall(positions, booleanList(kMask));
    };
    timeCall(state, "no arguments", make);
}

void BM_MaskPositions15000_Plain(benchmark::State& state) {
    std::vector<int32_t> out;
    for (auto _ : state) {
        // Clearing keeps the capacity, so after the first iteration the pushes no longer allocate.
        out.clear();
        for (size_t p = 0; p < kMask.size(); ++p)
            if (kMask[p]) out.push_back(int32_t(p));
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_Compress15000(benchmark::State& state) {
    auto make = [] { return dyadCall(booleanList(kMask), prim(pid::TALLY), intProgression(15000, 0, 3)); };
    timeCall(state, "no arguments", make);
}

void BM_Compress15000_Plain(benchmark::State& state) {
    std::vector<int32_t> values(kMask.size()), out;
    // The same multiples of 3 that the verb compresses; the mask picks 21, 204, 387 and so on.
    for (size_t p = 0; p < values.size(); ++p) values[p] = int32_t(3 * p);
    for (auto _ : state) {
        out.clear();
        for (size_t p = 0; p < kMask.size(); ++p)
            if (kMask[p]) out.push_back(values[p]);
        benchmark::DoNotOptimize(out.data());
    }
}

// All values are below 1000000, hence below 2^20, so the three 8-bit digits of plainRadix cover
// the whole key.
const std::vector<int32_t> kSortValues = randomInts(8000, 1000000, 3);

void BM_GradeUp8000(benchmark::State& state) {
    auto make = [] { return monadCall(prim(pid::GRADE_UP), intList(kSortValues)); };
    timeCall(state, "no arguments", make);
}

// The plain form of grade and sort: an LSD radix sort of records by three 8-bit digits of the
// key held from bit keyShift, the last pass leaving the records in a.
template <class Record>
void plainRadix(std::vector<Record>& a, std::vector<Record>& b, int keyShift) {
    for (int shift = keyShift; shift < keyShift + 24; shift += 8) {
        // Each digit is counted one slot up, so after the running sum count[d] is the first output
        // place for digit d. Digits 2, 0, 2 give count[0] = 0 and count[2] = 1: the 0 goes to
        // place 0, the 2s to places 1 and 2.
        size_t count[257] = {};
        for (Record r : a) ++count[((r >> shift) & 255) + 1];
        for (int d = 0; d < 256; ++d) count[d + 1] += count[d];
        // Records are placed in input order, so equal digits keep the order set by the earlier
        // passes; sorting from the lowest digit up depends on this. b must be as long as a.
        for (Record r : a) b[count[(r >> shift) & 255]++] = r;
        a.swap(b);
    }
}

// (key, index) pairs.
void BM_GradeUp8000_Plain(benchmark::State& state) {
    size_t n = kSortValues.size();
    std::vector<uint64_t> a(n), b(n);
    std::vector<int32_t> out(n);
    for (auto _ : state) {
        // The key fills the upper 32 bits and the index the lower 32. The pairs are rebuilt each
        // time because the sort reorders them.
        for (size_t i = 0; i < n; ++i) a[i] = uint64_t(uint32_t(kSortValues[i])) << 32 | i;
        plainRadix(a, b, 32);
        // Narrowing to 32 bits drops the key and leaves the original index, in the order of the
        // sorted keys.
        for (size_t i = 0; i < n; ++i) out[i] = int32_t(uint32_t(a[i]));
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_SortUp8000(benchmark::State& state) {
    auto make = [] {
        Value y = intList(kSortValues);
        // With y on both sides, the list is reordered by its own grade, which sorts it.
        return dyadCall(y, prim(pid::GRADE_UP), y);
    };
    timeCall(state, "no arguments", make);
}

// The values alone.
void BM_SortUp8000_Plain(benchmark::State& state) {
    size_t n = kSortValues.size();
    std::vector<uint32_t> a(n), b(n);
    for (auto _ : state) {
        // Refilled each time, or later iterations would sort an already sorted list. The values
        // are not negative, so the unsigned keys keep their order.
        for (size_t i = 0; i < n; ++i) a[i] = uint32_t(kSortValues[i]);
        plainRadix(a, b, 0);
        benchmark::DoNotOptimize(a.data());
    }
}

const std::vector<int32_t> kScanValues = randomInts(16000, 1000, 4);

// The scan f/\ of the primitive f over the 16000 integers.
void timeScan(benchmark::State& state, uint8_t f) {
    // Insert binds f first and prefix then applies f/ to each leading part of the list.
    auto make = [f] { return monadCall(adverb(pid::PREFIX, adverb(pid::INSERT, prim(f))), intList(kScanValues)); };
    timeCall(state, "no arguments", make);
}

void BM_SumScan16000(benchmark::State& state) { timeScan(state, pid::PLUS); }

void BM_SumScan16000_Plain(benchmark::State& state) {
    std::vector<int32_t> out(kScanValues.size());
    for (auto _ : state) {
        int64_t s = 0;
        // The sum is at most 16000 * 999 = 15984000, so narrowing it to 32 bits loses nothing.
        for (size_t i = 0; i < out.size(); ++i) out[i] = int32_t(s += kScanValues[i]);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_MaxScan16000(benchmark::State& state) { timeScan(state, pid::CEILING); }

void BM_MaxScan16000_Plain(benchmark::State& state) {
    std::vector<int32_t> out(kScanValues.size());
    for (auto _ : state) {
        // Starting from the first element needs no identity value for the maximum, but requires a
        // list that is not empty.
        int32_t m = kScanValues[0];
        for (size_t i = 0; i < out.size(); ++i) out[i] = m = std::max(m, kScanValues[i]);
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

BENCHMARK(BM_MatrixProduct40);
BENCHMARK(BM_MatrixProduct40_Plain);
BENCHMARK(BM_Find60000);
BENCHMARK(BM_Find60000_Plain);
BENCHMARK(BM_MaskPositions15000);
BENCHMARK(BM_MaskPositions15000_Plain);
BENCHMARK(BM_Compress15000);
BENCHMARK(BM_Compress15000_Plain);
BENCHMARK(BM_GradeUp8000);
BENCHMARK(BM_GradeUp8000_Plain);
BENCHMARK(BM_SortUp8000);
BENCHMARK(BM_SortUp8000_Plain);
BENCHMARK(BM_SumScan16000);
BENCHMARK(BM_SumScan16000_Plain);
BENCHMARK(BM_MaxScan16000);
BENCHMARK(BM_MaxScan16000_Plain);
