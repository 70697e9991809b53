// The least and greatest of an integer list, the range that grade and the value-indexed search
// tables are sized by: one vectorised pass.
#include <algorithm>
#include "scalar/wide_lanes.h"
#include "structural/search.h"

namespace {

[[gnu::always_inline]] inline void bounds(const int32_t* v, int32_t n, int32_t& low, int32_t& high) {
    int32_t lo = v[0], hi = v[0];
    for (int32_t i = 1; i < n; ++i) {
        lo = std::min(lo, v[i]);
        hi = std::max(hi, v[i]);
    }
    low = lo;
    high = hi;
}

[[gnu::target("avx2")]] void wideBounds(const int32_t* v, int32_t n, int32_t& low, int32_t& high) {
    bounds(v, n, low, high);
}

}  // namespace

void integerBounds(const int32_t* v, int32_t n, int32_t& low, int32_t& high) {
    if (haveWideLanes()) wideBounds(v, n, low, high);
    else bounds(v, n, low, high);
}
