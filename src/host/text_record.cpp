// Text records: the linear form of a named value (5!:3) that workspace files store, and the
// parser that reads records back (the text half of 5!:0). A record is its length L followed by
// the type letters, the name, the rank, the shape and the body; boxed values and functions (by
// their atomic representation) nest one record per atom.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "arrays/constructors.h"
#include "arrays/scratch.h"
#include "format/number_format.h"
#include "functions/function.h"
#include "functions/primitive_ids.h"
#include "functions/primitives.h"
#include "host/representations.h"
#include "core/errors.h"
#include "core/state.h"
#include "words/numbers.h"
#include "words/spelling.h"
#include "words/symbols.h"

namespace {

const char* typeLetters(Value v) {
    switch (v->type) {
    case T_CHAR: return "c";
    case T_BOOL: case T_INT: case T_FLOAT: case T_COMPLEX: return "n";
    case T_BOX: return "xb";
    case T_VERB: return "xv";
    case T_ADVERB: return "xa";
    case T_CONJ: return "xc";
    default: return "?";
    }
}

// A record is built in host memory, which may refuse it: every append is false after "ws full".
using RecordText = ScratchArray<char>;

[[nodiscard]] bool appendText(RecordText& out, const char* text) { return out.append(text, std::strlen(text)); }

[[nodiscard]] bool appendNumber(RecordText& out, int64_t n) {
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    return out.append(digits, size_t(end - digits));
}

// The atoms of w as a list, for the format verb.
[[nodiscard]] Value ravelList(Value w) {
    if (w->rank == 1) return w;
    Value z = allocList(w->type, w->count);
    if (z) copyElements(w->type, w->count, dataOf(z), dataOf(w));
    return z;
}

// The name a record is written under: characters held elsewhere.
struct RecordName {
    const char* chars;
    size_t length;
};

[[nodiscard]] bool appendRecord(RecordText& out, RecordName name, Value v);

// The number one part of an atom's text stands for, its "_" signs read as "-".
double pieceValue(const char* begin, const char* end) {
    char buffer[64];
    size_t n = std::min(size_t(end - begin), sizeof buffer);
    for (size_t i = 0; i < n; ++i) buffer[i] = begin[i] == '_' ? '-' : begin[i];
    double value = 0;
    std::from_chars(buffer, buffer + n, value);
    return value;
}

// Whether the text of a floating or complex atom reads back as exactly that atom (infinities and
// the indeterminate have spellings of their own, which a record reads back, in complex parts too).
bool readsBack(const char* text, const double* parts, int32_t partCount) {
    const char* end = text + std::strlen(text);
    const char* j = std::find(text, end, 'j');
    double values[2] = {pieceValue(text, j), j == end ? 0 : pieceValue(j + 1, end)};
    for (int32_t i = 0; i < partCount; ++i)
        if (std::isfinite(parts[i]) && values[i] != parts[i]) return false;
    return true;
}

// The fewest significant digits that give the atom's parts back, those of their shortest
// scientific form: fewer never read back, so the search for enough digits may start there.
int32_t shortestDigits(const double* parts, int32_t partCount) {
    int32_t most = 1;
    for (int32_t i = 0; i < partCount; ++i) {
        if (!std::isfinite(parts[i])) continue;
        char text[40];
        const char* end = std::to_chars(text, text + sizeof text, parts[i], std::chars_format::scientific).ptr;
        int32_t digits = 0;
        for (const char* p = text; p < end && *p != 'e'; ++p) digits += *p >= '0' && *p <= '9';
        if (digits > most) most = digits;
    }
    return most;
}

// The floating or complex atoms of w, one blank apart, as the default format writes them when
// its digits are enough to give the atom back, and with as many more digits as that takes
// otherwise: a record never loses a value to the print precision.
[[nodiscard]] bool appendExactAtoms(RecordText& out, Value w) {
    bool complex = w->type == T_COMPLEX;
    AtomWriter writer = complex ? formatComplexAtom : formatFloatAtom;
    const double* parts = floatsOf(w);
    int32_t partCount = complex ? 2 : 1, saved = session.printPrecision;
    char cell[COMPLEX_CELL];
    for (int32_t i = 0; i < w->count; ++i, parts += partCount) {
        for (int32_t digits = std::max(saved, shortestDigits(parts, partCount));; ++digits) {
            session.printPrecision = digits;
            writer(cell, parts);
            if (digits >= 17 || readsBack(cell, parts, partCount)) break;
        }
        if ((i && !out.push(' ')) || !appendText(out, cell)) break;
    }
    session.printPrecision = saved;
    return !errorPending();
}

// The body: characters, the numbers in the default format, or one nested record per box.
[[nodiscard]] bool appendBody(RecordText& out, Value w) {
    if (w->type == T_CHAR) return out.append(charsOf(w), size_t(w->count));
    if (w->type == T_FLOAT || w->type == T_COMPLEX) return appendExactAtoms(out, w);
    if (isNumeric(w)) {
        if (w->count == 0) return true;
        Value text = applyMonad(ravelList(w), primitiveValue(pid::FORMAT));
        return text && out.append(charsOf(text), size_t(text->count));
    }
    if (w->type == T_BOX) {
        // The record is refused as soon as it outgrows the largest value, not after every box (which may
        // share one long value) has been written into host memory.
        for (int32_t i = 0; i < w->count; ++i) {
            if (!appendRecord(out, {"-", 1}, boxesOf(w)[i])) return false;
            if (out.size() > size_t(session.maxValueBytes)) return signalError(E_LIMIT), false;
        }
    }
    return true;
}

// The type letters, name, rank and shape of a record, each followed by a blank.
[[nodiscard]] bool appendHeading(RecordText& out, RecordName name, Value v, Value w) {
    if (!appendText(out, typeLetters(v)) || !out.append(name.chars, name.length) || !out.push(' ') ||
        !appendNumber(out, w->rank) || !out.push(' '))
        return false;
    if (w->rank == 1) return appendNumber(out, w->count) && out.push(' ');
    for (int32_t i = 0; i < w->rank; ++i)
        if ((i && !out.push(' ')) || !appendNumber(out, shapeData(w)[i])) return false;
    return w->rank < 2 || out.push(' ');
}

bool appendRecord(RecordText& out, RecordName name, Value v) {
    int32_t mark = tempMark();
    Value w = isFunction(v) ? atomicRep(v) : v;
    if (!w) return false;
    RecordText rest;
    bool ok = appendHeading(rest, name, v, w) && appendBody(rest, w);
    // The record is part of a literal list: one that outgrows a block ends here, not at the top
    // of a deep nest.
    if (ok && rest.size() > size_t(session.maxValueBytes)) ok = (signalError(E_LIMIT), false);
    releaseTo(mark);
    return ok && appendNumber(out, int64_t(rest.size())) && out.append(rest.data(), rest.size());
}

// ---- Reading ----

enum class RecordKind { Literal, Numeric, Boxed, Verb, Adverb, Conjunction };

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A cursor over the characters of one record or of the whole text, and what to do with each
// record once it is read.
struct Reader {
    const char* s;
    int32_t pos;
    int32_t end;
    const RecordVisitor* visit;
};

constexpr int32_t TOO_LARGE = -1;

// A non-negative decimal number; false when there are no digits (a sign counts as none).
// A number beyond the 32-bit range reads as TOO_LARGE, which every caller refuses.
bool readCount(Reader& r, int32_t& out) {
    if (r.pos >= r.end || !isDigit(r.s[r.pos])) return false;
    int64_t n = 0;
    while (r.pos < r.end && isDigit(r.s[r.pos])) {
        n = n * 10 + (r.s[r.pos++] - '0');
        if (n > INT32_MAX) n = int64_t(INT32_MAX) + 1;
    }
    out = n > INT32_MAX ? TOO_LARGE : int32_t(n);
    return true;
}

[[nodiscard]] bool readBlank(Reader& r) {
    if (r.pos < r.end && r.s[r.pos] == ' ') {
        ++r.pos;
        return true;
    }
    signalError(E_DOMAIN);
    return false;
}

[[nodiscard]] bool readKind(Reader& r, RecordKind& kind) {
    char c = r.pos < r.end ? r.s[r.pos++] : 0;
    if (c == 'c' || c == 'p') kind = RecordKind::Literal;
    else if (c == 'n') kind = RecordKind::Numeric;
    else if (c == 'x') {
        char d = r.pos < r.end ? r.s[r.pos++] : 0;
        if (d == 'a') kind = RecordKind::Adverb;
        else if (d == 'b') kind = RecordKind::Boxed;
        else if (d == 'c') kind = RecordKind::Conjunction;
        else if (d == 'v') kind = RecordKind::Verb;
        else return signalError(E_DOMAIN), false;
    } else {
        return signalError(E_DOMAIN), false;
    }
    return true;
}

bool isFunctionKind(RecordKind k) {
    return k == RecordKind::Verb || k == RecordKind::Adverb || k == RecordKind::Conjunction;
}

uint32_t functionType(RecordKind k) {
    return k == RecordKind::Verb ? T_VERB : k == RecordKind::Adverb ? T_ADVERB : T_CONJ;
}

// The name up to the next blank: null for "-", else a valid name value.
[[nodiscard]] bool readName(Reader& r, Value& name) {
    int32_t start = r.pos;
    while (r.pos < r.end && r.s[r.pos] != ' ') ++r.pos;
    if (r.pos >= r.end || r.pos == start) return signalError(E_ILL_NAME), false;
    int32_t length = r.pos++ - start;
    name = nullptr;
    if (length == 1 && r.s[start] == '-') return true;
    Value text = charList(length, r.s + start);
    name = text ? nameFromText(text) : nullptr;
    return name != nullptr;
}

[[nodiscard]] bool readShape(Reader& r, int32_t& rank, int32_t* shape) {
    if (!readCount(r, rank)) return signalError(E_DOMAIN), false;
    if (rank > MAX_RANK || rank == TOO_LARGE) return signalError(E_LIMIT), false;
    if (!readBlank(r)) return false;
    for (int32_t i = 0; i < rank; ++i) {
        if (!readCount(r, shape[i])) return signalError(E_DOMAIN), false;
        // No axis is longer than a 32-bit count.
        if (shape[i] == TOO_LARGE) return signalError(E_LIMIT), false;
        if (!readBlank(r)) return false;
    }
    return true;
}

[[nodiscard]] Value readRecord(Reader& r, bool nested);

// The atoms of a body of numbers or characters, given the shape.
[[nodiscard]] Value shapedAtoms(Value atoms, int32_t rank, const int32_t* shape, int32_t atomCount) {
    if (!atoms) return nullptr;
    if (atoms->count != atomCount) return fail(E_LENGTH);
    Value z = allocArray(atoms->type, atomCount, rank, shape);
    if (z) copyElements(atoms->type, atomCount, dataOf(z), dataOf(atoms));
    return z;
}

// One nested record per atom, filling exactly the body.
[[nodiscard]] Value nestedRecords(Reader body, int32_t rank, const int32_t* shape, int32_t atomCount) {
    Value z = allocArray(T_BOX, atomCount, rank, shape);
    if (!z) return nullptr;
    for (int32_t i = 0; i < atomCount; ++i) {
        if (body.pos >= body.end) return fail(E_LENGTH);
        if (!(boxesOf(z)[i] = readRecord(body, true))) return nullptr;
    }
    if (body.pos != body.end) return fail(E_LENGTH);
    return z;
}

[[nodiscard]] Value recordBody(Reader body, RecordKind kind, int32_t rank, const int32_t* shape) {
    int64_t product = 1;
    for (int32_t i = 0; i < rank; ++i) product = product * shape[i] > INT32_MAX ? int64_t(INT32_MAX) + 1 : product * shape[i];
    if (product > INT32_MAX) return fail(E_LENGTH);
    int32_t atoms = int32_t(product), length = body.end - body.pos;
    const char* text = body.s + body.pos;
    switch (kind) {
    case RecordKind::Literal: return shapedAtoms(charList(length, text), rank, shape, atoms);
    case RecordKind::Numeric: return shapedAtoms(parseNumber(length, text, NumberSpelling::Record), rank, shape, atoms);
    case RecordKind::Boxed: return nestedRecords(body, rank, shape, atoms);
    default: break;
    }
    Value rep = length <= 2 ? shapedAtoms(charList(length, text), rank, shape, atoms)
                            : nestedRecords(body, rank, shape, atoms);
    Value fn = atomicToValue(rep);
    if (!fn) return nullptr;
    if (fn->type != functionType(kind)) return fail(E_DOMAIN);
    return fn;
}

Value readRecord(Reader& r, bool nested) {
    int32_t start = r.pos;
    if (r.pos < r.end && (r.s[r.pos] == '_' || r.s[r.pos] == '-')) return fail(E_DOMAIN);
    int32_t length;
    if (!readCount(r, length)) return fail(E_DOMAIN);
    if (length < 6 || length == TOO_LARGE || length > r.end - r.pos) return fail(E_LENGTH);
    Reader record{r.s, r.pos, r.pos + length, r.visit};
    r.pos += length;
    RecordKind kind;
    if (!readKind(record, kind)) return nullptr;
    if (nested && isFunctionKind(kind)) return fail(E_DOMAIN);
    Value name;
    int32_t rank, shape[MAX_RANK];
    if (!readName(record, name) || !readShape(record, rank, shape)) return nullptr;
    Value v = recordBody(record, kind, rank, shape);
    if (!v) return nullptr;
    if (!(*r.visit)(ParsedRecord{name, v, start, r.pos - start, nested})) return nullptr;
    return v;
}

}  // namespace

