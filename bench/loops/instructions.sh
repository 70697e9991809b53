#!/usr/bin/env bash
# Instructions per unit of work of the interpreter-overhead loops, counted by callgrind (the same
# for the same binary whatever else the machine is doing, unlike times on a shared machine).
# Each loop runs twice, long and short, so start-up and definition cancel out (fib 15 makes
# 1973 calls, fib 1 one).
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

# name | definition | sentence of the long run | of the short run | units between them | unit
while IFS='|' read -r name definition long short units unit; do
    many=$(printf '%s\n%s\n' "$definition" "$long" | instructions)
    few=$(printf '%s\n%s\n' "$definition" "$short" | instructions)
    printf '%-6s %8d instructions per %s\n' "$name" $(( (many - few) / units )) "$unit"
done <<'ROWS'
empty|b =: ('n =. y.' ; 'top) $. =. ((0 < n =. n - 1) # top) , done' ; 'done) 0') : ''|b 20000|b 1|19999|loop line
tiny|b =: ('x =. 1 $ 1.5' ; 'y =. 1 $ 2.5' ; 'n =. y.' ; 'top) z =. x + y' ; '$. =. ((0 < n =. n - 1) # top) , done' ; 'done) 0 { z') : ''|b 20000|b 1|19999|iteration (two lines)
loop|lp =: ('i =. 0' ; 'top) $. =. (y. <: i =. i + 1) }. top' ; 'i') : ''|lp 20000|lp 1|19999|step
fib|fib =: ('$. =. 1 + y. < 2' ; '(fib y. - 1) + fib y. - 2' ; 'y.') : ''|fib 15|fib 1|1972|call
ROWS
