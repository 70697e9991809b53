// Permutations: cycle direct (C.) between cycle and direct forms and as a permuting dyad, and
// the anagram index (A.) of a permutation and its inverse. Permutations are built in host
// vectors and selected from y with from; the Lehmer code is counted with a Fenwick tree, and
// that of a direct form straight from its given entries, so its length never sizes scratch.
#include <algorithm>
#include <cmath>
#include <vector>
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "core/errors.h"
#include "core/state.h"
#include "structural/structural.h"

namespace {

using Permutation = std::vector<int32_t>;

// The longest permutation made in full as scratch when only its anagram index is wanted.
constexpr int64_t kLongestScratchPermutation = int64_t(1) << 22;

// A result that holds a permutation of length n (its list or its cycles) must fit in a value.
bool permutationLengthFits(int64_t n) {
    if (n <= INT32_MAX && fitsValueLimit(arrayBytes(T_INT, int32_t(n), 1))) return true;
    signalError(E_LIMIT);
    return false;
}

// 1 + the largest entry (0 for none), in 64 bits so that the largest integer does not wrap.
int64_t lengthAfterLargest(const std::vector<int32_t>& entries) {
    return entries.empty() ? 0 : 1 + int64_t(*std::max_element(entries.begin(), entries.end()));
}

bool toIntegers(Value y, std::vector<int32_t>& out) {
    Value ints = asIntegers(y);
    if (!ints) return false;
    out.assign(intsOf(ints), intsOf(ints) + ints->count);
    return true;
}

// Entries counted from the end are made non-negative; false with "index error" out of range.
bool normalise(std::vector<int32_t>& entries, int64_t n) {
    for (int32_t& v : entries) {
        if (v < -n || v >= n) {
            signalError(E_INDEX);
            return false;
        }
        if (v < 0) v = int32_t(v + n);
    }
    return true;
}

// False with "index error" when an entry repeats.
bool allDistinct(std::vector<int32_t> entries) {
    std::sort(entries.begin(), entries.end());
    if (std::adjacent_find(entries.begin(), entries.end()) == entries.end()) return true;
    signalError(E_INDEX);
    return false;
}

// q is a direct form for length n when its entries are in range and distinct (then q and the
// indices it omits make exactly n entries); q is left normalised.
bool checkDirect(std::vector<int32_t>& q, int64_t n) { return normalise(q, n) && allDistinct(q); }

// Box b of y read as a cycle for length n, normalised; "index error" out of range or repeated.
bool readCycle(Value y, int32_t b, int64_t n, std::vector<int32_t>& cycle) {
    return toIntegers(boxesOf(y)[b], cycle) && normalise(cycle, n) && allDistinct(cycle);
}

bool checkCycles(Value y, int64_t n) {
    std::vector<int32_t> cycle;
    for (int32_t b = y->count - 1; b >= 0; --b)
        if (!readCycle(y, b, n, cycle)) return false;
    return true;
}

// The standard direct form of q for length n: q followed by the indices it omits, ascending.
bool standardise(std::vector<int32_t> q, int32_t n, Permutation& p) {
    if (!checkDirect(q, n)) return false;
    std::vector<char> seen(size_t(n), 0);
    for (int32_t v : q) seen[size_t(v)] = 1;
    for (int32_t i = 0; i < n; ++i)
        if (!seen[size_t(i)]) q.push_back(i);
    p = std::move(q);
    return true;
}

// The direct permutation of length n made by the cycles in the boxes of y, last box first.
bool cyclesToDirect(Value y, int32_t n, Permutation& p) {
    p.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) p[size_t(i)] = i;
    std::vector<int32_t> cycle;
    for (int32_t b = y->count - 1; b >= 0; --b) {
        if (!readCycle(y, b, n, cycle)) return false;
        if (cycle.empty()) continue;
        int32_t first = p[size_t(cycle[0])];
        for (size_t k = 0; k + 1 < cycle.size(); ++k) p[size_t(cycle[k])] = p[size_t(cycle[k + 1])];
        p[size_t(cycle.back())] = first;
    }
    return true;
}

