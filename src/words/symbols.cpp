// Symbol tables: open addressing with double hashing on the first and last characters of a
// name. Erased slots keep a tombstone (the mark value) so that later probes pass over them.
#include "words/symbols.h"
#include <algorithm>
#include <cstring>
#include <type_traits>
#include "arrays/constructors.h"
#include "arrays/scratch.h"
#include "functions/function.h"
#include "functions/primitive_entries.h"
#include "functions/primitives.h"
#include "core/errors.h"
#include "core/state.h"
#include "words/parser.h"
#include "words/spelling.h"

namespace {

// The probe start for a capacity known here, so that the remainders are computed without division.
template <int32_t Capacity>
inline ProbeStart probeStartIn(int32_t h) {
    return {h % Capacity, h % (Capacity - 2) + 1};
}

inline int32_t probeHash(Value name) {
    const uint8_t* s = bytesOf(name);
    int32_t a = s[0];
    int32_t z = name->count > 0 ? int8_t(s[name->count - 1]) : 0;
    return 256 * a + z;
}

inline ProbeStart probeStartOf(Value name, int32_t capacity) {
    int32_t h = probeHash(name);
    if (capacity == LOCAL_TABLE_SIZE) return probeStartIn<LOCAL_TABLE_SIZE>(h);
    if (capacity == GLOBAL_TABLE_SIZE) return probeStartIn<GLOBAL_TABLE_SIZE>(h);
    return {h % capacity, h % (capacity - 2) + 1};
}

// The first slot of the name's probe alone, for the checks made before a walk.
inline int32_t probeSlotOf(Value name, int32_t capacity) {
    int32_t h = probeHash(name);
    if (capacity == LOCAL_TABLE_SIZE) return h % LOCAL_TABLE_SIZE;
    if (capacity == GLOBAL_TABLE_SIZE) return h % GLOBAL_TABLE_SIZE;
    return h % capacity;
}

bool isTombstone(Value name) { return name == constants.mark; }

// Walks the name's probe path, visiting each slot at most once, until visit(slot, stored name)
// returns true.
template <class Visit>
void walkProbe(Value name, Value table, Visit visit) {
    int32_t capacity = table->count;
    ProbeStart probe = probeStartOf(name, capacity);
    SymbolEntry* entries = entriesOf(table);
    int32_t i = probe.slot;
    for (int32_t visited = 0; visited < capacity; ++visited) {
        if (visit(i, entries[i].name)) return;
        i -= probe.step;
        if (i < 0) i += capacity;
    }
}

// The slot binding the name, or -1. Stops at an empty slot, or after visiting every slot.
int32_t findSlot(Value name, Value table) {
    // A name that a table does not bind mostly starts its probe on an empty slot.
    if (!entriesOf(table)[probeSlotOf(name, table->count)].name) return -1;
    int32_t slot = -1;
    walkProbe(name, table, [&](int32_t i, Value stored) {
        if (stored && !isTombstone(stored) && sameName(stored, name)) slot = i;
        return !stored || slot >= 0;
    });
    return slot;
}

// The first empty or erased slot on the name's probe path, or -1 when the table is full.
int32_t freeSlot(Value name, Value table) {
    int32_t slot = -1;
    walkProbe(name, table, [&](int32_t i, Value stored) {
        if (!stored || isTombstone(stored)) slot = i;
        return slot >= 0;
    });
    return slot;
}

// The lookup probe of an assignment, which also notes the first empty or erased slot it passes:
// that is where the insertion probe would stop, had the binding found (if any) been erased.
struct AssignmentProbe {
    int32_t found;      // the slot binding the name, or -1
    int32_t firstFree;  // the first empty or erased slot before it (or before the end), or -1
};

AssignmentProbe probeForAssignment(Value name, Value table) {
    AssignmentProbe result{-1, -1};
    walkProbe(name, table, [&](int32_t i, Value stored) {
        if (!stored || isTombstone(stored)) {
            if (result.firstFree < 0) result.firstFree = i;
            return !stored;
        }
        if (sameName(stored, name)) result.found = i;
        return result.found >= 0;
    });
    return result;
}

// The functions that name references are applying, innermost last. An application holds its
// function against a reassignment or erasure of the name, but retaining a function walks its whole
// definition; so the table's own count is handed over only when that actually happens: the
// outermost application of the value that holds no handed-over count yet takes it instead of the
// release, and settles it when it ends, exactly as a hold of its own would have been settled.
struct Application {
    Value function;
    bool holdsTableCount;
};
Application applications[MAX_RECURSION_DEPTH + 1];
int32_t applicationCount = 0;

// True when an application took over the count that a table was about to release.
bool handOverToApplication(Value v) {
    if (!v || !isFunction(v)) return false;
    for (int32_t i = 0; i < applicationCount; ++i) {
        if (applications[i].function == v && !applications[i].holdsTableCount) {
            applications[i].holdsTableCount = true;
            return true;
        }
    }
    return false;
}

// Erases the binding in the slot: the stored name and value are released and a tombstone left.
void eraseSlot(SymbolEntry& entry) {
    release(entry.name);
    if (!handOverToApplication(entry.value)) release(entry.value);
    entry.name = constants.mark;
    entry.value = nullptr;
}

bool isConstantName(Value name) { return name->count > 0 && charsOf(name)[name->count - 1] == ':'; }

Value nameReferenceMonad(Value y, Value self);
Value nameReferenceDyad(Value x, Value y, Value self);

Value lookupUndecided(Value name);

Value hintedValue(const FunctionBody& body);

// Looks the reference's name up again and checks that it still holds the same class of value.
inline Value referencedValue(Value self) {
    const FunctionBody& body = *functionAtomBody(self);
    Value v = hintedValue(body);
    if (!v) v = lookupUndecided(body.f);
    if (!v) return fail(E_VALUE);
    if (v->type != self->type) return fail(E_DOMAIN);
    return v;
}

// The function a name holds stays alive for the length of its application, since the application
// may reassign or erase that very name (see Application above). Afterwards, if the name no longer
// holds it, the count handed over goes to the temporaries stack rather than being dropped, because
// the result may share its parts.
template <class Apply>
Value applyReferenced(Value self, Apply apply) {
    Value v = referencedValue(self);
    if (!v || !enterRecursion()) return nullptr;
    applications[applicationCount++] = {v, false};
    Value savedSelf = session.selfFunction;
    session.selfFunction = v;
    Value z = apply(v);
    session.selfFunction = savedSelf;
    leaveRecursion();
    if (applications[--applicationCount].holdsTableCount) {
        if (v->refCount > 1 || !z || errorPending()) release(v);
        else (void)pushTemporary(v);
    }
    return z;
}

Value nameReferenceMonad(Value y, Value self) {
    // applyMonad, the body found without reading the rank.
    return applyReferenced(self, [&](Value v) { return y ? functionAtomBody(v)->monad(y, v) : nullptr; });
}

Value nameReferenceDyad(Value x, Value y, Value self) {
    return applyReferenced(self, [&](Value v) { return x && y ? functionAtomBody(v)->dyad(x, y, v) : nullptr; });
}

// The text of y with leading and trailing blanks removed.
Value trimmedText(Value y) {
    int32_t n = y->count;
    const char* s = charsOf(y);
    int32_t start = 0, end = n;
    while (start < end && s[start] == ' ') ++start;
    while (end > start && s[end - 1] == ' ') --end;
    return charList(end - start, s + start);
}

// The name that the content of a box spells if it is valid (trimmed, primitive spellings mapped),
// else null without signalling anything. A content that is itself boxed names nothing.
Value validNameOrNull(Value y) {
    if (y->count == 0 || (y->type != T_CHAR && y->type != T_NAME) || y->rank > 1) return nullptr;
    Value text = trimmedText(y);
    if (!text) return nullptr;
    int id = spellingToId(text->count, charsOf(text));
    if (id > 1 && text->count > 1) text = scalarChar(uint8_t(id));
    if (!text || !isValidName(text->count, charsOf(text))) return nullptr;
    return text;
}

// The spelling of a name: its characters, or those of a primitive's id held in `buf`.
struct NameSpelling {
    explicit NameSpelling(Value name) {
        if (name->rank == 0) {
            idSpellingText(bytesOf(name)[0], buf);
            chars = buf;
            length = std::strlen(buf);
        } else {
            chars = charsOf(name);
            length = size_t(name->count);
        }
    }
    NameSpelling(const NameSpelling&) = delete;
    NameSpelling& operator=(const NameSpelling&) = delete;
    char buf[3];
    const char* chars;
    size_t length;
};

// Names ordered by their spellings, byte by byte, a prefix first.
bool spelledBefore(Value a, Value b) {
    NameSpelling sa(a), sb(b);
    int c = std::memcmp(sa.chars, sb.chars, sa.length < sb.length ? sa.length : sb.length);
    return c != 0 ? c < 0 : sa.length < sb.length;
}

bool spelledAlike(Value a, Value b) {
    NameSpelling sa(a), sb(b);
    return sa.length == sb.length && std::memcmp(sa.chars, sb.chars, sa.length) == 0;
}

// The names of a table whose values are of a class in `mask` (and, given letters, that start
// with one of them), added to `names`; false after "ws full".
[[nodiscard]] bool collectNames(Value table, uint32_t mask, ScratchArray<Value>& names, const Value letters) {
    SymbolEntry* entries = entriesOf(table);
    for (int32_t i = 0; i < table->count; ++i) {
        Value name = entries[i].name;
        if (!name || isTombstone(name) || !entries[i].value) continue;
        if ((entries[i].value->type & mask) == 0) continue;
        NameSpelling text(name);
        if (letters && !std::memchr(charsOf(letters), text.chars[0], size_t(letters->count))) continue;
        if (!names.push(name)) return false;
    }
    return true;
}

constexpr uint32_t kClassMasks[6] = {0, 0, NOUN_MASK, T_VERB, T_ADVERB, T_CONJ};

}  // namespace

