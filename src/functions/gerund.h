// Gerunds as operands of the adverbs: a noun operand of / is the gerund insert m`:3, and a
// gerund operand of \ is the train the gerund describes.
#pragma once
#include "arrays/array.h"

// m`:3: the verbs of the gerund m inserted between the items of the argument.
[[nodiscard]] Value gerundInsert(Value m);
// The train of the gerund m: one verb stands for itself, two make a hook, more make forks
// grouped from the right as the parser groups a train.
[[nodiscard]] Value gerundTrain(Value m);
