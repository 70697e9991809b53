/*
 * Defines the session state and constants that other files share.
 */
#include "session/state.h"

SessionState session;
Constants constants;
