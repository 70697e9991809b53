// Trains formed by the parser: hooks, forks, curried operators, operator bidents and tridents;
// and the train a gerund describes.
#pragma once
#include "functions/function.h"

[[nodiscard]] Value makeHook(Value f, Value g);
[[nodiscard]] Value makeFork(Value f, Value g, Value h);
[[nodiscard]] Value makeCurry(Value a, Value b);
[[nodiscard]] Value makeBident(Value a, Value b);
[[nodiscard]] Value makeTrident(Value a, Value b, Value c);

// The verb train a gerund m describes (m\ and m`:6): one verb stands for itself, two make a
// hook, more make forks from the right with a hook on the left when one verb is left over, as
// the parser groups adjacent verbs. m is a list (rank at most 1, "rank error") of at least one
// box ("length error"), boxed ("domain error"), each box the atomic representation of a verb.
[[nodiscard]] Value gerundTrain(Value m);
