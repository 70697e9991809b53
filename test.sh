#!/usr/bin/env bash
# Builds everything and runs every test suite: the optimised build, then the same suites under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of the fuzz harnesses.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
jobs=${QUARN_JOBS:-$(nproc)}   # QUARN_JOBS caps build and test parallelism

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build/release -j "$jobs"
(cd build/release && ctest --output-on-failure -j "$jobs")

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARN_SANITIZE=ON >/dev/null
ninja -C build/sanitize -j "$jobs"
(cd build/sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")

# Every fuzz harness for a short, fixed time (a minute in all); skipped when clang is missing.
# The seed is fixed so that a slower machine runs a prefix of the same inputs.
QUARN_JOBS=$jobs QUARN_FUZZ_SEED=1 scripts/fuzz.sh 60
