// Fit u!.n: a verb adjusted by a parameter. Tolerant verbs run with a replaced comparison
// tolerance, ^!.k is the rising (falling) factorial, |.!.f the shift with fill, ":!.p format at a
// print precision. Session settings are replaced for one application and always restored.
#include <cmath>
#include <cstring>
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "core/errors.h"
#include "core/state.h"
#include "structural/cells.h"

namespace {

constexpr uint8_t kFitId = 0xb6;
constexpr uint8_t kPowerVerbId = '^';
constexpr uint8_t kRotateId = 0x96;
constexpr uint8_t kFormatId = 0xb3;
// The largest tolerance fit accepts: the double nearest 5.820766091e-11.
constexpr double kMaxTolerance = 5.820766091e-11;
constexpr int32_t kMinPrecision = 1, kMaxPrecision = 20;

// The primitives whose comparisons honour the tolerance.
bool isTolerantId(uint8_t id) {
    static const uint8_t kTolerant[] = {0xa0, 0x8a, 0x88, '|', 0x84, 0x82, '*', 0x94, 0xc8,
                                        0xc5, 0x8d, '=', 0x95, '>', 0x85, 0x83, '<'};
    for (uint8_t t : kTolerant)
        if (t == id) return true;
    return false;
}

bool isVerbValue(Value v) { return v && v->type == T_VERB; }

Value operandOf(Value self) { return bodyOf(self)->f; }
Value parameterOf(Value self) { return bodyOf(self)->g; }

// The real value of a numeric atom (the real part of a complex one).
double numberAt(Value n, int32_t i) {
    switch (n->type) {
    case T_BOOL: return bytesOf(n)[i];
    case T_INT: return intsOf(n)[i];
    case T_FLOAT: return floatsOf(n)[i];
    case T_COMPLEX: return complexesOf(n)[i].re;
    default: return 0;
    }
}

// ---- Tolerant verbs ----

// Runs u's monad or dyad with the comparison tolerance replaced by the fit's parameter.
class ToleranceScope {
public:
    explicit ToleranceScope(Value self) : saved_(session.comparisonTolerance) {
        Value t = parameterOf(self);
        session.comparisonTolerance = numberAt(t, 0);
    }
    ~ToleranceScope() { session.comparisonTolerance = saved_; }
    ToleranceScope(const ToleranceScope&) = delete;
    ToleranceScope& operator=(const ToleranceScope&) = delete;
private:
    double saved_;
};

Value tolerantMonad(Value y, Value self) {
    ToleranceScope tolerance(self);
    Value u = operandOf(self);
    return bodyOf(u)->monad(y, u);
}

Value tolerantDyad(Value x, Value y, Value self) {
    ToleranceScope tolerance(self);
    Value u = operandOf(self);
    return bodyOf(u)->dyad(x, y, u);
}

Value tolerantVerb(Value u, Value n) {
    if (n->rank != 0) return fail(E_RANK);
    TempScope scope;
    Value t = convertOrDomain(T_FLOAT, n);
    if (!t) return scope.keep(nullptr);
    double tolerance = floatsOf(t)[0];
    if (!(tolerance >= 0 && tolerance <= kMaxTolerance)) return scope.keep(fail(E_DOMAIN));
    return scope.keep(makeFunction(kFitId, T_VERB, tolerantMonad, tolerantDyad, u, n, nullptr, monadicRankOf(u),
                                   leftRankOf(u), rightRankOf(u)));
}

// ---- Rising and falling factorial ^!.k ----

// Factor i of the product: x + i k, where the first factor is x itself even for an infinite k.
double factorAt(double base, int32_t i, double step) { return i == 0 ? base : base + double(i) * step; }

// The product x (x+k) (x+2k) ... of y factors, in integers while every factor and partial
// product fits, otherwise in floating.
Value steppedProduct(Value x, Value count, double step, bool integralStep) {
    Value n = convertOrDomain(T_INT, count);
    if (!n) return nullptr;
    int32_t factors = intsOf(n)[0];
    if (factors < 0) return fail(E_DOMAIN);
    double base = numberAt(x, 0);
    if (x->type != T_FLOAT && integralStep) {
        int64_t product = 1, factor = int64_t(base);
        int32_t i = 0;
        for (; i < factors && product != 0; ++i, factor += int64_t(step)) {
            int64_t next = product * factor;
            if (factor > INT32_MAX || factor < INT32_MIN || next > INT32_MAX || next < INT32_MIN) break;
            product = next;
        }
        if (i == factors || product == 0) return scalarInt(int32_t(product));
        double rest = double(product);
        for (; i < factors && rest != 0; ++i) rest *= factorAt(base, i, step);
        return scalarFloat(rest);
    }
    double product = 1;
    for (int32_t i = 0; i < factors && product != 0; ++i) product *= factorAt(base, i, step);
    return scalarFloat(product);
}

Value factorialStepDyad(Value x, Value y, Value self) {
    if (!x || !y) return nullptr;
    APPLY_DYAD_AT_RANK(x, y, self, 0, 0, factorialStepDyad);
    if (!isNumeric(x) || !isNumeric(y) || x->type == T_COMPLEX) return fail(E_DOMAIN);
    Value k = parameterOf(self);
    TempScope scope;
    return scope.keep(steppedProduct(x, y, numberAt(k, 0), k->type != T_FLOAT));
}

Value factorialStepMonad(Value y, Value self) {
    if (!y) return nullptr;
    TempScope scope;
    return scope.keep(factorialStepDyad(scalarFloat(std::exp(1.0)), y, self));
}

Value factorialStepVerb(Value u, Value k) {
    if (k->type != T_BOOL && k->type != T_INT && k->type != T_FLOAT) return fail(E_DOMAIN);
    if (k->rank != 0) return fail(E_RANK);
    return makeFunction(kFitId, T_VERB, factorialStepMonad, factorialStepDyad, u, k, nullptr, 127, 0, 0);
}

// ---- Shift |.!.f ----

// y in type t: y itself when it has that type already.
[[nodiscard]] Value inType(uint32_t t, Value y) {
    if (y->type == t) return y;
    Value z = nullptr;
    if (convertTo(t, y, z)) return z;
    return errorPending() ? nullptr : fail(E_DOMAIN);
}

// Items of y moved by s places towards the front (s < 0: towards the end); the places left
// behind hold the fill atom.
Value shiftItems(int32_t s, Value y, Value fill) {
    // A scalar has no axis to move along, and an empty array nothing to move.
    if (y->rank == 0 || y->count == 0) return copyArray(y);
    int32_t n = itemCount(y);
    uint32_t t = joinType(y->type, fill->type);
    if (!t) return fail(E_DOMAIN);
    Value source = inType(t, y), f = inType(t, fill);
    Value z = source && f ? allocShaped(t, y) : nullptr;
    if (!z) return nullptr;
    int64_t distance = s < 0 ? -int64_t(s) : int64_t(s);
    int64_t kept = distance < n ? n - distance : 0;
    size_t itemBytes = size_t(y->count / n) * size_t(storedElementSize(t));
    char* front = dataOf(z);
    char* filled = s < 0 ? front : front + kept * itemBytes;
    if (kept > 0) {
        char* to = s < 0 ? front + distance * itemBytes : front;
        const char* from = dataOf(source) + (s < 0 ? 0 : distance * itemBytes);
        std::memcpy(to, from, kept * itemBytes);
    }
    fillElements(t, int32_t((n - kept) * (y->count / n)), filled, dataOf(f));
    return z;
}

Value shiftDyad(Value x, Value y, Value self) {
    if (!x || !y) return nullptr;
    APPLY_DYAD_AT_RANK(x, y, self, 0, 127, shiftDyad);
    TempScope scope;
    int32_t s;
    if (!scalarIntArg(x, s)) return scope.keep(nullptr);
    return scope.keep(shiftItems(s, y, parameterOf(self)));
}

Value shiftMonad(Value y, Value self) {
    if (!y) return nullptr;
    return shiftDyad(constants.minusOne, y, self);
}

Value shiftVerb(Value u, Value f) {
    if (f->rank != 0) return fail(E_RANK);
    return makeFunction(kFitId, T_VERB, shiftMonad, shiftDyad, u, f, nullptr, 127, 0, 127);
}

// ---- Format precision ":!.p ----

Value precisionMonad(Value y, Value self) {
    int32_t saved = session.printPrecision;
    session.printPrecision = int32_t(std::lround(numberAt(parameterOf(self), 0)));
    Value u = operandOf(self);
    Value z = bodyOf(u)->monad(y, u);
    session.printPrecision = saved;
    return z;
}

Value precisionDyad(Value x, Value y, Value self) {
    Value u = operandOf(self);
    return bodyOf(u)->dyad(x, y, u);
}

Value precisionVerb(Value u, Value p) {
    if (p->rank != 0 || !isNumeric(p)) return fail(E_DOMAIN);
    TempScope scope;
    Value digits = nullptr;
    if (!convertTo(T_INT, p, digits)) return scope.keep(errorPending() ? nullptr : fail(E_DOMAIN));
    int32_t d = intsOf(digits)[0];
    if (d < kMinPrecision || d > kMaxPrecision) return scope.keep(fail(E_DOMAIN));
    return scope.keep(makeFunction(kFitId, T_VERB, precisionMonad, precisionDyad, u, p, nullptr,
                                   monadicRankOf(u), leftRankOf(u), rightRankOf(u)));
}

}  // namespace

Value fitConj(Value u, Value n, Value) {
    if (!u || !n) return nullptr;
    if (!isVerbValue(u) || !isNoun(n)) return fail(E_DOMAIN);
    uint8_t id = idOf(u);
    if (isTolerantId(id)) return tolerantVerb(u, n);
    switch (id) {
    case kPowerVerbId: return factorialStepVerb(u, n);
    case kRotateId: return shiftVerb(u, n);
    case kFormatId: return precisionVerb(u, n);
    default: return fail(E_DOMAIN);
    }
}
