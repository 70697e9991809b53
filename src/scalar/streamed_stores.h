// Writing a long result past the caches. A result of several megabytes is written once and
// read later, long after the caches have turned over; an ordinary store first reads every
// line it writes, a non-temporal one does not, so the loop moves a third fewer bytes. The
// result is computed a chunk at a time into a buffer in the nearest cache and copied out by
// non-temporal stores; the values are the same as the ordinary loop's.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace scalar {

// Results of at least this many bytes are streamed (measured: from a few megabytes the
// stores' saved reads outweigh a later reader's misses, which it has at that size anyway).
constexpr size_t STREAMED_RESULT_BYTES = size_t(4) << 20;
// Atoms of one chunk: a buffer that stays in the nearest cache.
constexpr size_t STREAMED_CHUNK_BYTES = 4096;

// Whether a result of n atoms of R at z is streamed: large enough, on a processor with
// non-temporal stores, and at an address the stores can reach atom by atom.
template <class R>
inline bool streamsResult(const R* z, size_t n) {
#if defined(__SSE2__)
    return n * sizeof(R) >= STREAMED_RESULT_BYTES && reinterpret_cast<uintptr_t>(z) % sizeof(R) == 0 &&
           32 % sizeof(R) == 0;
#else
    (void)z, (void)n;
    return false;
#endif
}

// Copies whole 32-byte pieces between 32-byte-aligned places (fillStreamed aligns the
// destination) by non-temporal stores: 16 bytes at a time on the baseline processor, 32 with wide registers
// (on the processors measured, 16-byte non-temporal stores took half as long again).
template <bool Wide>
void copyPastCaches(void* to, const void* from, size_t bytes);

#if defined(__SSE2__)
template <>
[[gnu::always_inline]] inline void copyPastCaches<false>(void* to, const void* from, size_t bytes) {
    auto* d = static_cast<__m128i*>(to);
    const auto* s = static_cast<const __m128i*>(from);
    for (size_t i = 0; i < bytes / 16; ++i) _mm_stream_si128(d + i, _mm_load_si128(s + i));
}

// Called once a chunk, not inlined: a caller compiled for the baseline processor cannot take
// in wide-register code.
template <>
[[gnu::target("avx2")]] inline void copyPastCaches<true>(void* to, const void* from, size_t bytes) {
    auto* d = static_cast<__m256i*>(to);
    const auto* s = static_cast<const __m256i*>(from);
    for (size_t i = 0; i < bytes / 32; ++i) _mm256_stream_si256(d + i, _mm256_load_si256(s + i));
}
#else
template <>
inline void copyPastCaches<false>(void* to, const void* from, size_t bytes) { std::memcpy(to, from, bytes); }
template <>
inline void copyPastCaches<true>(void* to, const void* from, size_t bytes) { std::memcpy(to, from, bytes); }
#endif

inline void endStreaming() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// z[i] for i < n through fill(out, first, count), which writes atoms first.. first+count-1 to
// out: directly into z up to its first 32-byte boundary and for the tail, through the buffer
// otherwise. Call only where streamsResult holds.
template <bool Wide, class R, class Fill>
[[gnu::always_inline]] inline void fillStreamed(R* z, size_t n, Fill&& fill) {
    constexpr size_t chunk = STREAMED_CHUNK_BYTES / sizeof(R);
    alignas(64) R buffer[chunk];
    size_t head = std::min(n, ((32 - reinterpret_cast<uintptr_t>(z) % 32) % 32) / sizeof(R));
    fill(z, 0, head);
    size_t i = head;
    for (; i + chunk <= n; i += chunk) {
        fill(buffer, i, chunk);
        copyPastCaches<Wide>(z + i, buffer, sizeof buffer);
    }
    endStreaming();
    fill(z + i, i, n - i);
}

}  // namespace scalar
