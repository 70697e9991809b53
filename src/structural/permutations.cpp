// Permutations: cycle direct (C.) between cycle and direct forms and as a permuting dyad, and
// the anagram index (A.) of a permutation and its inverse. Permutations are built in host
// vectors and selected from y with from.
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
    if (!normalise(q, n)) return false;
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
        int32_t n = 1 + *std::max_element(entries.begin(), entries.end());
        if (n < 0) {
            signalError(E_INDEX);
            return false;
        }
        return cyclesToDirect(y, n, p);
    }
    if (!toIntegers(y, entries)) return false;
    if (entries.empty()) return true;
    return standardise(entries, 1 + *std::max_element(entries.begin(), entries.end()), p);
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

// The Lehmer code of p: digit i counts the later entries smaller than p[i].
std::vector<int32_t> lehmerCode(const Permutation& p) {
    std::vector<int32_t> code(p.size(), 0);
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = i + 1; j < p.size(); ++j) code[i] += p[j] < p[i];
    return code;
}

Value descendingRadices(int32_t n) { return intProgression(n, n, -1); }

}  // namespace

Value cycleDirect(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, 1, cycleDirect);
    TempScope scope;
    if (y->type == T_BOX) {
        Permutation p;
        if (!directFormOf(y, p)) return nullptr;
        return scope.keep(intList(p));
    }
    if (y->count == 0) return scope.keep(allocList(T_BOX, 0));
    Permutation p;
    if (!directFormOf(y, p)) return nullptr;
    return scope.keep(directToCycles(p));
}

Value permute(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, 1, RANK_INFINITE, permute);
    TempScope scope;
    int32_t n = itemCount(y);
    Permutation p;
    if (x->type == T_BOX) {
        if (!cyclesToDirect(x, n, p)) return nullptr;
    } else {
        std::vector<int32_t> entries;
        if (!toIntegers(x, entries) || !standardise(entries, n, p)) return nullptr;
    }
    return scope.keep(permuteItems(p, y));
}

Value anagramIndex(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, 1, anagramIndex);
    TempScope scope;
    Permutation p;
    if (!directFormOf(y, p)) return nullptr;
    int32_t n = int32_t(p.size());
    Value code = intList(lehmerCode(p));
    if (!code) return nullptr;
    return scope.keep(baseValue(descendingRadices(n), code, nullptr));
}

Value anagram(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, 0, RANK_INFINITE, anagram);
    TempScope scope;
    int32_t n = itemCount(y);
    double f = 1;
    for (int32_t i = 2; i <= n; ++i) f *= i;
    if (x->count && !isNumeric(x)) return fail(E_DOMAIN);
    Value fx = convertOrDomain(T_FLOAT, x);
    if (!fx) return nullptr;
    double index = floatsOf(fx)[0];
    if (!(index >= -f && index < f)) return fail(E_INDEX);
    Value digits = representation(descendingRadices(n), x, nullptr);
    Value ints = digits ? convertOrDomain(T_INT, digits) : nullptr;
    if (!ints) return nullptr;
    Permutation p(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) p[size_t(i)] = i;
    for (int32_t i = 0; i + 1 < n; ++i) {
        int32_t k = intsOf(ints)[i];
        if (k < 0 || i + k >= n) return fail(E_INDEX);
        std::rotate(p.begin() + i, p.begin() + i + k, p.begin() + i + k + 1);
    }
    return scope.keep(permuteItems(p, y));
}
