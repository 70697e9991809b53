// Permutations: cycle direct (C.) between cycle and direct forms and as a permuting dyad, and
// the anagram index (A.) of a permutation and its inverse. Permutations are built in host
// vectors and selected from y with from; the Lehmer code is counted with a Fenwick tree.
#include <algorithm>
#include <cmath>
#include <vector>
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "session/errors.h"
#include "session/state.h"

namespace {

using Permutation = std::vector<int32_t>;

// A permutation of length n stands for the integer list i. n of its definition, so a length
// whose list could not be a value is "limit error", refused before anything is sized by it.
bool permutationLengthFits(int64_t n) {
    if (n <= INT32_MAX && arrayBytes(T_INT, int32_t(n), 1) <= MAX_BLOCK_BYTES) return true;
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
bool normalise(std::vector<int32_t>& entries, int32_t n) {
    for (int32_t& v : entries) {
        if (v < -n || v >= n) {
            signalError(E_INDEX);
            return false;
        }
        if (v < 0) v += n;
    }
    return true;
}

// The standard direct form of q for length n: q followed by the indices it omits, ascending.
bool standardise(std::vector<int32_t> q, int32_t n, Permutation& p) {
    if (!normalise(q, n) || !permutationLengthFits(n)) return false;
    std::vector<char> seen(size_t(n), 0);
    for (int32_t v : q) seen[size_t(v)] = 1;
    for (int32_t i = 0; i < n; ++i)
        if (!seen[size_t(i)]) q.push_back(i);
    if (int32_t(q.size()) != n) {
        signalError(E_INDEX);
        return false;
    }
    p = std::move(q);
    return true;
}

// The direct permutation of length n made by the cycles in the boxes of y, last box first.
bool cyclesToDirect(Value y, int32_t n, Permutation& p) {
    if (!permutationLengthFits(n)) return false;
    p.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) p[size_t(i)] = i;
    for (int32_t b = y->count - 1; b >= 0; --b) {
        std::vector<int32_t> cycle;
        if (!toIntegers(boxesOf(y)[b], cycle) || !normalise(cycle, n)) return false;
        std::vector<int32_t> sorted = cycle;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
            signalError(E_INDEX);
            return false;
        }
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

// y's permutation in direct form for n = 1 + its largest entry (boxed y: its cycles).
bool directFormOf(Value y, Permutation& p) {
    std::vector<int32_t> entries;
    if (y->type == T_BOX) {
        if (!razeIntegers(y, entries)) return false;
        if (entries.empty()) return true;
        int64_t n = lengthAfterLargest(entries);
        if (n < 0) {
            signalError(E_INDEX);
            return false;
        }
        return permutationLengthFits(n) && cyclesToDirect(y, int32_t(n), p);
    }
    if (!toIntegers(y, entries)) return false;
    if (entries.empty()) return true;
    int64_t n = lengthAfterLargest(entries);
    return permutationLengthFits(n) && standardise(entries, int32_t(n), p);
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

[[nodiscard]] Value descendingRadices(int32_t n) { return intProgression(n, n, -1); }

}  // namespace

Value cycleDirect(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, 1, cycleDirect);
    TempScope scope;
    if (y->type == T_BOX) {
        Permutation p;
        if (!directFormOf(y, p)) return scope.keep(nullptr);
        return scope.keep(intList(p));
    }
    if (y->count == 0) return scope.keep(allocList(T_BOX, 0));
    Permutation p;
    if (!directFormOf(y, p)) return scope.keep(nullptr);
    return scope.keep(directToCycles(p));
}

Value permute(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, 1, RANK_INFINITE, permute);
    TempScope scope;
    int32_t n = itemCount(y);
    Permutation p;
    if (x->type == T_BOX) {
        if (!cyclesToDirect(x, n, p)) return scope.keep(nullptr);
    } else {
        std::vector<int32_t> entries;
        if (!toIntegers(x, entries) || !standardise(entries, n, p)) return scope.keep(nullptr);
    }
    return scope.keep(permuteItems(p, y));
}

Value anagramIndex(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, 1, anagramIndex);
    TempScope scope;
    Permutation p;
    if (!directFormOf(y, p)) return scope.keep(nullptr);
    int32_t n = int32_t(p.size());
    Value code = intList(lehmerCode(p));
    Value radices = descendingRadices(n);
    if (!code || !radices) return scope.keep(nullptr);
    return scope.keep(baseValue(radices, code, nullptr));
}

Value anagram(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, 0, RANK_INFINITE, anagram);
    TempScope scope;
    int32_t n = itemCount(y);
    if (!permutationLengthFits(n)) return scope.keep(nullptr);
    double f = 1;
    for (int32_t i = 2; i <= n; ++i) f *= i;
    if (x->count && !isNumeric(x)) return scope.keep(fail(E_DOMAIN));
    Value fx = convertOrDomain(T_FLOAT, x);
    if (!fx) return scope.keep(nullptr);
    double index = floatsOf(fx)[0];
    if (!(index >= -f && index < f)) return scope.keep(fail(E_INDEX));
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
