// The prefix scans u/\ that run in one pass over their argument.
#pragma once
#include "arrays/workspace.h"

// u\ y for u the insert +/ , <./ or >./ of the primitive, y a boolean, integer or (for <. and
// >.) floating array of at least two items with atoms, where every prefix's insert equals the
// running combination of its items (exact sums; a minimum or maximum that is one of its atoms):
// the same values and type as applying u to each prefix and assembling the results. Null, with
// nothing signalled, for any other u or y.
[[nodiscard]] Value prefixScan(Value u, Value y);
