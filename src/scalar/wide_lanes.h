// Whether the processor has 256-bit vector registers (AVX2), and the unaligned loads, stores and
// broadcasts of the kernels written with vector types. Kernels that gain from wide registers are
// compiled twice, once for the baseline processor and once with [[gnu::target("avx2")]], and
// choose at run time; both give the same results (no fused multiply-add is enabled).
#pragma once
#include <cstddef>
#include <cstring>
#include <type_traits>

// The vector helpers of those kernels are inlined into their callers, so the ABI of wide vector
// arguments, which differs with and without the wide registers, never applies.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// The choice, read once from the processor; the unit tests turn it off to run the baseline forms.
inline bool& wideLanesChosen() {
    static bool chosen = __builtin_cpu_supports("avx2");
    return chosen;
}

inline bool haveWideLanes() { return wideLanesChosen(); }

// The lane type of a vector type, through its first lane.
template <class V>
using LaneOf = std::remove_cvref_t<decltype(V{}[0])>;

template <class V>
constexpr int lanes = int(sizeof(V) / sizeof(LaneOf<V>));

template <class V>
[[gnu::always_inline]] inline V loadLanes(const void* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class V>
[[gnu::always_inline]] inline void storeLanes(void* p, const V& v) { std::memcpy(p, &v, sizeof v); }

// Every lane d (by assignment, so that a negative zero stays one).
template <class V>
[[gnu::always_inline]] inline V splat(LaneOf<V> d) {
    V v;
    for (int l = 0; l < lanes<V>; ++l) v[l] = d;
    return v;
}
