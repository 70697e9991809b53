#!/usr/bin/env bash
# Quarn against NumPy on values of 10^5 and 10^6 items: times, their ratio and peak memory per row.
# Usage: bench/large/run.sh [path to quarn]   (default: the release build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quarn=${1:-$here/../../build/release/quarn}
# The system python, which has NumPy (Debian's python3-numpy).
exec /usr/bin/python3 "$here/compare.py" "$quarn"
