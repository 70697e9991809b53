// Trains formed by the parser: hooks, forks, curried operators, operator bidents and tridents;
// and the train a gerund describes.
#pragma once
#include "functions/function.h"

[[nodiscard]] Value makeHook(Value f, Value g);
[[nodiscard]] Value makeFork(Value f, Value g, Value h);
[[nodiscard]] Value makeCurry(Value a, Value b);
[[nodiscard]] Value makeBident(Value a, Value b);
[[nodiscard]] Value makeTrident(Value a, Value b, Value c);
