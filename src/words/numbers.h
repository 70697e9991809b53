// Numeric constants: one or more blank-separated numbers as one noun of the smallest exact type.
#pragma once
#include "arrays/array.h"

[[nodiscard]] Value parseNumber(int32_t length, const char* chars);
