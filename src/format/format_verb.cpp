// The format primitive: the monad turns any value into its literal picture (numbers by the
// column layout, boxes and functions by their framed pictures); the dyad formats each number
// by a width-and-precision specification. Fast path: one decoding when x is a single atom.
#include <cmath>
#include <cstdio>
#include <cstring>
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "format/display.h"
#include "format/number_format.h"
#include "format/scratch_buffer.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "scalar/atomic.h"
#include "core/errors.h"
#include "core/state.h"

namespace {

constexpr int32_t kFieldBuffer = 500;   // host text of one field
constexpr int32_t kMaxFieldWidth = 500;  // widths from here on are "limit error"
constexpr int32_t kInitialBytesPerField = 20;

// The empty picture: y's shape, except that boxed arrays become tables with no rows or columns.
Value emptyFormat(Value y) {
    if (y->type != T_BOX) return allocShaped(T_CHAR, y);
    int32_t rank = y->rank < 2 ? 2 : y->rank;
    int32_t shape[MAX_RANK];
    for (int32_t i = 0; i < rank - 2; ++i) shape[i] = shapeData(y)[i];
    shape[rank - 2] = shape[rank - 1] = 0;
    return allocArray(T_CHAR, 0, rank, shape);
}

Value formatNoun(Value y) {
    if (y->type == T_CHAR) return copyArray(y);
    if (y->type == T_BOX) return formatBoxed(y);
    const NumericText* text = numericTextOf(y->type);
    return text ? formatNumericTable(y, text->cellSize, text->writer) : fail(E_DOMAIN);
}

// One decoded specification: the field width and the host format that prints a field.
struct FieldSpec {
    int32_t width;
    bool negative;
    char hostFormat[32];
};

// s = W.P: fixed notation with W wide and P decimals; a negative s asks for exponent form.
bool decodeSpec(double s, FieldSpec& spec) {
    double t = tolerantFloor(10 * s);
    double u = std::fabs(t / 10);
    if (!(u < kMaxFieldWidth)) {
        signalError(E_LIMIT);
        return false;
    }
    int32_t w = int32_t(u);
    int32_t p = int32_t(tolerantFloor(10 * (u - w)));
    spec.width = w;
    spec.negative = s < 0;
    if (!spec.negative) std::snprintf(spec.hostFormat, sizeof spec.hostFormat, w ? "%%%1.1ff" : " %%%1.1ff", u);
    else std::snprintf(spec.hostFormat, sizeof spec.hostFormat, " %%- %d.%de", int(w - 1), int(p + 1));
    return true;
}

double atomAsDouble(Value y, int32_t i) {
    switch (y->type) {
    case T_BOOL: return bytesOf(y)[i];
    case T_INT: return intsOf(y)[i];
    case T_FLOAT: return floatsOf(y)[i];
    default: return complexesOf(y)[i].re;
    }
}

// Prints one number by its decoded field format into field; returns the field's length.
int32_t formatField(const FieldSpec& spec, double v, bool first, char* field) {
    char text[kFieldBuffer];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, spec.hostFormat, v);
#pragma GCC diagnostic pop
    const char* start = text;
    if (first && spec.width == 0 && !spec.negative && *start == ' ') ++start;
    int32_t length = finishField(spec.width, field, start);
    if (spec.width == 0) return length;
    if (length > spec.width) std::memset(field, '*', size_t(spec.width));
    else if (length < spec.width) std::memset(field + length, ' ', size_t(spec.width - length));
    return spec.width;
}

Value formatFields(Value x, Value y) {
    int32_t nx = x->count, ny = y->count;
    int32_t fields = nx == 0 || ny == 0 ? 0 : nx > ny ? nx : ny;
    const double* specs = floatsOf(x);
    ScratchBuffer out(size_t(fields) * kInitialBytesPerField);
    if (!out.ok()) return nullptr;
    size_t used = 0;
    FieldSpec spec{};
    char field[kFieldBuffer + 2];
    for (int32_t i = 0; i < fields; ++i) {
        if ((i == 0 || nx > 1) && !decodeSpec(specs[nx > 1 ? i : 0], spec)) return nullptr;
        int32_t length = formatField(spec, atomAsDouble(y, ny > 1 ? i : 0), i == 0, field);
        size_t need = used + size_t(length);
        size_t capacity = out.size();
        while (capacity < need) capacity *= 2;
        if (!out.reserve(capacity)) return nullptr;
        std::memcpy(out.data() + used, field, size_t(length));
        used = need;
    }
    if (used > size_t(session.maxValueBytes)) return fail(E_LIMIT);
    return charList(int32_t(used), out.data());
}

}  // namespace

int32_t finishField(int32_t width, char* destination, const char* text) {
    const char* s = text;
    char* out = destination;
    while (*s == ' ') *out++ = *s++;
    bool negative = *s == '-';
    if (negative) {
        *out++ = '_';
        ++s;
    }
    bool infinite = *s == 'i' || *s == 'I';
    if (infinite || *s == 'n' || *s == 'N') {
        const char* spelling = !infinite ? "_." : negative ? "__" : "_";
        int32_t n = int32_t(std::strlen(spelling));
        if (width > 1) {
            std::memset(destination, ' ', size_t(width));
            std::memcpy(destination + width - n, spelling, size_t(n));
            destination[width] = 0;
            return width;
        }
        out = destination;
        if (width == 0 && text[0] == ' ') *out++ = ' ';
        std::strcpy(out, spelling);
        return int32_t(out - destination) + n;
    }
    if (*s == '.') *out++ = '0';
    std::strcpy(out, s);
    int32_t removed = cleanExponent(destination, true);
    int32_t length = int32_t(std::strlen(destination));
    if (width != 0 && removed > 0)
        while (length < width) destination[length++] = ' ';
    destination[length] = 0;
    return length;
}

Value formatMonad(Value y, Value) {
    if (!y) return nullptr;
    TempScope scope;
    Value z;
    if (isFunction(y)) z = functionPicture(y);
    else if (!isNoun(y)) z = nullptr;  // the mark of an empty line and other non-values: no picture
    else if (y->count == 0) z = emptyFormat(y);
    else z = formatNoun(y);
    return scope.keep(z);
}

Value formatDyad(Value x, Value y, Value self) {
    if (!x || !y) return nullptr;
    APPLY_DYAD_AT_RANK(x, y, self, 1, 1, formatDyad);
    int32_t nx = x->count, ny = y->count;
    if (nx != 1 && ny != 1 && nx != ny) return fail(E_LENGTH);
    if (!isNumeric(y)) return fail(E_DOMAIN);
    TempScope scope;
    Value specs = isNumeric(x) || x->count == 0 ? convertOrDomain(T_FLOAT, x) : fail(E_DOMAIN);
    if (!specs) return scope.keep(nullptr);
    return scope.keep(formatFields(specs, y));
}
