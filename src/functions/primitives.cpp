// The primitive table, one row per primitive in id order, and primitiveValue.
// An entry point not yet provided is null; makeFunction turns it into valenceError.
#include "functions/primitives.h"
#include "functions/primitive_entries.h"
#include "arrays/constructors.h"
#include "core/errors.h"
#include "core/state.h"

namespace {

// A class mark for the one row, a., that stands for a noun rather than a function or a piece of
// syntax. primitiveValue switches on it beside the T_ classes, so its value must differ from each
// of those named there, or the switch would have duplicate cases.
constexpr uint32_t NOUN_CLASS = 0x3f;
// The same 127 that power.cpp passes to makeFunction in the three rank positions, so a table row
// and a derived verb state this rank alike.
constexpr uint8_t INF = 127;

// Short for an absent entry, to keep the rows narrow. It is a macro and would replace any later
// identifier spelled the same, which is why it is undefined straight after the table.
#define N nullptr
// clang-format off
constexpr PrimitiveEntry kPrimitives[] = {
    {0x21, T_VERB,  factorial, binomial,          INF, 0, 0,     0},     // !
    {0x22, T_CONJ,  N, rankConj,                  0, 0, 0,       0},     // "
    {0x23, T_VERB,  tally, copy,                  INF, 1, INF,   0},     // #
    {0x24, T_VERB,  shapeOf, reshape,             INF, 1, INF,   0},     // $
    {0x25, T_VERB,  reciprocal, divide,           INF, 0, 0,     0x25},  // %
    {0x26, T_CONJ,  N, composeConj,               0, 0, 0,       0},     // &
    {0x28, T_LPAR,  N, N,                         0, 0, 0,       0},     // (
    {0x29, T_RPAR,  N, N,                         0, 0, 0,       0},     // )
    {0x2a, T_VERB,  signum, multiply,             INF, 0, 0,     0},     // *
    {0x2b, T_VERB,  conjugate, plus,              INF, 0, 0,     0x2b},  // +
    {0x2c, T_VERB,  ravel, append,                INF, INF, INF, 0},     // ,
    {0x2d, T_VERB,  negate, minus,                INF, 0, 0,     0x2d},  // -
    {0x2e, T_CONJ,   N, dotConj,                   0, 0, 0,       0},     // .
    {0x2f, T_ADVERB, insertAdverb, N,              0, 0, 0,       0},     // /
    {0x3a, T_CONJ,   N, explicitConj,              0, 0, 0,       0},     // :
    {0x3b, T_VERB,  raze, linkVerb,               INF, INF, INF, 0},     // ;
    {0x3c, T_VERB,  box, lessThan,                INF, 0, 0,     0x3e},  // <
    {0x3d, T_VERB,  selfClassify, equal,          INF, 0, 0,     0},     // =
    {0x3e, T_VERB,  openValue, greaterThan,       0, 0, 0,       0x3c},  // >
    {0x3f, T_VERB,  roll, deal,                   INF, 0, 0,     0},     // ?
    {0x40, T_CONJ,  N, atopConj,                  0, 0, 0,       0},     // @
    {0x5b, T_VERB,  identityLeft, leftArgument,   INF, INF, INF, 0x5b},  // [
    {0x5c, T_ADVERB,prefixAdverb, N,              0, 0, 0,       0},     // backslash
    {0x5d, T_VERB,  identityRight, rightArgument, INF, INF, INF, 0x5d}, // ]
    {0x5e, T_VERB,  exponential, power,           INF, 0, 0,     0x90},  // ^
    {0x60, T_CONJ,  N, tieConj,                   0, 0, 0,       0},     // `
    {0x7b, T_VERB,  catalogue, from,              1, 0, INF,     0},     // {
    {0x7c, T_VERB,  magnitude, residue,           INF, 0, 0,     0},     // |
    {0x7d, T_ADVERB,amendAdverb, N,               0, 0, 0,       0},     // }
    {0x7e, T_ADVERB,reflexAdverb, N,              0, 0, 0,       0},     // ~
    {0x80, T_COPULA,N, N,                         0, 0, 0,       0},     // =.
    {0x81, T_COPULA,N, N,                         0, 0, 0,       0},     // =:
    {0x82, T_VERB,  floorVerb, lesserOf,          INF, 0, 0,     0},     // <.
    {0x83, T_VERB,  decrement, lessEqual,         INF, 0, 0,     0x85},  // <:
    {0x84, T_VERB,  ceilingVerb, greaterOf,       INF, 0, 0,     0},     // >.
    {0x85, T_VERB,  increment, greaterEqual,      INF, 0, 0,     0x83},  // >:
    {0x87, T_VERB,  infinityMonad, infinityDyad,  INF, INF, INF, 0},     // _:
    {0x88, T_VERB,  realImag, gcd,                INF, 0, 0,     0},     // +.
    {0x89, T_VERB,  doubleVerb, notOr,            INF, 0, 0,     0x8d},  // +:
    {0x8a, T_VERB,  magnitudeAngle, lcm,          INF, 0, 0,     0},     // *.
    {0x8b, T_VERB,  square, notAnd,               INF, 0, 0,     0x8f},  // *:
    {0x8c, T_VERB,  notVerb, less,                INF, INF, INF, 0x8c},  // -.
    {0x8d, T_VERB,  halve, match,                 INF, INF, INF, 0x89},  // -:
    {0x8e, T_VERB,  matrixInverse, matrixDivide,  2, INF, 2,   0x8e},  // %.
    {0x8f, T_VERB,  squareRoot, root,             INF, 0, 0,     0x8b},  // %:
    {0x90, T_VERB,  naturalLog, logarithm,        INF, 0, 0,     0x5e},  // ^.
    {0x91, T_CONJ,  N, powerConj,                 0, 0, 0,       0},     // ^:
    {0x92, T_NAME,  N, N,                         0, 0, 0,       0},     // $.
    {0x93, T_VERB,  selfMonad, selfDyad,          INF, INF, INF, 0},     // $:
    {0x94, T_VERB,  nub, N,                       INF, 0, 0,     0},     // ~.
    {0x95, T_VERB,  nubSieve, notEqual,           INF, 0, 0,     0},     // ~:
    {0x96, T_VERB,  reverse, rotate,              INF, 0, INF,   0x96},  // |.
    {0x97, T_VERB,  transpose, transposeAxes,     INF, 1, INF,   0x97},  // |:
    {0x98, T_CONJ,  N, evenConj,                  0, 0, 0,       0},     // ..
    {0x99, T_CONJ,  N, oddConj,                   0, 0, 0,       0},     // .:
    {0x9a, T_CONJ,  N, obverseConj,               0, 0, 0,       0},     // :.
    {0x9c, T_VERB,  ravelItems, stitch,           INF, INF, INF, 0},     // ,.
    {0x9d, T_VERB,  itemize, laminate,            INF, INF, INF, 0xac},  // ,:
    {0x9e, T_CONJ,  N, cutConj,                   0, 0, 0,       0},     // ;.
    {0x9f, T_VERB,  wordsMonad, N,                1, 0, 0,       0},     // ;:
    {0xa0, T_VERB,  baseTwo, baseValue,           1, 1, 1,       0xa1},  // #.
    {0xa1, T_VERB,  binaryRepresentation, representation, INF, 1, 0,     0xa0},  // #:
    {0xa2, T_CONJ,  N, agendaConj,                0, 0, 0,       0},     // @.
    {0xa3, T_CONJ,   N, atConj,                    0, 0, 0,       0},     // @:
    {0xa4, T_ADVERB, obliqueAdverb, N,             0, 0, 0,       0},     // /.
    {0xa5, T_VERB,   gradeUp, sortUp,              INF, INF, INF, 0xa5},  // /:
    {0xa6, T_ADVERB, suffixAdverb, N,              0, 0, 0,       0},     // backslash-dot
    {0xa7, T_VERB,   gradeDown, sortDown,          INF, INF, INF, 0},     // backslash-colon
    {0xa8, T_CONJ,   N, leftConj,                  0, 0, 0,       0},     // [.
    {0xaa, T_CONJ,   N, rightConj,                 0, 0, 0,       0},     // ].
    {0xac, T_VERB,  head, take,                   INF, 1, INF,   0x9d},  // {.
    {0xad, T_VERB,  tail, N,                      INF, 0, 0,     0},     // {:
    {0xae, T_VERB,  behead, drop,                 INF, 1, INF,   0},     // }.
    {0xaf, T_VERB,  curtail, N,                   INF, 0, 0,     0},     // }:
    {0xb1, T_CONJ,  N, evokeConj,                 0, 0, 0,       0},     // `:
    {0xb2, T_VERB,  executeMonad, executeDyad,    1, 1, 1,       0xb3},  // ".
    {0xb3, T_VERB,  formatMonad, formatDyad,      INF, 1, 1,     0xb2},  // ":
    {0xb4, T_CONJ,  N, underConj,                 0, 0, 0,       0},     // &.
    {0xb5, T_CONJ,  N, apposeConj,                0, 0, 0,       0},     // &:
    {0xb6, T_CONJ,  N, fitConj,                   0, 0, 0,       0},     // !.
    {0xb7, T_CONJ,  N, foreignConj,               0, 0, 0,       0},     // !:
    {0xc0, NOUN_CLASS,N, N,                         0, 0, 0,       0},     // a.
    {0xc1, T_VERB,  anagramIndex, anagram,        1, 0, INF,     0},     // A.
    {0xc2, T_ADVERB,booleanAdverb, N,             0, 0, 0,       0},     // b.
    {0xc3, T_VERB,  characteristicMonad, characteristicDyad,2, 0, 2,       0},     // c.
    {0xc4, T_VERB,  cycleDirect, permute,         1, 1, INF,     0xc4},  // C.
    {0xc5, T_VERB,   razeIn, member,               INF, INF, INF, 0},     // e.
    {0xc6, T_VERB,   N, find,                      0, INF, INF,   0},     // E.
    {0xc7, T_ADVERB, fixAdverb, N,                 0, 0, 0,       0},     // f.
    {0xc8, T_VERB,   integers, indexOf,            1, INF, INF,   0},     // i.
    {0xc9, T_VERB,  imaginary, complexOf,         INF, 0, 0,     0},     // j.
    {0xca, T_VERB,  piTimes, circle,              INF, 0, 0,     0},     // o.
    {0xcb, T_VERB,  polynomialMonad, polynomialDyad,1, 1, 0,       0xcb},  // p.
    {0xcc, T_VERB,  unitPolar, polar,             INF, 0, 0,     0},     // r.
    {0xcd, T_NAME,  N, N,                         0, 0, 0,       0},     // x.
    {0xce, T_NAME,  N, N,                         0, 0, 0,       0},     // y.
    {0xe0, T_VERB,  zeroMonad, zeroDyad,          INF, INF, INF, 0},     // 0:
    {0xe1, T_VERB,  oneMonad, oneDyad,            INF, INF, INF, 0},     // 1:
    {0xe7, T_VERB,  N, matrixProduct,             0, INF, INF,   0},     // matrix product, spelled .
};
// clang-format on
#undef N

// Taken from the array itself, so the loop that builds the id map follows the table when rows are
// added or dropped.
constexpr int kPrimitiveCount = sizeof(kPrimitives) / sizeof(kPrimitives[0]);
// A row lost or added by accident stops the build here; a deliberate change to the table has to
// change this number too. The check counts rows only: it does not notice two rows with the same
// id.
static_assert(kPrimitiveCount == 99, "the primitive table has 99 entries");

// The inverse of the table's id column, so that finding a row takes one array read instead of a
// search through the rows.
struct IdMap {
    // The offset of one lets zero-filled slots mean "no row", since row 0 is a real entry. For
    // example id 0x21 is row 0 and stores 1, 0x23 is row 2 and stores 3, while 0x27 has no row and
    // stays 0. The largest value stored is 99, well within a byte.
    uint8_t entry[256] = {};  // entry number + 1, 0 for none
    constexpr IdMap() {
        // Ids must be distinct: with a repeated id the later row would overwrite the earlier one,
        // which could then no longer be reached.
        for (int i = 0; i < kPrimitiveCount; ++i) entry[kPrimitives[i].id] = uint8_t(i + 1);
    }
};
// Built at compile time, so lookups work even during the start-up of other files and there is no
// initialisation order to respect.
constexpr IdMap kIdMap;

// Null until setAlphabetValue is called, and until then primitiveValue gives null for a. as well.
Value alphabetValue = nullptr;

}  // namespace

