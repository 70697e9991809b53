#!/usr/bin/env bash
# The console at a terminal, driven through a pseudo-terminal by lib/terminal_checks.py.
set -u
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" "$(dirname "${BASH_SOURCE[0]}")/lib/terminal_checks.py" "$1"
