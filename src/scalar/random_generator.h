// The Park-Miller minimal standard generator behind roll and deal: the seed is session state,
// advanced as (16807 x seed) mod 2147483647 in double precision.
#pragma once
#include <cmath>

namespace scalar {

constexpr double RANDOM_MODULUS = 2147483647.0;

inline double nextSeed(double seed) { return std::fmod(16807.0 * seed, RANDOM_MODULUS); }

}  // namespace scalar