// The row for an id, or null when the table has none, as for 0xe2 to 0xe6, the ids of the trains;
// callers must test for that. The pointer leads into the constant table, so it stays valid for the
// whole run and is not to be released.
const PrimitiveEntry* primitiveEntry(uint8_t id) {
    // No range check is needed, because an eight-bit id cannot exceed the 256 slots.
    uint8_t e = kIdMap.entry[id];
    return e ? &kPrimitives[e - 1] : nullptr;
}

// Only the pointer is stored, with no reference taken here, so the caller must keep the array
// alive for as long as a. may be asked for. Call this before the first such request.
void setAlphabetValue(Value alphabet) { alphabetValue = alphabet; }

// Turns an id into the value that stands for it: the row's class decides whether that is a noun, a
// name, a function or a scalar that only carries a syntactic class.
Value primitiveValue(uint8_t id) {
    const PrimitiveEntry* e = primitiveEntry(id);
    // An id without a row gives the shared mark and signals no error, so a caller has to compare
    // with constants.mark to notice it.
    if (!e) return constants.mark;
    switch (e->type) {
    case NOUN_CLASS: return alphabetValue;
    // Both copulas have the same type, so the scalar's value tells them apart: 0x80 (=.) holds 1
    // and 0x81 (=:) holds 0.
    case T_COPULA: return scalarOf(T_COPULA, id == 0x80 ? 1 : 0);
    case T_NAME: return nameFromId(id);
    case T_VERB: case T_ADVERB: case T_CONJ:
        // The three nulls are the operands f, g and h, which a primitive lacks and a derived
        // function such as u^:n fills. An adverb has its entry in the monad place and a
        // conjunction in the dyad place, so 0x2f passes insertAdverb and a null dyad. The row's
        // last column is not passed on; it can be read only through primitiveEntry.
        return makeFunction(id, e->type, e->monad, e->dyad, nullptr, nullptr, nullptr, e->monadRank, e->leftRank,
                            e->rightRank);
    // Here the type alone distinguishes left from right, so the 0 carries no information.
    case T_LPAR: case T_RPAR: return scalarOf(e->type, 0);
    // Each class now in the table has a case above, so this is reached only if a row of a new
    // class is added without one; it would then look like an unknown id.
    default: return constants.mark;
    }
}
