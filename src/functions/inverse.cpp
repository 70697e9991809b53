// Inverses of verbs, in rule order: the primitive table's inverse ids, bonds, the rules by the
// verb's id (compositions, obverses, ranks, reflexive uses, scans), and finally the linear
// inverse, which inverts u's effect on an identity matrix. Inverses built from u are paired
// with it through :. so that inverting again gives u back.
#include "functions/inverse.h"
#include "functions/operators.h"
#include "functions/primitives.h"
#include "functions/trains.h"
#include "arrays/constructors.h"
#include "core/errors.h"
#include "core/state.h"

namespace {

Value num(int32_t n) { return scalarInt(n); }
Value imaginary(double im) { return scalarComplex(0, im); }
Value negated(Value m) { return applyMonad(m, prim(pid::MINUS)); }
Value monadOfPrim(uint8_t id, Value y) { return applyMonad(y, prim(id)); }
Value bondRight(uint8_t verb, Value n) { return compose(prim(verb), n); }
Value bondLeft(Value m, uint8_t verb) { return compose(m, prim(verb)); }

// ((%.@:u)@((=@i.)@#)) (+/ . *) ]  :.  u
Value linearInverse(Value u) {
    Value identityMatrix = atop(atop(prim(pid::EQUAL), prim(pid::INTEGERS)), prim(pid::TALLY));
    Value inverted = atop(at(prim(pid::MATRIX_DIVIDE), u), identityMatrix);
    Value product = conj(pid::DOT, adverb(pid::INSERT, prim(pid::PLUS)), prim(pid::TIMES));
    if (!inverted || !product) return nullptr;
    return obverse(makeFork(inverted, product, prim(pid::RIGHT)), u);
}

bool squareMatrix(Value m) {
    if (m->rank != 2) {
        signalError(E_RANK);
        return false;
    }
    if (shapeData(m)[0] != shapeData(m)[1]) {
        signalError(E_LENGTH);
        return false;
    }
    return true;
}

// The inverse of the permutation m: m standardised as a direct permutation of its own length
// (entries from -n to n-1, none repeated: "index error" otherwise), then graded. A boxed m
// selects along axes and is no permutation.
Value inversePermutation(Value m) {
    if (m->type == T_BOX) return fail(E_DOMAIN);
    if (m->rank > 1) return fail(E_RANK);
    Value direct = applyDyad(m, monadOfPrim(pid::INTEGERS, monadOfPrim(pid::TALLY, m)), prim(pid::CYCLE));
    return monadOfPrim(pid::GRADE_UP, direct);
}

// m&i. is undone by indexing m: ({&m)@((#m)&|) :. u, so an index of an item not found (#m)
// wraps to the first item.
Value indexOfInverse(Value u, Value m) {
    Value wrap = bondLeft(monadOfPrim(pid::TALLY, m), pid::RESIDUE);
    return obverse(atop(bondRight(pid::FROM, m), wrap), u);
}

// m&C. and m&A. permute the items of y: ((/:@u)@(i.@#) { ]) :. u applies the inverse of the
// permutation u makes of i. # y. The noun may have rank at most maxRank.
Value permuteInverse(Value u, Value m, int32_t maxRank) {
    if (m->rank > maxRank) return fail(E_RANK);
    Value inverse = atop(atop(prim(pid::GRADE_UP), u), atop(prim(pid::INTEGERS), prim(pid::TALLY)));
    return obverse(makeFork(inverse, prim(pid::FROM), prim(pid::RIGHT)), u);
}

// m&}. is undone by taking, with fill, |m| more items than y has on the side from which m
// dropped them: the hook ({.~ c@b) :. u, b giving the lengths of the axes m drops along and c
// turning them into signed take amounts.
Value dropInverse(Value u, Value m) {
    if (m->rank > 1) return fail(E_RANK);
    Value k = asIntegers(m);
    if (!k) return nullptr;
    bool positive = false, negative = false;
    for (int32_t i = 0; i < k->count; ++i) {
        positive |= intsOf(k)[i] > 0;
        negative |= intsOf(k)[i] < 0;
    }
    Value b = k->count == 1 ? prim(pid::TALLY)
                            : atop(compose(monadOfPrim(pid::TALLY, k), prim(pid::HEAD)), prim(pid::SHAPE));
    Value longer = compose(monadOfPrim(pid::RESIDUE, k), prim(pid::PLUS));
    Value c = !positive   ? longer
              : !negative ? atop(prim(pid::MINUS), longer)
                          : atop(compose(negated(monadOfPrim(pid::TIMES, k)), prim(pid::TIMES)), longer);
    return obverse(makeHook(adverb(pid::REFLEX, prim(pid::HEAD)), atop(c, b)), u);
}

// The inverse of m&v (y -> m v y).
Value leftBondInverse(Value u, Value m, Value v) {
    switch (idOf(v)) {
    case pid::PLUS: return bondRight(pid::MINUS, m);
    case pid::MINUS: return bondLeft(m, pid::MINUS);
    case pid::TIMES: return bondRight(pid::DIVIDE, m);
    case pid::DIVIDE: return bondLeft(m, pid::DIVIDE);
    case pid::SQUARE_ROOT: return bondRight(pid::POWER_VERB, m);
    case pid::POWER_VERB: return bondLeft(m, pid::LOG);
    case pid::LOG: return bondLeft(m, pid::POWER_VERB);
    case pid::IMAGINARY: return atop(inverseOf(prim(pid::IMAGINARY)), bondRight(pid::MINUS, m));
    case pid::POLAR: return atop(inverseOf(prim(pid::POLAR)), bondRight(pid::DIVIDE, m));
    case pid::APPEND: return obverse(bondLeft(monadOfPrim(pid::TALLY, m), pid::BEHEAD), u);
    case pid::BASE: return bondLeft(m, pid::ANTIBASE);
    case pid::ANTIBASE: return bondLeft(m, pid::BASE);
    case pid::REVERSE: return bondLeft(negated(m), pid::REVERSE);
    case pid::CIRCLE: return bondLeft(negated(m), pid::CIRCLE);
    case pid::MATRIX_PRODUCT: return squareMatrix(m) ? bondRight(pid::MATRIX_DIVIDE, m) : nullptr;
    case pid::MATRIX_DIVIDE: {
        if (!squareMatrix(m)) return nullptr;
        Value product = conj(pid::DOT, adverb(pid::INSERT, prim(pid::PLUS)), prim(pid::TIMES));
        return atop(prim(pid::MATRIX_DIVIDE), compose(product, monadOfPrim(pid::MATRIX_DIVIDE, m)));
    }
    case pid::INTEGERS: return indexOfInverse(u, m);
    case pid::FROM: return bondLeft(inversePermutation(m), pid::FROM);
    case pid::TRANSPOSE: return bondLeft(inversePermutation(m), pid::TRANSPOSE);
    case pid::CYCLE: case pid::ANAGRAM: return permuteInverse(u, m, idOf(v) == pid::CYCLE ? 1 : 0);
    case pid::BEHEAD: return dropInverse(u, m);
    default: return linearInverse(u);
    }
}

// The inverse of v&n (y -> y v n).
Value rightBondInverse(Value u, Value v, Value n) {
    switch (idOf(v)) {
    case pid::PLUS: return bondRight(pid::MINUS, n);
    case pid::MINUS: return bondLeft(n, pid::PLUS);
    case pid::TIMES: return bondRight(pid::DIVIDE, n);
    case pid::DIVIDE: return bondLeft(n, pid::TIMES);
    case pid::SQUARE_ROOT: return bondRight(pid::LOG, n);
    case pid::POWER_VERB: return bondLeft(n, pid::SQUARE_ROOT);
    case pid::LOG: return compose(prim(pid::SQUARE_ROOT), n);
    case pid::IMAGINARY: return bondRight(pid::MINUS, monadOfPrim(pid::IMAGINARY, n));
    case pid::POLAR: return bondRight(pid::DIVIDE, monadOfPrim(pid::POLAR, n));
    case pid::FROM: return bondLeft(n, pid::INTEGERS);
    case pid::APPEND: return obverse(bondLeft(negated(monadOfPrim(pid::TALLY, n)), pid::BEHEAD), u);
    case pid::MATRIX_PRODUCT:
        return squareMatrix(n) ? compose(v, monadOfPrim(pid::MATRIX_DIVIDE, n)) : nullptr;
    case pid::MATRIX_DIVIDE: {
        if (!squareMatrix(n)) return nullptr;
        return compose(n, conj(pid::DOT, adverb(pid::INSERT, prim(pid::PLUS)), prim(pid::TIMES)));
    }
    case pid::BASE: case pid::ANTIBASE: case pid::TRANSPOSE: case pid::REVERSE: case pid::CIRCLE:
    case pid::INTEGERS: case pid::CYCLE: case pid::ANAGRAM: case pid::BEHEAD:
        return fail(E_DOMAIN);
    default: return linearInverse(u);
    }
}

Value bondInverse(Value u) {
    const FunctionBody& b = *bodyOf(u);
    return isNoun(b.f) ? leftBondInverse(u, b.f, b.g) : rightBondInverse(u, b.f, b.g);
}

// y ^ y inverted by Newton's iteration to a fixed point, at rank 0.
Value selfPowerInverse(Value u) {
    Value verb = conj(pid::EXPLICIT, charListFromC("(- -&b@(*^.) % >:@^.)^:_ b=.^.y."), allocList(T_CHAR, 0));
    return obverse(rankOf(verb, 0), u);
}

// The inverse of v~ used reflexively.
Value reflexInverse(Value u, Value v) {
    switch (idOf(v)) {
    case pid::PLUS: return prim(pid::HALVE);
    case pid::TIMES: return prim(pid::SQUARE_ROOT);
    case pid::IMAGINARY: return bondRight(pid::DIVIDE, scalarComplex(1, 1));
    case pid::LAMINATE: return obverse(prim(pid::HEAD), u);
    case pid::LINK: return obverse(atop(prim(pid::OPEN), prim(pid::HEAD)), u);
    case pid::APPEND: {
        Value half = atop(atop(prim(pid::FLOOR), prim(pid::HALVE)), prim(pid::TALLY));
        return obverse(makeHook(adverb(pid::REFLEX, prim(pid::HEAD)), half), u);
    }
    case pid::POWER_VERB: return selfPowerInverse(u);
    default: return linearInverse(u);
    }
}

// The shift verb of the scan inverses: items one place towards the end (prefix) or the front
// (suffix), z entering at the vacated end.
Value shift(bool prefix, Value z) {
    Value shifter = conj(pid::FIT, prim(pid::REVERSE), z);
    return prefix ? shifter : compose(num(1), shifter);
}

// The inverse of (f/)\ or (f/)\. by f's id.
Value scanInverse(Value u, Value f, bool prefix) {
    auto differences = [&](uint8_t verb, int32_t fill) {
        return makeHook(prim(verb), shift(prefix, num(fill)));
    };
    auto alternating = [&](uint8_t verb, uint8_t combine, int32_t fill) {
        Value signs = atop(compose(prim(pid::SHAPE), intPair(1, -1)), prim(pid::TALLY));
        return makeFork(differences(verb, fill), rankOf(prim(combine), -1), signs);
    };
    Value inverse;
    switch (idOf(f)) {
    case pid::PLUS: inverse = differences(pid::MINUS, 0); break;
    case pid::TIMES: inverse = differences(pid::DIVIDE, 1); break;
    case pid::EQUAL: inverse = differences(pid::EQUAL, 1); break;
    case pid::NOT_EQUAL: inverse = differences(pid::NOT_EQUAL, 0); break;
    case pid::MINUS:
        inverse = prefix ? alternating(pid::MINUS, pid::TIMES, 0) : differences(pid::PLUS, 0);
        break;
    case pid::DIVIDE:
        inverse = prefix ? alternating(pid::DIVIDE, pid::POWER_VERB, 1) : differences(pid::TIMES, 1);
        break;
    default: return linearInverse(u);
    }
    return obverse(inverse, u);
}

// A scan: (f/)\ or (f/)\. with f a verb.
bool isScan(Value u, Value& f) {
    uint8_t id = idOf(u);
    if (id != pid::PREFIX && id != pid::SUFFIX) return false;
    Value insert = bodyOf(u)->f;
    if (!insert || idOf(insert) != pid::INSERT || !isVerb(bodyOf(insert)->f)) return false;
    f = bodyOf(insert)->f;
    return true;
}

bool isMinusOne(Value n) {
    if (!n || !isNoun(n) || n->rank != 0) return false;
    switch (n->type) {
    case T_INT: return intsOf(n)[0] == -1;
    case T_FLOAT: return floatsOf(n)[0] == -1;
    default: return false;
    }
}

Value inverseById(Value u) {
    const FunctionBody& b = *bodyOf(u);
    Value f = b.f, g = b.g;
    switch (b.id) {
    case pid::CIRCLE: return bondRight(pid::DIVIDE, constants.pi);
    case pid::IMAGINARY: return bondRight(pid::DIVIDE, imaginary(1));
    case pid::POLAR: return atop(bondRight(pid::DIVIDE, imaginary(1)), prim(pid::LOG));
    case pid::GRADE_DOWN: return atop(prim(pid::GRADE_UP), prim(pid::REVERSE));
    case pid::GCD: case pid::LCM: {
        uint8_t join = b.id == pid::GCD ? pid::IMAGINARY : pid::POLAR;
        Value rows = rankOf(adverb(pid::INSERT, prim(join)), 1);
        return obverse(conj(pid::RANK, rows, scalarFloat(session.infinity)), u);
    }
    case pid::WORDS: {
        Value blankFirst = compose(charList(1, " "), prim(pid::APPEND));
        Value each = rankOf(conj(pid::UNDER, blankFirst, prim(pid::OPEN)), 1);
        return obverse(atop(prim(pid::LINK), each), u);
    }
    case pid::RANK:
        if (isVerb(f)) return conj(pid::RANK, inverseOf(f), g);
        break;
    case pid::OBVERSE: return obverse(g, f);
    case pid::POWER:
        if (isMinusOne(g)) return f;
        break;
    case pid::COMPOSE: case pid::ATOP:
        if (isVerb(f) && isVerb(g)) return atop(inverseOf(g), inverseOf(f));
        break;
    case pid::APPOSE: case pid::AT:
        if (isVerb(f) && isVerb(g)) return at(inverseOf(g), inverseOf(f));
        break;
    case pid::REFLEX:
        if (isVerb(f)) return reflexInverse(u, f);
        break;
    default: {
        Value scanned;
        if (isScan(u, scanned)) return scanInverse(u, scanned, b.id == pid::PREFIX);
        break;
    }
    }
    return linearInverse(u);
}

}  // namespace

Value inverseOf(Value u) {
    if (!u) return nullptr;
    if (!isVerb(u)) return fail(E_DOMAIN);
    TempScope scope;
    const PrimitiveEntry* entry = primitiveEntry(idOf(u));
    if (entry && entry->inverseId) return scope.keep(primitiveValue(entry->inverseId));
    const FunctionBody& b = *bodyOf(u);
    bool bond = b.id == pid::COMPOSE && (isNoun(b.f) != isNoun(b.g));
    return scope.keep(bond ? bondInverse(u) : inverseById(u));
}
