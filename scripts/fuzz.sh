#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang (build/fuzz) and runs each one, starting
# from its seed corpus, for an equal share of the given time (default 60 seconds in all).
# New inputs go to build/fuzz/corpus/, crash inputs to build/fuzz/crashes/. Exits 1 on a crash.
# Without clang++ it says so and exits 0. QUARN_JOBS caps how many harnesses run at once;
# QUARN_FUZZ_SEED fixes the mutation sequence (0, the default, picks a new one each run).
#   scripts/fuzz.sh [SECONDS] [HARNESS...]
set -euo pipefail
cd "$(dirname "$0")/.."
total=${1:-60}
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(sentences numbers binary_images representations workspace_files)
jobs=${QUARN_JOBS:-$(nproc)}

if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ not found, harnesses skipped"
    exit 0
fi
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN_FUZZ=ON >/dev/null
ninja -C build/fuzz -j "$jobs" >/dev/null

seconds=$(( total / ${#harnesses[@]} ))
[ "$seconds" -ge 1 ] || seconds=1
root=$(pwd)
mkdir -p build/fuzz/crashes build/fuzz/logs

run_harness() {
    local name=$1
    mkdir -p "build/fuzz/corpus/$name"
    local dict=()
    [ -f "tests/fuzz/$name.dict" ] && dict=(-dict="$root/tests/fuzz/$name.dict")
    # Leaks of host memory are reported by the sanitizer; a line may not take more than 500 ms
    # of processor time (the harness breaks it off), so an input taking 20 s is a hang.
    if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "build/fuzz/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -max_len=4096 -seed="${QUARN_FUZZ_SEED:-0}" -print_final_stats=1 "${dict[@]}" -artifact_prefix="$root/build/fuzz/crashes/$name-" \
        "$root/build/fuzz/corpus/$name" "$root/tests/fuzz/corpus/$name" \
        > "build/fuzz/logs/$name.log" 2>&1; then
        echo "fuzz $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/logs/$name.log" | grep -o '[0-9]*$') inputs in ${seconds} s, no crash"
    else
        echo "fuzz $name: FAILED (build/fuzz/logs/$name.log)"
        grep -E 'ERROR|SUMMARY|fuzz harness|Test unit written' "build/fuzz/logs/$name.log" | head -5
        return 1
    fi
}

status=0
pids=()
for name in "${harnesses[@]}"; do
    run_harness "$name" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$jobs" ]; then
        wait "${pids[0]}" || status=1
        pids=("${pids[@]:1}")
    fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
