// Permutations: cycle direct (C.) between cycle and direct forms and as a permuting dyad, and
// the anagram index (A.) of a permutation and its inverse. Permutations are built in host
// scratch and selected from y with from; the Lehmer code is counted with a Fenwick tree, and
// that of a direct form straight from its given entries, so its length never sizes scratch.
#include <algorithm>
#include <cmath>
#include "arrays/constructors.h"
#include "arrays/scratch.h"
#include "arrays/convert.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "core/errors.h"
#include "core/state.h"
#include "structural/structural.h"

namespace {

// Entry lists and permutations live in scratch: every function that fills one is false after
// "ws full" (or the error it names).
using Permutation = ScratchArray<int32_t>;
using Entries = ScratchArray<int32_t>;

// The longest permutation made in full as scratch when only its anagram index is wanted.
constexpr int64_t kLongestScratchPermutation = int64_t(1) << 22;

// A result that holds a permutation of length n (its list or its cycles) must fit in a value.
bool permutationLengthFits(int64_t n) {
    if (n <= INT32_MAX && fitsValueLimit(arrayBytes(T_INT, int32_t(n), 1))) return true;
    signalError(E_LIMIT);
    return false;
}

// 1 + the largest entry (0 for none), in 64 bits so that the largest integer does not wrap.
int64_t lengthAfterLargest(const Entries& entries) {
    return entries.empty() ? 0 : 1 + int64_t(*std::max_element(entries.begin(), entries.end()));
}

[[nodiscard]] bool copyOf(const int32_t* v, size_t n, Entries& out) {
    if (!out.allocate(n)) return false;
    std::copy(v, v + n, out.begin());
    return true;
}

[[nodiscard]] bool toIntegers(Value y, Entries& out) {
    Value ints = asIntegers(y);
    return ints && copyOf(intsOf(ints), size_t(ints->count), out);
}

// Entries counted from the end are made non-negative; false with "index error" out of range.
bool normalise(Entries& entries, int64_t n) {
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
bool allDistinct(const Entries& entries) {
    Entries sorted;
    if (!copyOf(entries.data(), entries.size(), sorted)) return false;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) return true;
    signalError(E_INDEX);
    return false;
}

// q is a direct form for length n when its entries are in range and distinct (then q and the
// indices it omits make exactly n entries); q is left normalised.
bool checkDirect(Entries& q, int64_t n) { return normalise(q, n) && allDistinct(q); }

// Box b of y read as a cycle for length n, normalised; "index error" out of range or repeated.
bool readCycle(Value y, int32_t b, int64_t n, Entries& cycle) {
    return toIntegers(boxesOf(y)[b], cycle) && normalise(cycle, n) && allDistinct(cycle);
}

bool checkCycles(Value y, int64_t n) {
    Entries cycle;
    for (int32_t b = y->count - 1; b >= 0; --b)
        if (!readCycle(y, b, n, cycle)) return false;
    return true;
}

// The standard direct form of q for length n: q (left normalised) followed by the indices it
// omits, ascending.
bool standardise(Entries& q, int32_t n, Permutation& p) {
    ScratchArray<char> seen;
    if (!checkDirect(q, n) || !seen.allocate(size_t(n), 0) || !p.allocate(size_t(n))) return false;
    std::copy(q.begin(), q.end(), p.begin());
    for (int32_t v : q) seen[size_t(v)] = 1;
    size_t at = q.size();
    for (int32_t i = 0; i < n; ++i)
        if (!seen[size_t(i)]) p[at++] = i;
    return true;
}

// The direct permutation of length n made by the cycles in the boxes of y, last box first.
bool cyclesToDirect(Value y, int32_t n, Permutation& p) {
    if (!p.allocate(size_t(n))) return false;
    for (int32_t i = 0; i < n; ++i) p[size_t(i)] = i;
    Entries cycle;
    for (int32_t b = y->count - 1; b >= 0; --b) {
        if (!readCycle(y, b, n, cycle)) return false;
        if (cycle.empty()) continue;
        int32_t first = p[size_t(cycle[0])];
        for (size_t k = 0; k + 1 < cycle.size(); ++k) p[size_t(cycle[k])] = p[size_t(cycle[k + 1])];
        p[size_t(cycle[cycle.size() - 1])] = first;
    }
    return true;
}

bool razeIntegers(Value y, Entries& all) {
    Entries part;
    for (int32_t b = 0; b < y->count; ++b)
        if (!toIntegers(boxesOf(y)[b], part) || !all.append(part.data(), part.size())) return false;
    return true;
}

Value intList(const int32_t* v, size_t n) {
    Value z = allocList(T_INT, int32_t(n));
    if (z && n) std::copy(v, v + n, intsOf(z));
    return z;
}

// The cycles of p, each led by its largest entry, in the order of their leaders. They are
// listed end to end, with where each begins.
Value directToCycles(const Permutation& p) {
    int32_t n = int32_t(p.size());
    ScratchArray<char> visited;
    Entries entries, starts;
    if (!visited.allocate(size_t(n), 0) || !entries.allocate(size_t(n))) return nullptr;
    size_t at = 0;
    for (int32_t start = 0; start < n; ++start) {
        if (visited[size_t(start)]) continue;
        if (!starts.push(int32_t(at))) return nullptr;
        int32_t* cycle = entries.data() + at;
        for (int32_t i = start; !visited[size_t(i)]; i = p[size_t(i)]) {
            visited[size_t(i)] = 1;
            entries[at++] = i;
        }
        std::rotate(cycle, std::max_element(cycle, entries.data() + at), entries.data() + at);
    }
    size_t count = starts.size();
    Entries order;
    if (!starts.push(n) || !order.allocate(count)) return nullptr;
    for (size_t c = 0; c < count; ++c) order[c] = int32_t(c);
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return entries[size_t(starts[size_t(a)])] < entries[size_t(starts[size_t(b)])]; });
    Value z = allocList(T_BOX, int32_t(count));
    if (!z) return nullptr;
    for (size_t c = 0; c < count; ++c) {
        size_t first = size_t(starts[size_t(order[c])]), last = size_t(starts[size_t(order[c]) + 1]);
        if (!(boxesOf(z)[c] = intList(entries.data() + first, last - first))) return nullptr;
    }
    return z;
}

