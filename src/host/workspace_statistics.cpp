// Family 7 of m!:n, workspace statistics: bytes in use, bytes ever allocated, and the growth of
// the high-water mark while a sentence runs. All figures are the logical block sizes.
#include "arrays/constructors.h"
#include "functions/primitives.h"
#include "functions/rank.h"
#include "host/foreign_services.h"

namespace {
constexpr uint8_t ID_EXECUTE = 0xb2;  // ".
}  // namespace

Value workspaceInUse(Value, Value) { return scalarInt(counters.bytesInUse); }

Value workspaceAllocatedTotal(Value, Value) { return scalarInt(counters.bytesAllocatedTotal); }

Value sentenceSpace(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, monadicRankOf(self), sentenceSpace);
    TempScope scope;
    int32_t before = counters.sentenceHighWater;
    if (!applyMonad(y, primitiveValue(ID_EXECUTE))) return nullptr;
    return scope.keep(scalarInt(counters.sentenceHighWater - before));
}