ProbeStart probeStart(Value name, int32_t capacity) { return probeStartOf(name, capacity); }

int32_t runningFunctions(Value* out) {
    for (int32_t i = 0; i < applicationCount; ++i) out[i] = applications[i].function;
    return applicationCount;
}

Value newSymbolTable(int32_t capacity) { return allocSymbolTable(capacity); }

namespace {

// The bindings of the first `count` slots released in slot order; a slot without a name holds
// nothing. A table is mostly empty: eight empty slots are passed at once.
inline void releaseSlot(SymbolEntry& entry) {
    if (!entry.name) return;
    release(entry.name);
    release(entry.value);
    entry = {nullptr, nullptr};
}

void releaseSlots(SymbolEntry* entries, int32_t count) {
    auto bits = [entries](int32_t k) { return reinterpret_cast<uintptr_t>(entries[k].name); };
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        if (!(bits(i) | bits(i + 1) | bits(i + 2) | bits(i + 3) | bits(i + 4) | bits(i + 5) | bits(i + 6) | bits(i + 7)))
            continue;
        for (int32_t k = i; k < i + 8; ++k) releaseSlot(entries[k]);
    }
    for (; i < count; ++i) releaseSlot(entries[i]);
}

}  // namespace

// Releases each binding's name and value in slot order, as releaseContents would, looking only
// at the names (a slot without one holds nothing). The emptied table owns nothing any more, so
// freeing it later walks none of its slots. A local table's size is known here, so its walk is
// laid out in full. A local table's walk visits only the pairs of slots it has filled (see
// noteFilled): every other slot is empty.
void releaseBindings(Value table) {
    if (table->count == LOCAL_TABLE_SIZE) {
        SymbolEntry* entries = entriesOf(table);
        uint32_t pairs = filledPairsOf(table);
        filledPairsOf(table) = 0;
        for (; pairs; pairs &= pairs - 1) {
            int32_t slot = 2 * __builtin_ctz(pairs);
            releaseSlot(entries[slot]);
            if (slot + 1 < LOCAL_TABLE_SIZE) releaseSlot(entries[slot + 1]);
        }
    } else {
        releaseSlots(entriesOf(table), table->count);
    }
    markTableEmptied(table);
}

