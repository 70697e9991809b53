// The foreign conjunction m!:n: the table of services, one row per pair in family order, and
// the selection that turns two integer operands into the derived verb (or, for 5!:0, adverb).
#include "arrays/constructors.h"
#include "functions/function.h"
#include "functions/primitive_entries.h"
#include "host/foreign_services.h"
#include "core/errors.h"
#include "core/state.h"

namespace {

// Turns a pair of integers into a function value, without running the service itself. foreignConj
// reads both operands, sends family 10 to extensionFunction and looks up every other pair with
// findService in the constant table kServices. Both routes end in makeFunction, which receives the
// chosen bodies, the two operands and the ranks. Apart from the table, the one piece of state
// consulted is session.hostServicesOff, which swaps the bodies of rows marked host for ones that
// only fail.
constexpr uint8_t ID_FOREIGN = 0xb7;
constexpr int32_t INF = RANK_INFINITE;

// Rows are filled by position, so the field order must match the table's columns. The family needs
// 16 bits because 128 exceeds the int8_t maximum of 127; the numbers and ranks fit in 8.
struct ForeignService {
    int16_t family;
    int8_t number;
    // T_VERB in every row but 5!:0, whose T_ADVERB body sits in the monad column.
    uint32_t type;  // the class of the derived function
    MonadFn monad;  // null: that valence is absent ("domain error")
    DyadFn dyad;
    // Ranks are filled in even for an absent valence. File services such as fileRead take their
    // cell rank from here through monadicRankOf(self), while fromBinaryImageService repeats its
    // rank as a literal 1, so that row and the literal must change together.
    int8_t monadRank;
    int8_t leftRank;
    int8_t rightRank;
    bool host;  // reaches outside the session: files, commands, scripts, waiting, ending it, and
                // raising the largest value, which lets one sentence take the host's memory
};

// Keeps the table's columns narrow; it is undefined right after the table so that the one-letter
// macro cannot alter later code.
#define N nullptr
// clang-format off
const ForeignService kServices[] = {
    {0,   0,  T_VERB,   hostCommandOutput,       N,                         1,   0,   0, true},
    {0,   1,  T_VERB,   hostCommand,             N,                         1,   0,   0, true},
    {0,   2,  T_VERB,   runScriptShown,          runScriptShownLogged,      0,   0,   0, true},
    {0,   3,  T_VERB,   runScriptQuiet,          runScriptQuietLogged,      0,   0,   0, true},
    {0,   55, T_VERB,   exitSession,             N,                         INF, 0,   0, true},
    {1,   0,  T_VERB,   fileNonce,               N,                         INF, 0,   0, false},
    {1,   1,  T_VERB,   fileRead,                N,                         0,   0,   0, true},
    {1,   2,  T_VERB,   N,                       fileWrite,                 0,   INF, 0, true},
    {1,   3,  T_VERB,   N,                       fileAppend,                0,   INF, 0, true},
    {1,   4,  T_VERB,   fileSize,                N,                         0,   0,   0, true},
    {1,   11, T_VERB,   fileReadIndexed,         N,                         1,   0,   0, true},
    {1,   12, T_VERB,   N,                       fileWriteIndexed,          0,   INF, 1, true},
    {1,   55, T_VERB,   fileErase,               N,                         0,   0,   0, true},
    {2,   0,  T_VERB,   N,                       workspaceFileClasses,      0,   0,   0, true},
    {2,   1,  T_VERB,   workspaceFileNames,      N,                         0,   0,   0, true},
    {2,   2,  T_VERB,   workspaceFileCreate,     workspaceFileSave,         0,   0,   0, true},
    {2,   3,  T_VERB,   workspaceFileNonce,      workspaceFileNonceDyad,    0,   0,   0, false},
    {2,   4,  T_VERB,   workspaceFileLoadAll,    workspaceFileLoad,         0,   0,   0, true},
    {2,   5,  T_VERB,   workspaceFileLoadAllNew, workspaceFileLoadNew,      0,   0,   0, true},
    {2,   55, T_VERB,   N,                       workspaceFileErase,        0,   0,   0, true},
    {3,   0,  T_VERB,   typeCodeService,         N,                         INF, 0,   0, false},
    {3,   1,  T_VERB,   binaryImageService,      N,                         INF, 0,   0, false},
    {3,   2,  T_VERB,   fromBinaryImageService,  N,                         1,   0,   0, false},
    {4,   0,  T_VERB,   nameClassService,        N,                         0,   0,   0, false},
    {4,   1,  T_VERB,   nameListService,         nameListStartingService,   INF, INF, INF, false},
    {4,   55, T_VERB,   eraseNameService,        N,                         0,   0,   0, false},
    {5,   0,  T_ADVERB, representedValueAdverb,  N,                         0,   0,   0, false},
    {5,   1,  T_VERB,   atomicRepService,        N,                         0,   0,   0, false},
    {5,   2,  T_VERB,   boxedRepService,         N,                         0,   0,   0, false},
    {5,   3,  T_VERB,   linearRepService,        N,                         0,   0,   0, false},
    {5,   4,  T_VERB,   treeRepService,          N,                         0,   0,   0, false},
    {6,   0,  T_VERB,   dateTime,                N,                         INF, 0,   0, false},
    {6,   1,  T_VERB,   sessionSeconds,          N,                         INF, 0,   0, false},
    {6,   2,  T_VERB,   sentenceSeconds,         N,                         1,   0,   0, false},
    {6,   3,  T_VERB,   waitSeconds,             N,                         0,   0,   0, true},
    {7,   0,  T_VERB,   workspaceInUse,          N,                         INF, 0,   0, false},
    {7,   1,  T_VERB,   workspaceAllocatedTotal, N,                         INF, 0,   0, false},
    {7,   2,  T_VERB,   sentenceSpace,           N,                         1,   0,   0, false},
    {9,   0,  T_VERB,   randomSeedQuery,         N,                         INF, 0,   0, false},
    {9,   1,  T_VERB,   randomSeedSet,           N,                         INF, 0,   0, false},
    {9,   2,  T_VERB,   maxValueBytesQuery,      N,                         INF, 0,   0, false},
    {9,   3,  T_VERB,   maxValueBytesSet,        N,                         INF, 0,   0, true},
    {9,   4,  T_VERB,   echoPrefixQuery,         N,                         INF, 0,   0, false},
    {9,   5,  T_VERB,   echoPrefixSet,           N,                         INF, 0,   0, false},
    {9,   6,  T_VERB,   boxCharsQuery,           N,                         INF, 0,   0, false},
    {9,   7,  T_VERB,   boxCharsSet,             N,                         INF, 0,   0, false},
    {9,   8,  T_VERB,   errorMessagesQuery,      N,                         INF, 0,   0, false},
    {9,   9,  T_VERB,   errorMessagesSet,        N,                         INF, 0,   0, false},
    {128, 0,  T_VERB,   qrDecomposeService,      N,                         2,   0,   0, false},
    {128, 1,  T_VERB,   triangularInverseService, N,                        2,   0,   0, false},
};
// clang-format on
#undef N

// Every pair of the external interface but the extension slot 10!:0, which has its own lookup,
// and the pair 9!:2 9!:3 that reads and sets the largest value.
static_assert(sizeof(kServices) / sizeof(kServices[0]) == 48 + 2, "48 pairs besides the extension slot, and 9!:2 9!:3");

constexpr int32_t EXTENSION_FAMILY = 10;
// The largest number findService accepts. The table's highest is 55; a row numbered 64 or more
// would never be found unless this is raised.
constexpr int32_t MAX_SERVICE_NUMBER = 63;

// Scans the rows in order and returns a pointer into the constant table, so the caller frees
// nothing. The first match wins, which would hide a later row with the same pair. For example, 1
// and 11 find fileReadIndexed, while 1 and 5 match no row and give null.
const ForeignService* findService(int32_t family, int32_t number) {
    if (number < 0 || number > MAX_SERVICE_NUMBER) return nullptr;
    for (const ForeignService& s : kServices)
        if (s.family == family && s.number == number) return &s;
    return nullptr;
}

// The bodies that stand for a host service while the session keeps to itself.
Value refusedMonad(Value, Value) { return fail(E_INTERFACE); }
Value refusedDyad(Value, Value, Value) { return fail(E_INTERFACE); }

// The number goes to lookupExtension without the limit of 63. Infinite ranks hand the bodies their
// arguments whole: 10!:0 applied to a 2 by 3 table calls atomCount once and gives 6, and
// leadingAtoms has to check the rank of its left argument itself.
Value extensionFunction(int32_t number, Value m, Value n) {
    const ExtensionBodies* bodies = lookupExtension(number);
    if (!bodies) return fail(E_NONCE);
    return makeFunction(ID_FOREIGN, T_VERB, bodies->monad, bodies->dyad, m, n, nullptr, INF, INF, INF);
}

}  // namespace

