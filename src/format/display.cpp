// Placeholder display until the formatter lands: prints nothing.
#include "format/display.h"
Value displayValue(Value y) { return y; }
