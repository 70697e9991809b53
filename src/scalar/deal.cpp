// The dyad of ? (deal): x distinct integers below y, a partial Fisher-Yates shuffle over the
// virtual list y-1 ... 0 in which only the disturbed positions are stored, so the cost is that
// of the result whatever y is. Applied at ranks 0 0.
#include <cmath>
#include "arrays/constructors.h"
#include "arrays/scratch.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "scalar/random_generator.h"
#include "core/errors.h"
#include "core/state.h"

namespace {

constexpr double kDealScale = 2147483648.0;

// The list p[i] = n - 1 - i with a few positions overwritten: open addressing on position.
class DisturbedList {
public:
    DisturbedList(int32_t n, int32_t m) : n_(n) {
        while (capacity_ < 2 * size_t(m) + 2) capacity_ *= 2;
        (void)slots_.allocate(capacity_, Slot{-1, 0});  // "ws full" when refused, and not ready()
    }
    bool ready() const { return slots_.data() != nullptr; }
    int32_t get(int32_t position) const {
        const Slot& s = slots_[find(position)];
        return s.position == position ? s.value : n_ - 1 - position;
    }
    void set(int32_t position, int32_t value) {
        Slot& s = slots_[find(position)];
        s.position = position;
        s.value = value;
    }

private:
    struct Slot {
        int32_t position;
        int32_t value;
    };
    size_t find(int32_t position) const {
        size_t i = (uint32_t(position) * 2654435761u) & (capacity_ - 1);
        while (slots_[i].position != -1 && slots_[i].position != position) i = (i + 1) & (capacity_ - 1);
        return i;
    }
    int32_t n_;
    size_t capacity_ = 16;
    ScratchArray<Slot> slots_;
};

}  // namespace

Value deal(Value x, Value y, Value self) {
    if (!x || !y) return nullptr;
    APPLY_DYAD_AT_RANK(x, y, self, 0, 0, deal);
    int32_t m = 0, n = 0;
    if (!scalarIntArg(x, m) || !scalarIntArg(y, n)) return nullptr;
    if (m < 0 || m > n) return fail(E_DOMAIN);
    Value z = allocList(T_INT, m);
    if (!z) return nullptr;
    DisturbedList p(n, m);
    if (!p.ready()) return fail(E_WS_FULL);
    double seed = session.randomSeed;
    int32_t* out = intsOf(z);
    for (int32_t i = 0; i < m; ++i) {
        seed = scalar::nextSeed(seed);
        int32_t j = i + int32_t(std::floor(double(n - i) * seed / kDealScale));
        out[i] = p.get(j);
        p.set(j, p.get(i));
    }
    session.randomSeed = int32_t(seed);
    return z;
}
