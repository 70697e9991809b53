#!/usr/bin/env bash
# The console program: banner, prompt, end of input, Ctrl-D and the interrupt key.
set -u
dump_lines=20
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

# End of input before any character ends the session with status 0 after the banner and a prompt.
"$quarn" < /dev/null > out.txt; status=$?
printf 'Quarn 4.1\n\n   ' > expected.txt
check "banner, prompt and end of input" expected.txt out.txt
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status at end of input"; failures=$((failures + 1)); }

# A line ending in Ctrl-D ends the session without being executed.
printf "'one'\n'two'\004\n'three'\n" | "$quarn" > out.txt; status=$?
printf 'Quarn 4.1\n\n   one\n   ' > expected.txt
check "Ctrl-D ends the session" expected.txt out.txt
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status after Ctrl-D"; failures=$((failures + 1)); }

# A last line without a newline is still executed.
printf "'last'" | "$quarn" > out.txt
printf 'Quarn 4.1\n\n   last\n   ' > expected.txt
check "last line without newline" expected.txt out.txt

# An interrupt while a line is awaited ends the session after the read: the next line never runs.
mkfifo in.fifo
"$quarn" < in.fifo > out.txt &
pid=$!
exec 3> in.fifo
printf "'before'\n" >&3
sleep 0.5
kill -INT "$pid"
sleep 0.2
kill -INT "$pid" 2>/dev/null  # a second interrupt has no further effect
printf "'after'\n" >&3
exec 3>&-
wait "$pid"; status=$?
printf 'Quarn 4.1\n\n   before\n   ' > expected.txt
check "interrupt ends the session after the current read" expected.txt out.txt
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status after interrupt"; failures=$((failures + 1)); }

# A long line is taken whole, never executed in part.
long=$(printf "'%0600d'" 0)
printf '%s\n$ %s\n' "$long" "$long" | "$quarn" > out.txt
{ printf 'Quarn 4.1\n\n   %0600d\n   600\n   ' 0; } > expected.txt
check "long lines are taken whole" expected.txt out.txt

# A NUL character inside a line is part of the line, not its end.
printf "'a\000b'\n# 'a\000b'\n" | "$quarn" > out.txt
printf 'Quarn 4.1\n\n   a\000b\n   3\n   ' > expected.txt
check "a NUL inside a line" expected.txt out.txt

finish "console"