namespace {

// The slot where a name block was last found, in whichever table. A table binds a name in one
// slot at most, so a slot that holds an equal name in the table searched now is the binding,
// whatever has been assigned, erased or rebuilt since: every hit is checked, and nothing needs
// invalidating. Tables filled alike (the local tables of one function) bind a name in the same
// slot, so the slot found in one call serves the next, and the recursive ones.
struct RememberedSlot {
    Value name;
    int32_t slot;
};
constexpr size_t kRememberedSlots = 256;
RememberedSlot rememberedSlots[kRememberedSlots];

inline RememberedSlot& rememberedSlotOf(Value name) {
    return rememberedSlots[(reinterpret_cast<uintptr_t>(name) >> 4) % kRememberedSlots];
}

}  // namespace

namespace {

// The entry of the slot remembered for the name block when it binds the name in the table, else
// null.
inline SymbolEntry* rememberedEntry(Value name, Value table) {
    const RememberedSlot& remembered = rememberedSlotOf(name);
    if (remembered.name != name || remembered.slot >= table->count) return nullptr;
    SymbolEntry* entry = entriesOf(table) + remembered.slot;
    Value stored = entry->name;
    return stored && !isTombstone(stored) && sameName(stored, name) ? entry : nullptr;
}

// The slot remembered for the name block when it binds the name in the table, else -1.
inline int32_t rememberedBinding(Value name, Value table) {
    const SymbolEntry* entry = rememberedEntry(name, table);
    return entry ? int32_t(entry - entriesOf(table)) : -1;
}

// The binding slot found by the probe, remembered for the name block; kept out of line so that
// a lookup through the remembered slot saves no registers for it.
[[gnu::noinline]] int32_t probedBindingSlot(Value name, Value table) {
    int32_t slot = findSlot(name, table);
    if (slot >= 0) rememberedSlotOf(name) = {name, slot};
    return slot;
}

inline int32_t bindingSlotOf(Value name, Value table) {
    int32_t slot = rememberedBinding(name, table);
    return slot >= 0 ? slot : probedBindingSlot(name, table);
}

// valueIn when the remembered slot does not bind the name: the probe, out of line.
[[gnu::noinline]] Value probedValueIn(Value name, Value table) {
    int32_t slot = probedBindingSlot(name, table);
    return slot < 0 ? nullptr : entriesOf(table)[slot].value;
}

// The value the table binds to the name, or null. A hit of the remembered slot makes no call, so
// that it needs no frame.
inline Value valueIn(Value name, Value table) {
    const SymbolEntry* entry = rememberedEntry(name, table);
    return entry ? entry->value : probedValueIn(name, table);
}

// The value that the table searched first (the local one, if any, else the global one) binds to
// the name when the slot remembered for the name block binds it there: what lookupName finds
// then. Null when the full lookup must decide.
inline Value rememberedValue(Value name) {
    const SymbolEntry* entry = rememberedEntry(name, session.localTable ? session.localTable : session.globalTable);
    return entry ? entry->value : nullptr;
}

// lookupName for a name that rememberedValue left undecided (and for the name of a reference
// being applied). A name that the local table plainly does not bind (its probe there starts on an
// empty slot) and that the slot remembered for the name block binds in the global table, as a
// global function called in a definition is bound, has that global value.
[[gnu::noinline]] Value lookupUndecided(Value name) {
    Value local = session.localTable, global = session.globalTable;
    if (local && !entriesOf(local)[probeSlotOf(name, local->count)].name) {
        int32_t slot = rememberedBinding(name, global);
        if (slot >= 0 && entriesOf(global)[slot].value) return entriesOf(global)[slot].value;
    }
    return lookupName(name);
}

// lookupUndecided for the name of a reference being made, which notes in `body` where it found a
// global value (see hintedValue): the local table's probe start for the name, and the global slot.
Value lookupForReference(Value name, FunctionBody& body) {
    Value local = session.localTable, global = session.globalTable;
    if (local) {
        int32_t probe = probeSlotOf(name, local->count);
        if (entriesOf(local)[probe].name) return lookupName(name);
        if (local->count == LOCAL_TABLE_SIZE) body.referenceLocalProbe = uint8_t(probe + 1);
    }
    int32_t slot = rememberedBinding(name, global);
    if (slot < 0 || !entriesOf(global)[slot].value) return lookupName(name);
    body.referenceGlobalSlot = slot + 1;
    return entriesOf(global)[slot].value;
}

// The value lookupName finds for a reference's name, when the reference's hints settle it, else
// null. The local table (if any) does not bind the name when the name's probe starts there on an
// empty slot, and a global slot holding an equal name is its binding.
inline Value hintedValue(const FunctionBody& body) {
    Value local = session.localTable, global = session.globalTable;
    if (local && (local->count != LOCAL_TABLE_SIZE || !body.referenceLocalProbe ||
                  entriesOf(local)[body.referenceLocalProbe - 1].name))
        return nullptr;
    int32_t slot = body.referenceGlobalSlot - 1;
    if (slot < 0 || slot >= global->count) return nullptr;
    const SymbolEntry& entry = entriesOf(global)[slot];
    Value stored = entry.name;
    if (!stored || isTombstone(stored) || !sameName(stored, body.f)) return nullptr;
    return entry.value;
}

}  // namespace