Value permuteItems(const Permutation& p, Value y) {
    Value indices = intList(p.data(), p.size());
    return indices ? from(indices, y, nullptr) : nullptr;
}

// The Lehmer code of p: digit i counts the later entries smaller than p[i]. The entries after
// i are counted in a Fenwick tree over the values, filled from the end.
bool lehmerCode(const Permutation& p, Entries& code) {
    size_t n = p.size();
    Entries tree;
    if (!code.allocate(n, 0) || !tree.allocate(n + 1, 0)) return false;
    for (size_t i = n; i-- > 0;) {
        size_t v = size_t(p[i]);
        for (size_t k = v; k > 0; k -= k & (~k + 1)) code[i] += tree[k];
        for (size_t k = v + 1; k <= n; k += k & (~k + 1)) ++tree[k];
    }
    return true;
}

// The Lehmer code of the standard form of the direct q (checked and normalised): the omitted
// indices follow q in ascending order, so only the first q.size() digits can be non-zero, and
// digit i counts the later entries of q below q[i] and the omitted indices below it (q[i] less
// the entries of q below q[i]).
bool directLehmerCode(const Entries& q, Entries& code) {
    size_t n = q.size();
    Entries sorted, tree;
    if (!copyOf(q.data(), n, sorted) || !code.allocate(n, 0) || !tree.allocate(n + 1, 0)) return false;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = n; i-- > 0;) {
        size_t below = size_t(std::lower_bound(sorted.begin(), sorted.end(), q[i]) - sorted.begin());
        for (size_t k = below; k > 0; k -= k & (~k + 1)) code[i] += tree[k];
        for (size_t k = below + 1; k <= n; k += k & (~k + 1)) ++tree[k];
        code[i] += q[i] - int32_t(below);
    }
    return true;
}

[[nodiscard]] Value descendingRadices(int32_t n) { return intProgression(n, n, -1); }

}  // namespace

Value cycleDirect(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, 1, cycleDirect);
    TempScope scope;
    Entries entries;
    Permutation p;
    if (y->type == T_BOX) {
        if (!razeIntegers(y, entries)) return scope.keep(nullptr);
        int64_t n = lengthAfterLargest(entries);
        if (n < 0) return scope.keep(fail(E_INDEX));
        if (!permutationLengthFits(n) || !cyclesToDirect(y, int32_t(n), p)) return scope.keep(nullptr);
        return scope.keep(intList(p.data(), p.size()));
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
        Entries entries;
        if (!toIntegers(x, entries)) return scope.keep(nullptr);
        if (emptyItems(y)) return scope.keep(checkDirect(entries, n) ? copyArray(y) : nullptr);
        if (!standardise(entries, n, p)) return scope.keep(nullptr);
    }
    return scope.keep(permuteItems(p, y));
}

Value anagramIndex(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, 1, anagramIndex);
    TempScope scope;
    Entries entries, code;
    if (y->type == T_BOX) {
        if (!razeIntegers(y, entries)) return scope.keep(nullptr);
        int64_t n = lengthAfterLargest(entries);
        if (n < 0) return scope.keep(fail(E_INDEX));
        if (n > kLongestScratchPermutation) return scope.keep(fail(E_LIMIT));
        Permutation p;
        if (!cyclesToDirect(y, int32_t(n), p) || !lehmerCode(p, code)) return scope.keep(nullptr);
        return scope.keep(descendingBaseValue(n, 0, code));
    }
    if (!toIntegers(y, entries)) return scope.keep(nullptr);
    int64_t n = lengthAfterLargest(entries);
    if (!checkDirect(entries, n) || !directLehmerCode(entries, code)) return scope.keep(nullptr);
    return scope.keep(descendingBaseValue(n, 0, code));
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
    Permutation p;
    if (!p.allocate(size_t(n))) return scope.keep(nullptr);
    for (int32_t i = 0; i < n; ++i) p[size_t(i)] = i;
    for (int32_t i = 0; i + 1 < n; ++i) {
        int32_t k = intsOf(ints)[i];
        if (k < 0 || i + k >= n) return scope.keep(fail(E_INDEX));
        std::rotate(p.begin() + i, p.begin() + i + k, p.begin() + i + k + 1);
    }
    return scope.keep(permuteItems(p, y));
}
