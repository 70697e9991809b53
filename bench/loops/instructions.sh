#!/usr/bin/env bash
# Instructions per unit of work of the interpreter-overhead loops, counted by callgrind (the same
# for the same binary whatever else the machine is doing, unlike times on a shared machine).
# Each loop runs twice, with a long and a trivial count, so start-up and definition cancel out.
# Usage: bench/loops/instructions.sh [path to quarn]   (default: the release build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quarn=${1:-$here/../../build/release/quarn}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

instructions() {  # instructions of one session reading standard input
    valgrind --tool=callgrind --callgrind-out-file="$work/out" "$quarn" >/dev/null 2>"$work/log"
    awk '/Collected/ {print $4}' "$work/log"
}

# name | definition | sentence with N | units per N
while IFS='|' read -r name definition sentence units; do
    long=$(printf '%s\n%s\n' "$definition" "${sentence//N/20000}" | instructions)
    short=$(printf '%s\n%s\n' "$definition" "${sentence//N/1}" | instructions)
    printf '%-6s %8d instructions per %s\n' "$name" $(( (long - short) / 20000 )) "$units"
done <<'ROWS'
empty|b =: ('n =. y.' ; 'top) $. =. ((0 < n =. n - 1) # top) , done' ; 'done) 0') : ''|b N|loop line
tiny|b =: ('x =. 1 $ 1.5' ; 'y =. 1 $ 2.5' ; 'n =. y.' ; 'top) z =. x + y' ; '$. =. ((0 < n =. n - 1) # top) , done' ; 'done) 0 { z') : ''|b N|iteration (two lines)
loop|lp =: ('i =. 0' ; 'top) $. =. (y. <: i =. i + 1) }. top' ; 'i') : ''|lp N|step
ROWS
# fib 15 makes 1973 calls; fib 1 makes one.
fib=$(printf '%s\n%s\n' "fib =: ('\$. =. 1 + y. < 2' ; '(fib y. - 1) + fib y. - 2' ; 'y.') : ''" "fib 15" | instructions)
one=$(printf '%s\n%s\n' "fib =: ('\$. =. 1 + y. < 2' ; '(fib y. - 1) + fib y. - 2' ; 'y.') : ''" "fib 1" | instructions)
printf '%-6s %8d instructions per %s\n' fib $(( (fib - one) / 1972 )) "call"
