// Explicit definition: the conjunction `:` (text compiled into word queues and labels, u : v
// joining two verbs, explicit adverbs and conjunctions) and runExplicit, which runs the lines of
// a valence in a fresh local table under the control of $. . Fast path: a line runs from one
// copy of its compiled word queue; words are formed once, when the function is defined.
#include "functions/explicit.h"
#include "arrays/constructors.h"
#include "functions/function.h"
#include "functions/operators.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "core/errors.h"
#include "core/state.h"
#include "structural/cells.h"
#include "words/parser.h"
#include "words/spelling.h"
#include "words/symbols.h"
#include "words/word_formation.h"

namespace {

// The items of h: word queues and label table of the monadic valence, then of the dyadic one.
constexpr int32_t MONAD_QUEUES = 0, MONAD_LABELS = 1, DYAD_QUEUES = 2, DYAD_LABELS = 3;
constexpr int32_t MAX_RESOLVE_DEPTH = 255;

// ---- Compiling text -------------------------------------------------------------------------

// A text operand must be literal (rank at most 2) or boxed (rank at most 1); an empty one has
// no lines whatever its type.
bool checkText(Value t) {
    if (t->count == 0) return true;
    if (t->type != T_CHAR && t->type != T_BOX) {
        signalError(E_DOMAIN);
        return false;
    }
    if (t->rank > (t->type == T_CHAR ? 2 : 1)) {
        signalError(E_RANK);
        return false;
    }
    return true;
}

int32_t lineCount(Value t) {
    if (t->count == 0) return 0;
    if (t->type == T_BOX) return t->count;
    return t->rank == 2 ? shapeData(t)[0] : 1;
}

// Line i of a text: a row of a literal table, or the content of a box (which must be text).
Value lineText(Value t, int32_t i) {
    if (t->type == T_BOX) return requireText(boxesOf(t)[i]);
    if (t->rank < 2) return t;
    int32_t width = shapeData(t)[1];
    return charList(width, charsOf(t) + size_t(i) * width);
}

// A line that begins with name`)` is labelled by the name.
bool isLabelled(Value queue) {
    Value* items = boxesOf(queue);
    return queue->count >= 7 && items[1]->type == T_NAME && items[2]->type == T_RPAR;
}

// The queue without its label: the mark, then the words after name`)`.
Value withoutLabel(Value queue) {
    Value z = allocList(T_BOX, queue->count - 2);
    if (!z) return nullptr;
    Value* from = boxesOf(queue);
    Value* to = boxesOf(z);
    to[0] = from[0];
    for (int32_t i = 3; i < queue->count; ++i) to[i - 2] = from[i];
    return z;
}

// Fills the (word queues ; label table) pair of a text. The label table has one row per
// labelled line: the label's name word and the line number.
bool compileText(Value text, Value& queues, Value& labels) {
    int32_t n = lineCount(text);
    queues = allocList(T_BOX, n);
    if (!queues) return false;
    int32_t labelled = 0;
    for (int32_t i = 0; i < n; ++i) {
        Value queue = formWords(lineText(text, i));
        if (!queue) return false;
        labelled += isLabelled(queue);
        boxesOf(queues)[i] = queue;
    }
    int32_t shape[2] = {labelled, 2};
    labels = allocArray(T_BOX, 2 * labelled, 2, shape);
    if (!labels) return false;
    for (int32_t i = 0, row = 0; i < n; ++i) {
        Value queue = boxesOf(queues)[i];
        if (!isLabelled(queue)) continue;
        Value line = scalarInt(i);
        Value rest = withoutLabel(queue);
        if (!line || !rest) return false;
        boxesOf(labels)[2 * row] = boxesOf(queue)[1];
        boxesOf(labels)[2 * row + 1] = line;
        boxesOf(queues)[i] = rest;
        ++row;
    }
    return true;
}

// The boxed list of four held in h. A valence without text has no lines.
Value compileValences(Value monadText, Value dyadText) {
    Value h = allocList(T_BOX, 4);
    if (!h) return nullptr;
    Value* parts = boxesOf(h);
    for (int32_t i = 0; i < 4; ++i) parts[i] = constants.emptyList;
    if (monadText && monadText->count && !compileText(monadText, parts[MONAD_QUEUES], parts[MONAD_LABELS]))
        return nullptr;
    if (dyadText && dyadText->count && !compileText(dyadText, parts[DYAD_QUEUES], parts[DYAD_LABELS]))
        return nullptr;
    return h;
}

// The text as kept in f or g: boxed text opened, a list or scalar made a one-row table.
Value textTable(Value t) {
    if (t->type == T_BOX) t = openValue(t, nullptr);
    if (!t || t->rank >= 2) return t;
    int32_t shape[2] = {1, t->count};
    Value z = allocArray(t->type, t->count, 2, shape);
    if (z) copyElements(t->type, t->count, dataOf(z), dataOf(t));
    return z;
}

// ---- Derived entries ------------------------------------------------------------------------

// An adverb or conjunction may yield any value but the mark of an empty last line.
Value requireOperatorResult(Value z) {
    if (!z) return nullptr;
    return isNoun(z) || isFunction(z) ? z : fail(E_SYNTAX);
}

Value explicitMonad(Value y, Value self) { return requireNoun(runExplicit(nullptr, y, self)); }
Value explicitDyad(Value x, Value y, Value self) { return requireNoun(runExplicit(x, y, self)); }
Value explicitAdverb(Value u, Value self) { return requireOperatorResult(runExplicit(u, nullptr, self)); }
Value explicitConjunction(Value u, Value v, Value self) { return requireOperatorResult(runExplicit(u, v, self)); }

// u : v — the monad of u and the dyad of v, each at its own ranks.
Value borrowedMonad(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, monadicRankOf(self), borrowedMonad);
    return applyMonad(y, bodyOf(self)->f);
}

