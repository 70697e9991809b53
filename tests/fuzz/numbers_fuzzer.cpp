// Numeric constants: the bytes as the text of a list of numbers. A constant that reads is
// displayed; when it is exact (boolean or integer) its format must read back as the same value.
#include "arrays/constructors.h"
#include "functions/function.h"
#include "functions/primitive_ids.h"
#include "functions/primitives.h"
#include "fuzz_session.h"
#include "scalar/atomic.h"
#include "words/numbers.h"

namespace {

void checkFormatReadsBack(Value number) {
    if (!(number->type & (T_BOOL | T_INT))) return;
    Value text = applyMonad(number, primitiveValue(pid::FORMAT));
    if (!text) fuzz::fault("an integer constant does not format");
    Value again = parseNumber(text->count, charsOf(text));
    if (!again || !matchValues(number, again)) fuzz::fault("the format of an integer constant reads back otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::startSession();
    if (size > 4096) return -1;
    Value number = parseNumber(int32_t(size), reinterpret_cast<const char*>(data));
    if (number) {
        fuzz::show(number);
        checkFormatReadsBack(number);
    }
    fuzz::endInput();
    return 0;
}
