# Shared set-up for the process tests, sourced by each tests/process/*.sh with the interpreter's
# path as the script's first argument: a private working directory removed on exit, a failure
# count, and the checks that add to it. It lives in lib/ so the test glob does not run it alone.
quarn="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

fail() { echo "FAIL: $1"; failures=$((failures + 1)); }
check() {  # name, expected file, actual file; shows ${dump_lines:-30} lines of each on a mismatch
    if ! cmp -s "$2" "$3"; then
        fail "$1"
        echo "--- expected"; od -c "$2" | head -"${dump_lines:-30}"
        echo "--- actual"; od -c "$3" | head -"${dump_lines:-30}"
    fi
}
finish() {  # what the checks were of, as in "file checks passed"
    if [ "$failures" -ne 0 ]; then echo "$failures $1 checks failed"; exit 1; fi
    echo "$1 checks passed"
}
