// Placeholder display until the formatter lands: a plain rendering of lists.
#include "format/display.h"
#include <cstdio>
#include <string>
#include "session/console.h"
Value displayValue(Value y) {
    if (!y || y->type == T_MARK) return y;
    std::string out;
    char buf[64];
    for (int32_t i = 0; i < y->count; ++i) {
        if (i && y->type != T_CHAR) out += ' ';
        switch (y->type) {
        case T_BOOL: out += char('0' + bytesOf(y)[i]); break;
        case T_CHAR: out += charsOf(y)[i]; break;
        case T_INT: snprintf(buf, sizeof buf, "%d", intsOf(y)[i]); out += buf; break;
        case T_FLOAT: snprintf(buf, sizeof buf, "%g", floatsOf(y)[i]); out += buf; break;
        case T_COMPLEX: snprintf(buf, sizeof buf, "%gj%g", complexesOf(y)[i].re, complexesOf(y)[i].im); out += buf; break;
        default: out += "?"; break;
        }
    }
    if (y->type & (T_VERB | T_ADVERB | T_CONJ)) out = "<function>";
    char t[16]; snprintf(t, sizeof t, "[%x]", y->type);
    out += t;
    writeBytes(int32_t(out.size()), out.data());
    return y;
}
