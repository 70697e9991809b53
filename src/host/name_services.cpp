// Family 4 of m!:n, names: the class of a name, the list of defined names by class (and by
// initial letter), and erasing names. The symbol tables do the work; these apply the ranks.
#include "functions/rank.h"
#include "host/foreign_services.h"
#include "words/symbols.h"

Value nameClassService(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, monadicRankOf(self), nameClassService);
    return nameClass(y);
}

Value nameListService(Value y, Value) { return nameList(y); }

Value nameListStartingService(Value x, Value y, Value) { return nameListStarting(x, y); }

Value eraseNameService(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, monadicRankOf(self), eraseNameService);
    return eraseNames(y);
}