Value borrowedDyad(Value x, Value y, Value self) {
    APPLY_DYAD_AT_RANK(x, y, self, leftRankOf(self), rightRankOf(self), borrowedDyad);
    return applyDyad(x, y, bodyOf(self)->g);
}

// ---- Running --------------------------------------------------------------------------------

// c without its first element, as }. gives it.
Value withoutFirst(Value c) {
    int32_t n = c->count > 0 ? c->count - 1 : 0;
    Value z = allocShortList(T_INT, n);
    if (z) copyShortRun(reinterpret_cast<char*>(intsOf(z)), reinterpret_cast<const char*>(intsOf(c) + 1), 4 * size_t(n));
    return z;
}

// One of the shared names x. y. $. , counted as the fresh name block that the call would make
// and keep on its temporaries until it ends (the table holding it lets go before that).
inline int32_t localNameBytes(Value shared) {
    // A name is sized as characters are (one byte each and a NUL).
    return shared->type == T_NAME ? charArrayBytes(shared->count, shared->rank)
                                  : arrayBytes(shared->type, shared->count, shared->rank);
}

[[gnu::always_inline]] inline Value localName(Value shared) {
    countTemporary(localNameBytes(shared));
    return session.errorCode != 0 ? nullptr : shared;  // errorPending(), without the call
}

// Where the probe of one of the shared names x. y. $. starts in a local table: fixed by the name's
// text and the table's capacity, so worked out once for each.
struct ProbeSlotCache {
    int32_t capacity = -1, slot = -1;
    int32_t of(Value name, Value table) {
        if (table->count != capacity) {
            slot = probeStart(name, table->count).slot;
            capacity = table->count;
        }
        return slot;
    }
};
ProbeSlotCache probeOfX, probeOfY, probeOfDollar;

// assignName for one of the shared names, whose probe start is worked out once.
inline bool bindShared(Value name, Value value, Value table, ProbeSlotCache& probe) {
    return name && value && assignNameAt(name, value, table, probe.of(name, table)) != nullptr;
}