bool razeIntegers(Value y, std::vector<int32_t>& all) {
    for (int32_t b = 0; b < y->count; ++b) {
        std::vector<int32_t> part;
        if (!toIntegers(boxesOf(y)[b], part)) return false;
        all.insert(all.end(), part.begin(), part.end());
    }
    return true;
}

Value intList(const std::vector<int32_t>& v) {
    Value z = allocList(T_INT, int32_t(v.size()));
    if (z && !v.empty()) std::copy(v.begin(), v.end(), intsOf(z));
    return z;
}

Value directToCycles(const Permutation& p) {
    int32_t n = int32_t(p.size());
    std::vector<char> visited(size_t(n), 0);
    std::vector<std::vector<int32_t>> cycles;
    for (int32_t start = 0; start < n; ++start) {
        if (visited[size_t(start)]) continue;
        std::vector<int32_t> cycle;
        for (int32_t i = start; !visited[size_t(i)]; i = p[size_t(i)]) {
            visited[size_t(i)] = 1;
            cycle.push_back(i);
        }
        std::rotate(cycle.begin(), std::max_element(cycle.begin(), cycle.end()), cycle.end());
        cycles.push_back(std::move(cycle));
    }
    std::sort(cycles.begin(), cycles.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
    Value z = allocList(T_BOX, int32_t(cycles.size()));
    if (!z) return nullptr;
    for (size_t c = 0; c < cycles.size(); ++c)
        if (!(boxesOf(z)[c] = intList(cycles[c]))) return nullptr;
    return z;
}

Value permuteItems(const Permutation& p, Value y) {
    Value indices = intList(p);
    return indices ? from(indices, y, nullptr) : nullptr;
}

// The Lehmer code of p: digit i counts the later entries smaller than p[i]. The entries after
// i are counted in a Fenwick tree over the values, filled from the end.
std::vector<int32_t> lehmerCode(const Permutation& p) {
    size_t n = p.size();
    std::vector<int32_t> code(n, 0), tree(n + 1, 0);
    for (size_t i = n; i-- > 0;) {
        size_t v = size_t(p[i]);
        for (size_t k = v; k > 0; k -= k & (~k + 1)) code[i] += tree[k];
        for (size_t k = v + 1; k <= n; k += k & (~k + 1)) ++tree[k];
    }
    return code;
}

// The Lehmer code of the standard form of the direct q (checked and normalised): the omitted
// indices follow q in ascending order, so only the first q.size() digits can be non-zero, and
// digit i counts the later entries of q below q[i] and the omitted indices below it (q[i] less
// the entries of q below q[i]).
std::vector<int32_t> directLehmerCode(const std::vector<int32_t>& q) {
    size_t n = q.size();
    std::vector<int32_t> sorted = q, code(n, 0), tree(n + 1, 0);
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = n; i-- > 0;) {
        size_t below = size_t(std::lower_bound(sorted.begin(), sorted.end(), q[i]) - sorted.begin());
        for (size_t k = below; k > 0; k -= k & (~k + 1)) code[i] += tree[k];
        for (size_t k = below + 1; k <= n; k += k & (~k + 1)) ++tree[k];
        code[i] += q[i] - int32_t(below);
    }
    return code;
}

[[nodiscard]] Value descendingRadices(int32_t n) { return intProgression(n, n, -1); }

}  // namespace

