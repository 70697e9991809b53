// Gerunds as operands of the adverbs: a gerund operand of \ is the train the gerund describes.
#pragma once
#include "arrays/array.h"

// The train of the gerund m (m\ and m`:6): one verb stands for itself, two make a hook, more
// make forks grouped from the right as the parser groups a train. m is a list (rank at most 1,
// "rank error") of at least one box ("length error"), boxed ("domain error"), each box the
// atomic representation of a verb.
[[nodiscard]] Value gerundTrain(Value m);