int32_t bindingSlot(Value name, Value table) { return bindingSlotOf(name, table); }

Value lookupIn(Value name, Value table) { return valueIn(name, table); }

Value lookupName(Value name) {
    if (Value local = session.localTable) {
        // A global name mostly starts its probe in a local table on an empty slot: that miss is
        // settled here, without the probe's call.
        int32_t slot = rememberedBinding(name, local);
        if (slot < 0 && entriesOf(local)[probeSlotOf(name, local->count)].name) slot = probedBindingSlot(name, local);
        if (slot >= 0 && entriesOf(local)[slot].value) return entriesOf(local)[slot].value;
    }
    return valueIn(name, session.globalTable);
}

Value lookupOrValueError(Value name) {
    Value v = lookupName(name);
    return v ? v : fail(E_VALUE);
}

bool eraseName(Value name, Value table, bool keepConstant) {
    int32_t slot = findSlot(name, table);
    if (slot < 0) return false;
    SymbolEntry& entry = entriesOf(table)[slot];
    if (!entry.value) return false;
    if (keepConstant) return true;
    eraseSlot(entry);
    return false;
}

namespace {

// Erasing the old binding and finding the slot for the new one take a single probe: the insertion
// probe stops at the first empty or erased slot on the path, which the lookup has passed already.
// Out of line, so that the replacements of assignName below save no registers for it.
[[gnu::noinline]] Value assignByProbe(Value name, Value value, Value table) {
    retain(name);
    retain(value);
    AssignmentProbe probe = probeForAssignment(name, table);
    int32_t slot = probe.firstFree;
    if (probe.found >= 0) {
        SymbolEntry& entry = entriesOf(table)[probe.found];
        if (!entry.value) {
            slot = freeSlot(name, table);
        } else if (isConstantName(name)) {
            release(name);
            release(value);
            return fail(E_NOT_REASSIGNABLE);
        } else {
            eraseSlot(entry);
            if (slot < 0) slot = probe.found;
        }
    }
    if (slot < 0) {
        release(name);
        release(value);
        return fail(E_LIMIT);
    }
    entriesOf(table)[slot] = {name, value};
    noteFilled(table, slot);
    return constants.mark;
}

}  // namespace

