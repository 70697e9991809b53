// The array kernels against their definitions, in both the baseline and the wide-register forms
// (each test runs once with the wide forms turned off): the matrix product summed from the right
// with 0 times anything 0, find against a plain window comparison, the integer table and row
// and list sums, and the integer grade (counted, bucketed and radix sorted) against a stable sort.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>
#include "arrays/constructors.h"
#include "functions/operators.h"
#include "functions/primitive_entries.h"
#include "functions/primitive_ids.h"
#include "scalar/atomic.h"
#include "scalar/wide_lanes.h"
#include "workspace_environment.h"

namespace {

// Runs a test body with the wide forms as the processor allows, then with them turned off.
template <class Body>
void inBothForms(Body body) {
    bool saved = wideLanesChosen();
    for (bool wide : {saved, false}) {
        wideLanesChosen() = wide;
        SCOPED_TRACE(wide ? "wide registers" : "baseline registers");
        body();
    }
    wideLanesChosen() = saved;
}

bool sameBytes(Value a, Value b) {
    return a && b && a->type == b->type && a->count == b->count && a->rank == b->rank &&
           std::memcmp(shapeData(a), shapeData(b), 4 * size_t(a->rank)) == 0 &&
           std::memcmp(dataOf(a), dataOf(b), size_t(a->count) * storedElementSize(a->type)) == 0;
}

class Kernels : public WorkspaceTest {};

// Atoms with many exact zeros of both signs and tiny values whose products underflow.
double awkwardAtom(std::mt19937& random) {
    static const double kinds[] = {0.0, -0.0, 1e-200, -1e-200, 2.5, -3.0};
    return random() % 3 ? kinds[random() % 6] : double(int32_t(random() % 2001) - 1000) / 8;
}

Value floatTable(int32_t rows, int32_t cols, std::mt19937& random) {
    int32_t shape[2] = {rows, cols};
    Value z = allocArray(T_FLOAT, rows * cols, 2, shape);
    for (int32_t i = 0; i < z->count; ++i) floatsOf(z)[i] = awkwardAtom(random);
    return z;
}

// The matrix product by its definition.
Value definedProduct(Value a, Value b) {
    int32_t rows = shapeData(a)[0], inner = shapeData(a)[1], cols = shapeData(b)[1];
    int32_t shape[2] = {rows, cols};
    Value z = allocArray(T_FLOAT, rows * cols, 2, shape);
    auto product = [](double x, double y) { return x == 0 || y == 0 ? 0 : x * y; };
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < cols; ++j) {
            const double* ai = floatsOf(a) + size_t(i) * inner;
            double acc = product(ai[inner - 1], floatsOf(b)[size_t(inner - 1) * cols + j]);
            for (int32_t k = inner - 2; k >= 0; --k) acc = product(ai[k], floatsOf(b)[size_t(k) * cols + j]) + acc;
            floatsOf(z)[size_t(i) * cols + j] = acc;
        }
    return z;
}

TEST_F(Kernels, MatrixProductIsTheDefinitionToTheSignOfZero) {
    Value mp = conj(pid::DOT, adverb(pid::INSERT, prim(pid::PLUS)), prim(pid::TIMES));
    std::mt19937 random(11);
    inBothForms([&] {
        for (int32_t rows : {1, 3, 4, 5, 9})
            for (int32_t inner : {1, 2, 7})
                for (int32_t cols : {1, 3, 4, 8, 9, 13}) {
                    Value a = floatTable(rows, inner, random), b = floatTable(inner, cols, random);
                    EXPECT_TRUE(sameBytes(applyDyad(a, b, mp), definedProduct(a, b)))
                        << rows << " x " << inner << " x " << cols;
                }
    });
}

// x E. y by comparing every window.
std::vector<uint8_t> windowsFound(const std::string& x, const std::string& y) {
    std::vector<uint8_t> found(y.size(), 0);
    for (size_t p = 0; p + x.size() <= y.size(); ++p) found[p] = y.compare(p, x.size(), x) == 0;
    return found;
}

