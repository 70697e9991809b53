#!/usr/bin/env bash
# start.sh: runs the interpreter in the caller's folder with the caller's arguments, and prints
# nothing of its own when the build is up to date (this suite runs after the release build).
set -u
start="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/start.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

# Relative file names are the caller's: the script and the file it reads lie in this folder.
printf 'data in the caller folder' > data.txt
printf "1!:1 <'data.txt'\n" > read.qs
"$start" read.qs > out.txt 2> err.txt; status=$?
[ "$status" -eq 0 ] || fail "start.sh FILE: exit status $status"
printf 'data in the caller folder\n' > expected.txt
check "script run in the caller's folder" expected.txt out.txt
check "nothing on standard error when up to date" /dev/null err.txt

# With no arguments, the session starts at once: the banner is the first thing written.
printf "'x'\n" | "$start" > out.txt 2> err.txt
printf 'Quarn 4.1\n\n   x\n   ' > expected.txt
check "session through start.sh" expected.txt out.txt
check "no build lines before the banner" /dev/null err.txt

# Arguments and exit statuses pass through.
printf "'one'\nmissing\n" > bad.qs
"$start" bad.qs > out.txt 2> err.txt; status=$?
[ "$status" -eq 1 ] || fail "failing script through start.sh: exit status $status"
printf 'bad.qs:2: value error\nmissing\n' > expected.txt
check "failure message through start.sh" expected.txt err.txt
"$start" --bogus > out.txt 2> err.txt; status=$?
[ "$status" -eq 2 ] || fail "unknown option through start.sh: exit status $status"

finish "start.sh"