namespace {

// A retain that adopts nothing: of a block without references, or of a container that owns its
// contents already.
inline bool retainsPlainly(Value x) { return !(x->type & REFERENCE_MASK) || ownsContents(x); }

// The reassignment of assignName below in full, for what its short path leaves: a count may be
// handed over to an application, a retain may adopt contents and the release of the stored name
// may free it.
[[gnu::noinline]] Value replaceAtProbeStart(Value name, Value value, SymbolEntry& first) {
    // The same name block, as a loop's assignment stores every time, keeps its count.
    bool sameBlock = first.name == name;
    if (!sameBlock) retain(name);
    retain(value);
    if (!sameBlock) release(first.name);
    if (!handOverToApplication(first.value)) release(first.value);
    first = {name, value};
    return constants.mark;
}

// The first binding of assignName below, where a retain may adopt contents.
[[gnu::noinline]] Value bindAtProbeStart(Value name, Value value, SymbolEntry& first) {
    retain(name);
    retain(value);
    first = {name, value};
    return constants.mark;
}


// The release of a replaced noun that frees it, last of a reassignment.
[[gnu::noinline]] Value freeReplacedNoun(Value old) {
    freeReleased(old);
    return constants.mark;
}

}  // namespace

Value assignName(Value name, Value value, Value table) {
    if (!name || !value) return nullptr;
    return assignNameAt(name, value, table, probeSlotOf(name, table->count));
}

