/*
 * Defines the single session and constants objects declared in core/state.h.
 */
#include "core/state.h"

SessionState session;
Constants constants;
