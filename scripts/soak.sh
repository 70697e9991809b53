#!/usr/bin/env bash
# The soak test (not part of ./test.sh): random sentences over the whole vocabulary against one
# session with the host services off, then the workspace counters checked back at baseline and
# the resident memory checked for growth. Exit status 1 if either check fails.
#   scripts/soak.sh [SENTENCES (default 1000000)] [SEED (default 1)]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${QUARN_JOBS:-$(nproc)}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build/release -j "$jobs" quarn_soak >/dev/null
exec build/release/tests/quarn_soak "${1:-1000000}" "${2:-1}"