Value assignNameAt(Value name, Value value, Value table, int32_t firstSlot) {
    if (!name || !value) return nullptr;
    // The common reassignment: the binding sits where the name's probe starts, so no slot on the
    // path comes before it and the new binding would be inserted into the very slot it erases.
    // It is replaced there, its name and value released in the order eraseSlot releases them.
    SymbolEntry& first = entriesOf(table)[firstSlot];
    Value stored = first.name;
    // A name bound for the first time where its probe starts on an empty slot: the probe stops
    // there at once and inserts it there.
    if (!stored) {
        noteFilled(table, firstSlot);
        if (!retainsPlainly(name) || !retainsPlainly(value)) return bindAtProbeStart(name, value, first);
        ++name->refCount;
        ++value->refCount;
        first = {name, value};
        return constants.mark;
    }
    Value old = first.value;
    bool sameBlock = stored == name;
    if (!old || (!sameBlock && (isTombstone(stored) || !sameName(stored, name))) || isConstantName(name))
        return assignByProbe(name, value, table);
    // A noun replaced by retains that adopt nothing and a release of the stored name that frees
    // nothing: the counts change in the same order, and the binding is stored before the
    // releases, as freeing a noun reads no table.
    if (!retainsPlainly(name) || !retainsPlainly(value) || !isNoun(old) || (!sameBlock && stored->refCount == 1))
        return replaceAtProbeStart(name, value, first);
    if (!sameBlock) ++name->refCount;
    ++value->refCount;
    if (!sameBlock) --stored->refCount;
    first = {name, value};
    if (--old->refCount == 0) return freeReplacedNoun(old);
    return constants.mark;
}

Value nameFromText(Value y) {
    if (!y) return nullptr;
    if (y->type == T_BOX) y = openValue(y, nullptr);
    if (!requireText(y)) return nullptr;
    TempScope scope;
    Value text = trimmedText(y);
    if (!text) return nullptr;
    int id = spellingToId(text->count, charsOf(text));
    if (id > 1) text = scalarChar(uint8_t(id));
    if (!text) return nullptr;
    if (!isValidName(text->count, charsOf(text))) return fail(E_ILL_NAME);
    return scope.keep(text);
}

// A name word made by word formation is a valid name already, and (unless it is two characters
// ending in a colon, which may spell a primitive) is its own trimmed text: it is looked up as it is.
bool isFormedName(Value name) {
    return name->type == T_NAME && !(name->count == 2 && charsOf(name)[1] == ':');
}

// The workspace figures of nameFromText for a formed name, which is looked up without it: it trims
// the name into a list and makes a one-character name a scalar, keeping that. `made` says whether
// the kept text was just made (for a function reference) or is not made at all (for a noun).
void countFormedNameText(Value name, bool made) {
    if (!made) {
        VanishedNameText text = vanishedNameText(name->count);
        countVanishedTemporaries(text.bytes, text.registrations, text.keptBytes);
    } else if (name->count == 1) {
        countVanishedTemporary(charArrayBytes(1, 1));
    }
}

// The text nameFromText gives for a formed name: one character as a scalar, else a list. A name
// of up to seven characters is copied as one word with its NUL: the data of both blocks starts on
// an 8-byte boundary and fills whole double words.
Value formedNameText(Value name) {
    if (name->count == 1) return scalarChar(bytesOf(name)[0]);
    if (name->count > 7) return charList(name->count, charsOf(name));
    Value text = allocList(T_CHAR, name->count);
    if (text) std::memcpy(dataOf(text), dataOf(name), 8);
    return text;
}

namespace {

// nameReference for all that the remembered slot of a formed name does not settle.
[[gnu::noinline]] Value nameReferenceInGeneral(Value name) {
    bool formed = isFormedName(name);
    Value text = formed ? name : nameFromText(name);
    if (!text) return nullptr;
    FunctionBody hints{};
    Value v = formed ? lookupForReference(name, hints) : lookupName(text);
    if (!v) v = primitiveValue(0xe0);
    if (!v) return nullptr;
    // A noun is pushed by reference, registered so that it outlives a reassignment of its name
    // later in the same sentence: (a =: 5) + a adds the old a.
    if (isNoun(v)) {
        if (formed) countFormedNameText(name, false);
        return pushTemporary(retain(v));
    }
    Value reference = nullptr;
    if (!formed || !allocTextAndFunction(name, v->type, text, reference)) {
        if (formed && !(text = formedNameText(name))) return nullptr;
        if (formed) countFormedNameText(name, true);
        reference = allocFunctionBlock(v->type);
        if (!reference) return nullptr;
    }
    // makeFunction's work, with the hints written into the same body.
    const FunctionBody& body = *functionAtomBody(v);
    fillFunctionBody(reference, '~', nameReferenceMonad, nameReferenceDyad, text, nullptr, nullptr, body.monadRank,
                     body.leftRank, body.rightRank);
    functionAtomBody(reference)->referenceLocalProbe = hints.referenceLocalProbe;
    functionAtomBody(reference)->referenceGlobalSlot = hints.referenceGlobalSlot;
    return reference;
}

}  // namespace

