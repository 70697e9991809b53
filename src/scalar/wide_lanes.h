// Whether the processor has 256-bit vector registers (AVX2). Kernels that gain from them are
// compiled twice, once for the baseline processor and once with [[gnu::target("avx2")]], and
// choose at run time; both give the same results (no fused multiply-add is enabled).
#pragma once

// The vector helpers of those kernels are inlined into their callers, so the ABI of wide vector
// arguments, which differs with and without the wide registers, never applies.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

inline bool haveWideLanes() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