// Binds every label to the lines from its own to the last, then x. and y. .
//
// y. bound where its probe starts on an empty slot can neither fail nor free anything, so its
// name is counted later, together with $. and the first control list (see runLines): its bytes
// are left in `pendingY` then (0 otherwise).
bool bindLocals(Value x, Value y, Value labels, int32_t n, Value table, int32_t& pendingY) {
    int32_t rows = labels->count / 2;
    for (int32_t r = 0; r < rows; ++r) {
        int32_t line = intsOf(boxesOf(labels)[2 * r + 1])[0];
        if (!assignName(boxesOf(labels)[2 * r], intProgression(n - line, line, 1), table)) return false;
    }
    if (x && !bindShared(localName(constants.nameX), x, table, probeOfX)) return false;
    if (!y) return true;
    Value nameY = constants.nameY;
    int32_t slotY = probeOfY.of(nameY, table);
    if (session.errorCode == 0 && !entriesOf(table)[slotY].name) {
        (void)assignNameAt(nameY, y, table, slotY);
        pendingY = localNameBytes(nameY);
        return true;
    }
    return bindShared(localName(nameY), y, table, probeOfY);
}

// arrayBytes of an integer list of n items (header, one shape entry, the items), known here so
// that each call's first control list is counted without the general computation.
constexpr int32_t intListBytes(int32_t n) {
    int64_t bytes = 4 * (5 + int64_t(n));
    return bytes >= INT32_MAX ? INT32_MAX : int32_t(bytes);
}

// arrayBytes of a result that holds no references, with the common types worked out in line.
inline int32_t leafBytes(Value z) {
    int64_t count = z->count, rank = z->rank, words;
    switch (z->type) {
    case T_INT: words = count; break;
    case T_FLOAT: words = 2 * count; break;
    case T_BOOL: case T_CHAR: words = (count + 4) / 4; break;  // a byte each and a NUL
    default: return arrayBytes(z->type, z->count, z->rank);
    }
    int64_t bytes = 4 * (4 + rank + words);
    return bytes >= INT32_MAX ? INT32_MAX : int32_t(bytes);
}

// The value bound to $. in the table, as lookupIn finds it: a table binds a name in one slot at
// most, so when the slot where its probe starts holds an equal name (the very block, or the name
// word of a line that assigned $.), that slot is the binding; otherwise lookupIn decides.
inline Value dollarValue(Value dollar, Value table, int32_t probeSlot) {
    const SymbolEntry& entry = entriesOf(table)[probeSlot];
    Value stored = entry.name;
    if (stored && stored != constants.mark && sameName(stored, dollar)) return entry.value;
    return lookupIn(dollar, table);
}

// The rest of the first control list, 1 2 ... n-1, as intProgression(n - 1, 1, 1) makes it; a
// short one copied from a table rather than filled.
constexpr int32_t kShortRest = 32;
struct ShortRest {
    int32_t items[kShortRest];
};
constexpr ShortRest shortRestItems() {
    ShortRest r{};
    for (int32_t i = 0; i < kShortRest; ++i) r.items[i] = i + 1;
    return r;
}
constexpr ShortRest kShortRestItems = shortRestItems();

inline Value firstRest(int32_t n) {
    if (n - 1 > kShortRest) return intProgression(n - 1, 1, 1);
    Value z = allocList(T_INT, n - 1);
    if (z) copyShortRun(reinterpret_cast<char*>(intsOf(z)), reinterpret_cast<const char*>(kShortRestItems.items), 4 * size_t(n - 1));
    return z;
}

