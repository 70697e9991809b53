// Numeric constants. `_` is the negative sign; `_` alone, `__` and `_.` are infinity, negative
// infinity and indeterminate; `j` separates the parts of a complex number. The constant is
// stored in the smallest type that holds every value exactly.
#include "words/numbers.h"
#include <cstdlib>
#include <cmath>
#include <cstring>
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "arrays/scratch.h"
#include "core/errors.h"
#include "core/state.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool atBreak(const char* p) { return *p == 0 || *p == ' '; }

// Reads a decimal number at p (optional blanks, sign, digits with point and fraction, exponent).
// Only the accepted grammar reaches the host conversion, so forms such as "inf" never parse.
// The text is the constant's own copy: the number is ended in place for the conversion.
bool readDecimal(char*& p, double& value) {
    char* q = p;
    while (*q == ' ') ++q;
    const char* start = q;
    if (*q == '-' || *q == '+') ++q;
    int digits = 0;
    while (isDigit(*q)) ++q, ++digits;
    if (*q == '.') {
        ++q;
        while (isDigit(*q)) ++q, ++digits;
    }
    if (digits == 0) return false;
    if (*q == 'e' || *q == 'E') {
        char* e = q + 1;
        if (*e == '-' || *e == '+') ++e;
        if (isDigit(*e)) {
            while (isDigit(*e)) ++e;
            q = e;
        }
    }
    char end = *q;
    *q = 0;
    value = std::strtod(start, nullptr);
    *q = end;
    p = q;
    return true;
}

// A special value ends at a blank or the end; in a record it may also end at the `j` of a
// complex number (`_j3`, `3j__`), the form in which records write non-finite parts.
bool readSpecial(char*& p, double& value, bool inRecord) {
    auto atEnd = [inRecord](const char* q) { return atBreak(q) || (inRecord && *q == 'j'); };
    char* q = p;
    while (*q == ' ') ++q;
    if (*q != '-') return false;
    ++q;
    if (atEnd(q)) {
        value = session.infinity;
    } else if (*q == '-' || *q == '.') {
        value = *q == '-' ? -session.infinity : session.indeterminate;
        ++q;
        if (!atEnd(q)) return false;
    } else {
        return false;
    }
    p = q;
    return true;
}

}  // namespace

namespace {

// The smallest type that holds every value exactly: boolean, integer, floating or complex.
uint32_t exactType(const ScratchArray<Complex>& values) {
    bool real = true, boolean = true, integral = true;
    for (const Complex& v : values) {
        if (v.im != 0) real = false;
        if (v.re != 0 && v.re != 1) boolean = false;
        if (!(v.re >= -2147483648.0 && v.re <= 2147483647.0 && v.re == std::floor(v.re))) integral = false;
    }
    if (!real) return T_COMPLEX;
    return boolean ? T_BOOL : integral ? T_INT : T_FLOAT;
}

Value storeNumbers(const ScratchArray<Complex>& values) {
    int32_t n = int32_t(values.size());
    uint32_t type = exactType(values);
    Value z = allocArrayNoShape(type, n, n == 1 ? 0 : 1);
    if (!z) return nullptr;
    for (int32_t k = 0; k < n; ++k) {
        const Complex& v = values[size_t(k)];
        switch (type) {
        case T_BOOL: bytesOf(z)[k] = v.re != 0; break;
        case T_INT: intsOf(z)[k] = int32_t(v.re); break;
        case T_FLOAT: floatsOf(z)[k] = v.re; break;
        default: complexesOf(z)[k] = v; break;
        }
    }
    return z;
}

}  // namespace

// The numbers are read into host memory and only the final, smallest-type result becomes a
// value, so a constant whose result fits is never refused for the size of its floating form.
// The copy of the text and the numbers are scratch space: a refusal is "ws full".
Value parseNumber(int32_t length, const char* chars, NumberSpelling spelling) {
    bool inRecord = spelling == NumberSpelling::Record;
    ScratchArray<char> text;
    if (!text.allocate(size_t(length) + 1)) return nullptr;
    std::memcpy(text.data(), chars, size_t(length));
    text[size_t(length)] = 0;
    bool complex = false;
    size_t tokens = 0;
    for (size_t i = 0; i < size_t(length); ++i) {
        if (text[i] == '_') text[i] = '-';
        else if (text[i] == '\t') text[i] = ' ';
        if (text[i] == 'j') complex = true;
        if (text[i] != ' ' && (i == 0 || text[i - 1] == ' ')) ++tokens;
    }
    ScratchArray<Complex> values;
    if (!values.reserve(tokens)) return nullptr;
    char* p = text.data();
    for (size_t k = 0; k < tokens; ++k) {
        double re;
        if (!readDecimal(p, re) && !readSpecial(p, re, inRecord)) return fail(E_ILL_NUMBER);
        double im = 0;
        if (complex && *p == 'j') {
            ++p;
            if (!readDecimal(p, im) && !(inRecord && readSpecial(p, im, inRecord))) return fail(E_ILL_NUMBER);
        }
        // Every number must end at a blank or the end: "1x", "5_" and "1_2" are ill-formed.
        if (!atBreak(p)) return fail(E_ILL_NUMBER);
        (void)values.push({re, im});
    }
    return storeNumbers(values);
}
