// Family 7 of m!:n, workspace statistics: bytes in use, bytes ever allocated, and the growth of
// the high-water mark while a sentence runs. All figures are the logical block sizes.
#include "arrays/constructors.h"
#include "functions/primitives.h"
#include "functions/rank.h"
#include "host/foreign_services.h"

namespace {
constexpr uint8_t ID_EXECUTE = 0xb2;  // ".

// An integer while the figure fits in 32 bits, as always; beyond, a floating number, exact to 2^53.
Value byteCount(int64_t bytes) {
    return bytes <= INT32_MAX ? scalarInt(int32_t(bytes)) : scalarFloat(double(bytes));
}

}  // namespace

Value workspaceInUse(Value, Value) { return byteCount(counters.bytesInUse); }

Value workspaceAllocatedTotal(Value, Value) { return byteCount(counters.bytesAllocatedTotal); }

Value sentenceSpace(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, monadicRankOf(self), sentenceSpace);
    TempScope scope;
    int64_t before = counters.sentenceHighWater;
    if (!applyMonad(y, primitiveValue(ID_EXECUTE))) return nullptr;
    return scope.keep(byteCount(counters.sentenceHighWater - before));
}
