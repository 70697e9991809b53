// One-pass prefix scans of +/ , <./ and >./. The insert of a prefix combines its items from the
// right; the scan keeps one running combination from the left instead, which gives the same
// atoms where the combination is exact and order-free: integer sums (held in 64 bits, made
// floating as a whole when one leaves 32 bits, as the assembly of integer and floating prefix
// sums does), and minima and maxima of arguments in which equal values are the same bits (no NaN,
// no negative zero) and, for >. of integers, no -2147483648 (whose negation the definition
// takes to floating).
#include "functions/prefix_scan.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "arrays/scratch.h"
#include "arrays/constructors.h"
#include "functions/operators.h"
#include "functions/primitive_ids.h"

namespace {

enum class Scan { Sum, Least, Greatest };

// Room for the running values of items of k atoms (a list keeps its one in a register);
// false after "ws full".
template <class Acc>
[[nodiscard]] bool accumulators(ScratchArray<Acc>& acc, int32_t k) { return k == 1 || acc.allocate(size_t(k)); }

// out item i = the running combination of items 0 .. i, held in acc (k of them).
template <class Acc, class T, class Out, class Step>
void runningScan(const T* in, Out* out, int32_t n, int32_t k, ScratchArray<Acc>& acc, Step step) {
    if (k == 1) {  // a list: the running value in a register
        Acc acc = in[0];
        out[0] = Out(in[0]);
        for (int32_t i = 1; i < n; ++i) out[i] = Out(acc = step(acc, in[i]));
        return;
    }
    std::copy(in, in + k, acc.begin());
    for (int32_t j = 0; j < k; ++j) out[j] = Out(in[j]);
    for (int32_t i = 1; i < n; ++i) {
        const T* item = in + size_t(i) * k;
        Out* to = out + size_t(i) * k;
        for (int32_t j = 0; j < k; ++j) to[j] = Out(acc[size_t(j)] = step(acc[size_t(j)], item[j]));
    }
}

// Running sums into 32-bit integers; false when one does not fit.
template <class T>
bool integerSums(const T* in, int32_t* out, int32_t n, int32_t k, ScratchArray<int64_t>& acc) {
    if (k == 1) {  // a list: the running sum in a register
        int64_t s = in[0], outside = 0;  // non-zero once a sum differs from its 32-bit form
        out[0] = int32_t(s);
        for (int32_t i = 1; i < n; ++i) {
            int32_t kept = int32_t(s += in[i]);
            out[i] = kept;
            outside |= s ^ kept;
        }
        return outside == 0;
    }
    std::copy(in, in + k, acc.begin());
    bool fits = true;
    for (int32_t j = 0; j < k; ++j) out[j] = in[j];
    for (int32_t i = 1; i < n; ++i) {
        const T* item = in + size_t(i) * k;
        int32_t* to = out + size_t(i) * k;
        for (int32_t j = 0; j < k; ++j) {
            int64_t s = acc[size_t(j)] += item[j];
            fits &= s >= INT32_MIN && s <= INT32_MAX;
            to[j] = int32_t(s);
        }
    }
    return fits;
}

template <class T>
Value sumScan(Value y, const T* in, int32_t n, int32_t k) {
    ScratchArray<int64_t> acc;
    if (!accumulators(acc, k)) return nullptr;
    Value z = allocShaped(T_INT, y);
    if (!z || integerSums(in, intsOf(z), n, k, acc)) return z;
    if (!(z = allocShaped(T_FLOAT, y))) return nullptr;
    runningScan<int64_t>(in, floatsOf(z), n, k, acc, [](int64_t a, T b) { return a + b; });
    return z;
}

bool orderFree(Value y, Scan scan) {
    if (y->type == T_FLOAT)
        return std::none_of(floatsOf(y), floatsOf(y) + y->count, [](double v) { return v != v || (v == 0 && std::signbit(v)); });
    return !(y->type == T_INT && scan == Scan::Greatest &&
             std::find(intsOf(y), intsOf(y) + y->count, INT32_MIN) != intsOf(y) + y->count);
}

template <class T, class Out>
Value orderScan(Value y, uint32_t type, const T* in, int32_t n, int32_t k, Scan scan) {
    ScratchArray<T> acc;
    Value z = accumulators(acc, k) ? allocShaped(type, y) : nullptr;
    if (!z) return nullptr;
    Out* out = dataAs<Out>(z);
    if (scan == Scan::Least) runningScan<T>(in, out, n, k, acc, [](T a, T b) { return std::min(a, b); });
    else runningScan<T>(in, out, n, k, acc, [](T a, T b) { return std::max(a, b); });
    return z;
}

bool scanOf(Value u, Scan& scan) {
    if (!isVerb(u) || idOf(u) != pid::INSERT) return false;
    Value f = bodyOf(u)->f;
    if (isPrimitive(f, pid::PLUS)) scan = Scan::Sum;
    else if (isPrimitive(f, pid::FLOOR)) scan = Scan::Least;
    else if (isPrimitive(f, pid::CEILING)) scan = Scan::Greatest;
    else return false;
    return true;
}

}  // namespace

Value prefixScan(Value u, Value y) {
    Scan scan;
    if (!scanOf(u, scan) || y->rank == 0 || shapeData(y)[0] < 2 || y->count == 0) return nullptr;
    if (!(y->type & (T_BOOL | T_INT)) && !(y->type == T_FLOAT && scan != Scan::Sum)) return nullptr;
    if (!orderFree(y, scan)) return nullptr;
    int32_t n = shapeData(y)[0], k = y->count / n;
    switch (y->type) {
    case T_BOOL:
        if (scan == Scan::Sum) return sumScan(y, bytesOf(y), n, k);
        // The least of booleans is boolean; the greatest goes through negation, so integer.
        if (scan == Scan::Least) return orderScan<uint8_t, uint8_t>(y, T_BOOL, bytesOf(y), n, k, scan);
        return orderScan<uint8_t, int32_t>(y, T_INT, bytesOf(y), n, k, scan);
    case T_INT:
        if (scan == Scan::Sum) return sumScan(y, intsOf(y), n, k);
        return orderScan<int32_t, int32_t>(y, T_INT, intsOf(y), n, k, scan);
    default: return orderScan<double, double>(y, T_FLOAT, floatsOf(y), n, k, scan);
    }
}
