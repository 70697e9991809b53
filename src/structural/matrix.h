// The QR decomposition and triangular inverse behind %., also offered as foreign services.
#pragma once
#include "arrays/array.h"

// The boxed pair Q ; R of y.
[[nodiscard]] Value qrDecompose(Value y);
// The inverse of an upper-triangular matrix.
[[nodiscard]] Value triangularInverse(Value r);
