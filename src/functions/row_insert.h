// u/ over the rank-1 cells of an array for a scalar primitive u, without a call per cell (used
// by the rank conjunction for u/"1).
#pragma once
#include "functions/function.h"

// True when u is the insert f/ of a primitive f that insertRows handles.
bool isPrimitiveInsert(Value u);
// u/"1 y for such a u, exactly as the rank driver assembles it; null, with nothing signalled,
// when y is not a boolean, integer or floating array of rank 2 or more whose rows have at least
// two atoms (the general path handles those).
[[nodiscard]] Value insertRows(Value u, Value y);