Value nameReference(Value name) {
    // A noun bound where its name was found last, the most common reference: looked up through
    // that slot, its text counted and the noun retained and registered in one step.
    if (isFormedName(name)) {
        Value v = rememberedValue(name);
        if (v && isNoun(v)) return pushNamedNoun(v, name->count);
    }
    return nameReferenceInGeneral(name);
}

Value nameClass(Value y) {
    if (!y) return nullptr;
    TempScope scope;
    Value z = allocShaped(T_INT, y);
    if (!z) return nullptr;
    for (int32_t i = 0; i < y->count; ++i) {
        int32_t cls = -1;
        if (y->type == T_BOX) {
            int32_t atomMark = tempMark();
            Value name = validNameOrNull(boxesOf(y)[i]);
            if (name) {
                Value v = lookupName(name);
                cls = !v ? 0 : isNoun(v) ? 2 : v->type == T_VERB ? 3 : v->type == T_ADVERB ? 4 : 5;
            }
            releaseTo(atomMark);
        }
        intsOf(z)[i] = cls;
    }
    return scope.keep(z);
}

Value eraseNames(Value y) {
    if (!y) return nullptr;
    if (y->count && y->type != T_BOX) return fail(E_DOMAIN);
    TempScope scope;
    Value z = allocShaped(T_BOOL, y);
    if (!z) return nullptr;
    for (int32_t i = 0; i < y->count; ++i) {
        Value content = boxesOf(y)[i];
        uint8_t result = 0;
        Value name = content->count && (content->type == T_CHAR || content->type == T_NAME) && content->rank <= 1
                         ? validNameOrNull(content) : nullptr;
        if (name && isConstantName(name)) {
            result = lookupIn(name, session.globalTable) ? 0 : 1;
        } else if (name) {
            if (session.localTable) (void)eraseName(name, session.localTable, false);
            (void)eraseName(name, session.globalTable, false);
            result = 1;
        }
        bytesOf(z)[i] = result;
    }
    return scope.keep(z);
}

Value nameListStarting(Value letters, Value classes) {
    if (!classes) return nullptr;
    if (letters && letters->count && letters->type != T_CHAR) return fail(E_DOMAIN);
    TempScope scope;
    Value ints = asIntegers(classes);
    if (!ints) return nullptr;
    uint32_t mask = 0;
    for (int32_t i = 0; i < ints->count; ++i) {
        int32_t c = intsOf(ints)[i];
        if (c < 1 || c > 5) return fail(E_DOMAIN);
        mask |= kClassMasks[c];
    }
    // The names themselves are held by their tables while the list is made.
    ScratchArray<Value> names;
    if (!collectNames(session.globalTable, mask, names, letters)) return nullptr;
    bool withLocals = session.localTable != nullptr;
    if (withLocals && !collectNames(session.localTable, mask, names, letters)) return nullptr;
    std::sort(names.begin(), names.end(), spelledBefore);
    if (withLocals) names.shrink(size_t(std::unique(names.begin(), names.end(), spelledAlike) - names.begin()));
    Value z = allocList(T_BOX, int32_t(names.size()));
    if (!z) return nullptr;
    for (size_t i = 0; i < names.size(); ++i) {
        NameSpelling spelling(names[i]);
        Value text = charList(int32_t(spelling.length), spelling.chars);
        if (!text) return nullptr;
        boxesOf(z)[i] = text;
    }
    return scope.keep(z);
}

Value nameList(Value classes) { return nameListStarting(nullptr, classes); }
