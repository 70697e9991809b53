#!/usr/bin/env bash
# Builds the interpreter (installing what the build needs) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh >&2
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build/release quarn >&2
exec build/release/quarn
