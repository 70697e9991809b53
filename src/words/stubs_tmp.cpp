// Temporary placeholders, replaced by the real word formation, parser and symbol tables.
#include "words/word_formation.h"
#include "words/parser.h"
#include "words/symbols.h"
#include "functions/primitive_entries.h"
#include "arrays/workspace.h"
#include "session/errors.h"
#include "functions/trains.h"
// These five constructors build nothing: whatever the arguments, each gives the result of failing
// with E_NONCE.
Value makeHook(Value, Value) { return fail(E_NONCE); }
Value makeFork(Value, Value, Value) { return fail(E_NONCE); }
Value makeCurry(Value, Value) { return fail(E_NONCE); }
Value makeBident(Value, Value) { return fail(E_NONCE); }
Value makeTrident(Value, Value, Value) { return fail(E_NONCE); }
#include <cmath>
#include "scalar/atomic.h"
#include "session/state.h"
bool tolerantEqual(double a, double b) {
    if (a == b) return true;
    // Zero is grouped with the negatives here, so it never equals a positive number, however
    // small.
    if ((a > 0) != (b > 0)) return false;
    double m = std::fmax(std::fabs(a), std::fabs(b));
    // An infinite operand would make the allowance below infinite too and so match any finite
    // number; equal infinities have already returned true.
    if (m == session.infinity) return false;
    return std::fabs(a - b) <= session.comparisonTolerance * m;
}
double tolerantFloor(double a) {
    // This is the nearest integer, halves going up. For 2.3 it is 2, returned at once; for 2.7 it
    // is 3, which is above the argument.
    double r = std::floor(a + 0.5);
    if (r <= a) return r;
    // The integer above is kept only when the argument is tolerantly equal to it. With a tolerance
    // below 1, a tiny negative number gives -1, since the allowance shrinks with the operands.
    return tolerantEqual(a, r) ? r : r - 1;
}