// Gives null after an error, otherwise a function whose operands are x and y. A result must pass
// through scope.keep to outlive the temporaries of this call; the failing exits have no value to
// keep.
Value foreignConj(Value x, Value y, Value) {
    TempScope scope;
    int32_t family = 0, number = 0;
    if (!scalarIntArg(x, family) || !scalarIntArg(y, number)) return nullptr;
    // Must come before findService: family 10 has no row, so the lookup would report a domain
    // error even for extension 0.
    if (family == EXTENSION_FAMILY) return scope.keep(extensionFunction(number, x, y));
    const ForeignService* s = findService(family, number);
    // An unlisted pair fails here, before any function exists. A listed pair such as 1!:0 does
    // yield a verb, and its nonce error comes only when that verb is applied.
    if (!s) return fail(E_DOMAIN);
    MonadFn monad = s->monad;
    DyadFn dyad = s->dyad;
    // Only bodies that exist are replaced, so an absent valence stays absent. With host services
    // off, 1!:2 keeps its null monad and its dyad becomes refusedDyad, which signals an interface
    // error. The type and ranks still come from the row.
    if (s->host && session.hostServicesOff) {
        monad = monad ? refusedMonad : nullptr;
        dyad = dyad ? refusedDyad : nullptr;
    }
    return scope.keep(makeFunction(ID_FOREIGN, s->type, monad, dyad, x, y, nullptr, s->monadRank, s->leftRank,
                                   s->rightRank));
}