// Runs lines from line 0, each followed by the one that $. names first; the value of the last
// line executed, or null. The control list is held (retained) across the release of each line's
// temporaries, since a converted $. lives only on the temporaries stack.
Value runLines(Value queues, Value table, int32_t pendingY) {
    int32_t n = queues->count;
    Value dollar = constants.nameDollarDot;
    // The first control list, 0 1 ... n-1, is counted as made and registered, but only its rest is
    // made, to be bound to $. for line 0: the temporaries stack would hold the list to the end of
    // the call, so its registration stands for it exactly. It is counted just after $. (see
    // localName), both in one step; a list beyond the largest value has $. counted alone.
    int32_t firstBytes = intListBytes(n);
    if (firstBytes > session.maxValueBytes || firstBytes == INT32_MAX) {  // !fitsValueLimit, without the call
        if (pendingY) countTemporary(pendingY);
        if (localName(dollar)) signalError(E_LIMIT);
        return nullptr;
    }
    if (pendingY) countTemporariesTogether(pendingY, localNameBytes(dollar), firstBytes);
    else countTemporariesTogether(localNameBytes(dollar), firstBytes);
    if (session.errorCode != 0) return nullptr;  // errorPending(), without the call
    Value control = nullptr;  // the control list that a line gave, once one has
    int32_t loopMark = tempMark();
    int32_t probeSlot = probeOfDollar.of(dollar, table);
    Value result = nullptr;
    // Each line's temporaries are released before the rest of the next control list is made.
    Value rest = firstRest(n);
    for (int32_t k = 0;;) {
        // Counted as the copy of the queue that each line is parsed from, though the parser reads
        // the line's own queue.
        Value queue = boxesOf(queues)[k];
        bool assigned = rest && assignNameAt(dollar, rest, table, probeSlot);
        if (assigned) countTemporary(boxListBytes(queue->count));
        result = assigned ? parseSentence(queue) : nullptr;
        if (!result) break;
        Value next = dollarValue(dollar, table, probeSlot);
        if (!next || next->count == 0) break;
        Value c = asIntegers(next);
        if (c && c->rank > 1) c = fail(E_DEFN);
        if (!c) {
            result = nullptr;
            break;
        }
        retain(c);
        release(control);
        control = c;
        k = intsOf(c)[0];
        if (k < 0 || k >= n) break;
        releaseTo(loopMark);
        rest = withoutFirst(control);
    }
    release(control);
    return result;
}

// A reference to a name bound in the ending local table, inside a function that an explicit
// adverb or conjunction returns, is replaced by the function the name holds there, so that the
// result still works once the locals are gone. Depth-limited, so a name bound to a reference to
// itself stays a reference.
Value resolveLocals(Value v, Value table, int32_t depth);

Value resolveBoxes(Value v, Value table, int32_t depth) {
    Value z = v;
    for (int32_t i = 0; i < v->count; ++i) {
        Value item = boxesOf(v)[i];
        Value r = item ? resolveLocals(item, table, depth + 1) : item;
        if (item && !r) return nullptr;
        if (r == item) continue;
        if (z == v && !(z = copyArray(v))) return nullptr;
        boxesOf(z)[i] = r;
    }
    return z;
}

Value resolveLocals(Value v, Value table, int32_t depth) {
    if (depth > MAX_RESOLVE_DEPTH) return v;
    if (v->type == T_BOX) return resolveBoxes(v, table, depth);
    if (!isFunction(v)) return v;
    FunctionBody* body = bodyOf(v);
    if (isNamedReference(v)) {
        Value bound = lookupIn(body->f, table);
        return bound && bound->type == v->type ? resolveLocals(bound, table, depth + 1) : v;
    }
    Value operands[3] = {body->f, body->g, body->h};
    bool changed = false;
    for (Value& operand : operands) {
        if (!operand) continue;
        Value r = resolveLocals(operand, table, depth + 1);
        if (!r) return nullptr;
        changed = changed || r != operand;
        operand = r;
    }
    if (!changed) return v;
    return makeFunction(body->id, v->type, body->monad, body->dyad, operands[0], operands[1], operands[2],
                        body->monadRank, body->leftRank, body->rightRank);
}

}  // namespace

