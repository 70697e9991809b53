// Numeric constants. `_` is the negative sign; `_` alone, `__` and `_.` are infinity, negative
// infinity and indeterminate; `j` separates the parts of a complex number. The constant is
// stored in the smallest type that holds every value exactly.
#include "words/numbers.h"
#include <cstdlib>
#include <string>
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "session/errors.h"
#include "session/state.h"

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

bool readSpecial(const char*& p, double& value) {
    const char* q = p;
    while (*q == ' ') ++q;
    if (*q != '-') return false;
    ++q;
    if (atBreak(q)) {
        value = session.infinity;
    } else if (*q == '-' || *q == '.') {
        value = *q == '-' ? -session.infinity : session.indeterminate;
        ++q;
        if (!atBreak(q)) return false;
    } else {
        return false;
    }
    p = q;
    return true;
}

}  // namespace

Value parseNumber(int32_t length, const char* chars) {
    TempScope scope;
    Value buffer = charList(length, chars);
    if (!buffer) return nullptr;
    char* text = charsOf(buffer);
    bool complex = false;
    int32_t tokens = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] == '_') text[i] = '-';
        else if (text[i] == '\t') text[i] = ' ';
        if (text[i] == 'j') complex = true;
        if (text[i] != ' ' && (i == 0 || text[i - 1] == ' ')) ++tokens;
    }
    Value z = allocArrayNoShape(complex ? T_COMPLEX : T_FLOAT, tokens, tokens == 1 ? 0 : 1);
    if (!z) return nullptr;
    const char* p = text;
    for (int32_t k = 0; k < tokens; ++k) {
        double re;
        if (!readDecimal(p, re) && !readSpecial(p, re)) return fail(E_ILL_NUMBER);
        double im = 0;
        if (complex && *p == 'j') {
            ++p;
            if (!readDecimal(p, im)) return fail(E_ILL_NUMBER);
        }
        // Every number must end at a blank or the end: "1x", "5_" and "1_2" are ill-formed.
        if (!atBreak(p)) return fail(E_ILL_NUMBER);
        if (complex) complexesOf(z)[k] = {re, im};
        else floatsOf(z)[k] = re;
    }
    return scope.keep(demoteExact(z));
}
