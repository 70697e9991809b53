// The console program: takes no arguments and runs the session.
#include "session/session.h"

int main() { return runSession(); }
