// Linkage of the data that the interpreter's translation units share.
#pragma once

// The objects are compiled as position-independent code (they make libquarn.so as well as the
// console), and their definitions are hidden, but a declaration of default visibility is still
// read through the global offset table: an address loaded first, then the datum. A declaration
// marked hidden, as its definition is, is read in one instruction. Nothing marked so is part of
// the library's interface (src/api/quarn.h).
#define QUARN_HIDDEN __attribute__((visibility("hidden")))