Value runExplicit(Value x, Value y, Value self) {
    int32_t entryMark = tempMark();
    bool dyadic = x && y && self->type == T_VERB;
    Value* parts = boxesOf(functionAtomBody(self)->h);
    Value queues = parts[dyadic ? DYAD_QUEUES : MONAD_QUEUES];
    Value labels = parts[dyadic ? DYAD_LABELS : MONAD_LABELS];
    if (queues->count == 0) return fail(E_DOMAIN);
    // The table is owned by its registration above entryMark; its bindings are dropped below.
    Value table = newSymbolTable(LOCAL_TABLE_SIZE);
    if (!table) return nullptr;
    Value savedLocal = session.localTable;
    session.localTable = table;
    int32_t pendingY = 0;  // the bytes of y.'s name when they are counted with $. (see bindLocals)
    Value z = bindLocals(x, y, labels, queues->count, table, pendingY) ? runLines(queues, table, pendingY) : nullptr;
    if (z && self->type != T_VERB) z = resolveLocals(z, table, 0);
    // The result is a copy, so that nothing it holds is shared with the locals. One that holds no
    // references is only counted as copied here, and is copied when it is kept only if something
    // else still holds it (see keepCountedCopy).
    bool leaf = z && !(z->type & REFERENCE_MASK);
    int32_t copyBytes = leaf ? leafBytes(z) : 0;
    bool copyRegistered = leaf && countCopyToKeep(copyBytes);
    if (!leaf && z) z = deepCopy(z);
    releaseBindings(table);
    session.localTable = savedLocal;
    session.noDisplay = false;
    return leaf ? keepCountedCopy(z, entryMark, copyBytes, copyRegistered) : keepResult(z, entryMark);
}

Value defineExplicit(Value m, Value n) {
    // A non-empty number on the right selects the class: 1 an adverb, 2 a conjunction.
    bool selects = isNoun(n) && n->count != 0 && isNumeric(n);
    int32_t selector = 0;
    if (selects && !scalarIntArg(n, selector)) return nullptr;
    Value monadText = isNoun(m) ? m : nullptr;
    Value dyadText = isNoun(n) && !selects ? n : nullptr;
    if ((monadText && !checkText(monadText)) || (dyadText && !checkText(dyadText))) return nullptr;
    if (selects) {
        if ((selector != 1 && selector != 2) || !monadText) return fail(E_DOMAIN);
        Value h = compileValences(monadText, nullptr);
        if (!h) return nullptr;
        bool adverb = selector == 1;
        return makeFunction(':', adverb ? T_ADVERB : T_CONJ, adverb ? explicitAdverb : nullptr,
                            adverb ? nullptr : explicitConjunction, textTable(m), n, h, 0, 0, 0);
    }
    Value h = compileValences(monadText, dyadText);
    if (!h) return nullptr;
    Value f = monadText ? textTable(m) : m;
    Value g = dyadText ? textTable(n) : n;
    if (!f || !g) return nullptr;
    return makeFunction(':', T_VERB, monadText ? explicitMonad : borrowedMonad, dyadText ? explicitDyad : borrowedDyad,
                        f, g, h, monadText ? RANK_INFINITE : monadicRankOf(m), dyadText ? RANK_INFINITE : leftRankOf(n),
                        dyadText ? RANK_INFINITE : rightRankOf(n));
}

// m : n — 11 or 12 on the right translates m; anything else defines a function from m and n.
Value explicitConj(Value m, Value n, Value) {
    // Each side is text (a noun) or a verb whose monad or dyad the result borrows; an adverb or
    // conjunction (which an operator train can hand over) has neither.
    if ((isFunction(m) && !isVerb(m)) || (isFunction(n) && !isVerb(n))) return fail(E_DOMAIN);
    TempScope scope;
    if (isNoun(n) && n->count != 0 && isNumeric(n)) {
        int32_t selector = 0;
        if (!scalarIntArg(n, selector)) return nullptr;
        if (selector == 11) return scope.keep(translateVerb(m));
        if (selector == 12) return scope.keep(translateConjunction(m));
    }
    return scope.keep(defineExplicit(m, n));
}