Value cycleDirect(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, 1, cycleDirect);
    TempScope scope;
    std::vector<int32_t> entries;
    Permutation p;
    if (y->type == T_BOX) {
        if (!razeIntegers(y, entries)) return scope.keep(nullptr);
        int64_t n = lengthAfterLargest(entries);
        if (n < 0) return scope.keep(fail(E_INDEX));
        if (!permutationLengthFits(n) || !cyclesToDirect(y, int32_t(n), p)) return scope.keep(nullptr);
        return scope.keep(intList(p));
    }
    if (y->count == 0) return scope.keep(allocList(T_BOX, 0));
    if (!toIntegers(y, entries)) return scope.keep(nullptr);
    int64_t n = lengthAfterLargest(entries);
    if (!checkDirect(entries, n) || !permutationLengthFits(n) || !standardise(entries, int32_t(n), p))
        return scope.keep(nullptr);
    return scope.keep(directToCycles(p));
}

// Items without atoms are all alike: once x is checked as a permutation for their count, the
// result is y itself, whatever that count.
bool emptyItems(Value y) { return y->rank > 0 && y->count == 0; }

Value permute(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, 1, RANK_INFINITE, permute);
    TempScope scope;
    int32_t n = itemCount(y);
    Permutation p;
    if (x->type == T_BOX) {
        if (emptyItems(y)) return scope.keep(checkCycles(x, n) ? copyArray(y) : nullptr);
        if (!cyclesToDirect(x, n, p)) return scope.keep(nullptr);
    } else {
        std::vector<int32_t> entries;
        if (!toIntegers(x, entries)) return scope.keep(nullptr);
        if (emptyItems(y)) return scope.keep(checkDirect(entries, n) ? copyArray(y) : nullptr);
        if (!standardise(entries, n, p)) return scope.keep(nullptr);
    }
    return scope.keep(permuteItems(p, y));
}

Value anagramIndex(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, 1, anagramIndex);
    TempScope scope;
    std::vector<int32_t> entries;
    if (y->type == T_BOX) {
        if (!razeIntegers(y, entries)) return scope.keep(nullptr);
        int64_t n = lengthAfterLargest(entries);
        if (n < 0) return scope.keep(fail(E_INDEX));
        if (n > kLongestScratchPermutation) return scope.keep(fail(E_LIMIT));
        Permutation p;
        if (!cyclesToDirect(y, int32_t(n), p)) return scope.keep(nullptr);
        return scope.keep(descendingBaseValue(n, 0, lehmerCode(p)));
    }
    if (!toIntegers(y, entries)) return scope.keep(nullptr);
    int64_t n = lengthAfterLargest(entries);
    if (!checkDirect(entries, n)) return scope.keep(nullptr);
    return scope.keep(descendingBaseValue(n, 0, directLehmerCode(entries)));
}

Value anagram(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, 0, RANK_INFINITE, anagram);
    TempScope scope;
    int32_t n = itemCount(y);
    double f = 1;
    for (int32_t i = 2; i <= n && !std::isinf(f); ++i) f *= i;
    if (x->count && !isNumeric(x)) return scope.keep(fail(E_DOMAIN));
    Value fx = convertOrDomain(T_FLOAT, x);
    if (!fx) return scope.keep(nullptr);
    double index = floatsOf(fx)[0];
    if (!(index >= -f && index < f)) return scope.keep(fail(E_INDEX));
    // An integer index always has integer Lehmer digits, so y without atoms is the result.
    if (emptyItems(y) && (x->type & (T_BOOL | T_INT))) return scope.keep(copyArray(y));
    if (!permutationLengthFits(n)) return scope.keep(nullptr);
    Value radices = descendingRadices(n);
    Value digits = radices ? representation(radices, x, nullptr) : nullptr;
    Value ints = digits ? convertOrDomain(T_INT, digits) : nullptr;
    if (!ints) return scope.keep(nullptr);
    Permutation p(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) p[size_t(i)] = i;
    for (int32_t i = 0; i + 1 < n; ++i) {
        int32_t k = intsOf(ints)[i];
        if (k < 0 || i + k >= n) return scope.keep(fail(E_INDEX));
        std::rotate(p.begin() + i, p.begin() + i + k, p.begin() + i + k + 1);
    }
    return scope.keep(permuteItems(p, y));
}