Value textRecord(Value name, Value v) {
    if (!v) return nullptr;
    RecordName nameText{"-", 1};
    char buf[3] = {0, 0, 0};
    if (name && name->rank == 0) {
        uint8_t byte = bytesOf(name)[0];
        buf[0] = char(byte);
        if (byte == ID_X || byte == ID_Y || byte == ID_DOLLAR_DOT) idSpellingText(byte, buf);
        nameText = {buf, std::strlen(buf)};
    } else if (name) {
        nameText = {charsOf(name), size_t(name->count)};
    }
    RecordText out;
    if (!appendRecord(out, nameText, v)) return nullptr;
    return charList(int32_t(out.size()), out.data());
}

Value visitRecords(Value t, const RecordVisitor& visit) {
    if (!t) return nullptr;
    if (t->type != T_CHAR) return fail(E_DOMAIN);
    TempScope scope;
    Reader r{charsOf(t), 0, t->count, &visit};
    Value result = constants.emptyList;
    auto skipBlanks = [&r] {
        while (r.pos < r.end && r.s[r.pos] == ' ') ++r.pos;
    };
    for (skipBlanks(); r.pos < r.end; skipBlanks())
        if (!(result = readRecord(r, false))) return scope.keep(nullptr);
    return scope.keep(result);
}

Value parseRecords(Value t) {
    return visitRecords(t, [](const ParsedRecord& record) {
        return !record.name || assignName(record.name, record.value, session.globalTable) != nullptr;
    });
}