TEST_F(Kernels, FindMarksEveryWindowThatMatches) {
    std::mt19937 random(5);
    inBothForms([&] {
        for (size_t length : {0, 1, 15, 16, 17, 31, 32, 33, 100})
            for (size_t patternLength : {1, 2, 3, 4, 5, 7}) {
                std::string y, x;
                for (size_t i = 0; i < length; ++i) y += "ab"[random() % 2];
                for (size_t i = 0; i < patternLength; ++i) x += "ab"[random() % 2];
                Value z = find(charListFromC(x.c_str()), charList(int32_t(y.size()), y.data()), nullptr);
                ASSERT_TRUE(z);
                EXPECT_EQ(std::vector<uint8_t>(bytesOf(z), bytesOf(z) + z->count), windowsFound(x, y))
                    << x << " in " << y;
            }
    });
}

Value intList(const std::vector<int32_t>& v) {
    Value z = allocList(T_INT, int32_t(v.size()));
    std::copy(v.begin(), v.end(), intsOf(z));
    return z;
}

TEST_F(Kernels, IntegerTablesAndSumsAreExact) {
    std::vector<int32_t> xs = {0, 1, -7, 46340, -46340, 123}, ys = {3, -2, 46340, 0, 9, -1, 5, 8, 11};
    inBothForms([&] {
        Value table = integerTable(pid::TIMES, intList(xs), intList(ys));
        ASSERT_TRUE(table);
        ASSERT_EQ(table->type, T_INT);
        for (size_t i = 0; i < xs.size(); ++i)
            for (size_t j = 0; j < ys.size(); ++j) EXPECT_EQ(intsOf(table)[i * ys.size() + j], xs[i] * ys[j]);
        EXPECT_EQ(integerTable(pid::TIMES, intList({46341}), intList({46341})), nullptr);  // overflows
        int32_t shape[2] = {3, 37};
        Value rows = allocArray(T_INT, 3 * 37, 2, shape);
        for (int32_t i = 0; i < rows->count; ++i) intsOf(rows)[i] = i % 2 ? 2147483647 : i;
        Value sums = applyDyad(adverb(pid::INSERT, prim(pid::PLUS)), scalarInt(1), prim(pid::RANK));
        Value z = applyMonad(rows, sums);
        ASSERT_TRUE(z);
        ASSERT_EQ(z->type, T_FLOAT);  // every row leaves 32 bits
        for (int32_t r = 0; r < 3; ++r) {
            int64_t s = 0;
            for (int32_t i = 0; i < 37; ++i) s += intsOf(rows)[r * 37 + i];
            EXPECT_EQ(floatsOf(z)[r], double(s));
        }
        Value total = sumItems(intList(std::vector<int32_t>(1000, -2147483647 - 1)));
        ASSERT_TRUE(total);
        EXPECT_EQ(total->type, T_FLOAT);
        EXPECT_EQ(floatsOf(total)[0], -2147483648.0 * 1000);
    });
}

// The stable grade by a comparison sort.
std::vector<int32_t> stableGrade(const std::vector<int32_t>& v, bool down) {
    std::vector<int32_t> order(v.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return down ? v[a] > v[b] : v[a] < v[b]; });
    return order;
}

TEST_F(Kernels, IntegerGradesAreStableForEveryRange) {
    std::mt19937 random(9);
    // a short range (counted), a wide thin one (bucketed), a crowded leading digit (radix), and
    // the extremes of the 32-bit range
    std::vector<std::vector<int32_t>> cases(4);
    for (int i = 0; i < 3000; ++i) cases[0].push_back(int32_t(random() % 500) - 250);
    for (int i = 0; i < 3000; ++i) cases[1].push_back(int32_t(random()));
    for (int i = 0; i < 3000; ++i) cases[2].push_back(i % 100 ? int32_t(random() % 64) : 1 << 30);
    for (int i = 0; i < 300; ++i) cases[3].push_back(i % 3 ? (i % 2 ? 2147483647 : -2147483647 - 1) : int32_t(random()));
    for (const auto& v : cases)
        for (bool down : {false, true}) {
            Value g = down ? gradeDown(intList(v), nullptr) : gradeUp(intList(v), nullptr);
            ASSERT_TRUE(g);
            EXPECT_EQ(std::vector<int32_t>(intsOf(g), intsOf(g) + g->count), stableGrade(v, down));
            Value y = intList(v);
            Value s = down ? sortDown(y, y, nullptr) : sortUp(y, y, nullptr);
            ASSERT_TRUE(s);
            std::vector<int32_t> sorted = v;
            if (down) std::sort(sorted.rbegin(), sorted.rend());
            else std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(std::vector<int32_t>(intsOf(s), intsOf(s) + s->count), sorted);
        }
}

}  // namespace
