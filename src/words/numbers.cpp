// Numeric constants. `_` is the negative sign; `_` alone, `__` and `_.` are infinity, negative
// infinity and indeterminate; `j` separates the parts of a complex number. The constant is
// stored in the smallest type that holds every value exactly.
#include "words/numbers.h"
#include <cstdlib>
#include <cmath>
#include <string>
#include <vector>
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "core/errors.h"
#include "core/state.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool atBreak(const char* p) { return *p == 0 || *p == ' '; }

// Reads a decimal number at p (optional blanks, sign, digits with point and fraction, exponent).
// Only the accepted grammar reaches the host conversion, so forms such as "inf" never parse.
bool readDecimal(const char*& p, double& value) {
    const char* q = p;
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
        const char* e = q + 1;
        if (*e == '-' || *e == '+') ++e;
        if (isDigit(*e)) {
            while (isDigit(*e)) ++e;
            q = e;
        }
    }
    std::string token(start, q);
    value = std::strtod(token.c_str(), nullptr);
    p = q;
    return true;
}

// A special value ends at a blank or the end; in a record it may also end at the `j` of a
// complex number (`_j3`, `3j__`), the form in which records write non-finite parts.
bool readSpecial(const char*& p, double& value, bool inRecord) {
    auto atEnd = [inRecord](const char* q) { return atBreak(q) || (inRecord && *q == 'j'); };
    const char* q = p;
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
uint32_t exactType(const std::vector<Complex>& values) {
    bool real = true, boolean = true, integral = true;
    for (const Complex& v : values) {
        if (v.im != 0) real = false;
        if (v.re != 0 && v.re != 1) boolean = false;
        if (!(v.re >= -2147483648.0 && v.re <= 2147483647.0 && v.re == std::floor(v.re))) integral = false;
    }
    if (!real) return T_COMPLEX;
    return boolean ? T_BOOL : integral ? T_INT : T_FLOAT;
}

Value storeNumbers(const std::vector<Complex>& values) {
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
Value parseNumber(int32_t length, const char* chars, NumberSpelling spelling) {
    bool inRecord = spelling == NumberSpelling::Record;
    std::string text(chars, size_t(length));
    bool complex = false;
    size_t tokens = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_') text[i] = '-';
        else if (text[i] == '\t') text[i] = ' ';
        if (text[i] == 'j') complex = true;
        if (text[i] != ' ' && (i == 0 || text[i - 1] == ' ')) ++tokens;
    }
    std::vector<Complex> values;
    values.reserve(tokens);
    const char* p = text.c_str();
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
        values.push_back({re, im});
    }
    return storeNumbers(values);
}
