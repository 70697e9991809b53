#!/usr/bin/env bash
# Scratch space that the host refuses: with the largest value raised and the address space
# capped, each sentence below gets its arguments and result as values but not the working space
# of its verb (sort keys, hash tables, a text being built, a copy of an image, Lehmer digits,
# weights, the nodes of a display's picture, the matrices of %., the slots of a list of powers,
# the numbers of a constant, the strips of a tree, the memo of a binary image's reference walk, a
# script line or a session line being read), and fails with "ws full"; the next line of the session still works. No sentence writes a file, and what a session prints is
# cut short, so that one that wrongly succeeds leaves no big file. (Not under the address
# sanitizer, which cannot start under such a cap.)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
if grep -qa __asan_init "$quarn"; then finish "scratch memory (skipped under the sanitizer)"; exit 0; fi

# Each cap (KB) lies midway between what the session and the sentence's values take and what
# the sentence needs with its scratch space; the session alone takes about 1000000 (its stack).
# Each row runs with a script on descriptor 3 that is one line of `blanks` blanks (none for 0).
run_row() {
    local cap=$1 blanks=$2 sentence=$3
    printf '%s\n' "$sentence" "1 + 1" |
        (ulimit -v "$cap"; "$quarn" --max-value-bytes=2147483647 3< <(head -c "$blanks" /dev/zero | tr '\0' ' ')) 2>&1 |
        head -c 65536 > raw.txt
    echo "exit status ${PIPESTATUS[1]}" >> raw.txt
    tail -c +12 raw.txt > out.txt
    printf '%b' '   ws full\n   2\n   exit status 0\n' > expected.txt
    check "$sentence" expected.txt out.txt
}

while IFS='|' read -r cap sentence; do
    run_row "$cap" 0 "$sentence"
done <<'ROWS'
2200000|# /: 0.5 * i. 40000000
2200000|# /:~ 0.5 * i. 40000000
2000000|(0.5 * i. 30000000) i. 2.5
2100000|# ~. 0.5 * i. 30000000
1900000|# ": 0.5 * i. 30000000
2500000|# 3!:2 (3!:1 i. 100000000)
1900000|# 5!:3 <'a' [ a =: % 3 + i. 20000000
1900000|A. i. 60000000
1900000|#. 60000000 $ 1
2100000|<"0 i. 5000000
1330000|$ %. 3000 3000 $ 0.5 + i. 7
1330000|# ]^:(i. 20000000) 0
1350000|# ". 60000000 $ '12 '
1430000|# 5!:4 <'a' [ a =: ,. <"0 i. 2000000
1600000|# 3!:1 i. 3 [ a =: <"0 <"0 i. 3000000
ROWS

# A script whose line is longer than the room left: the script stops there with "ws full".
while IFS='|' read -r cap blanks sentence; do
    run_row "$cap" "$blanks" "$sentence"
done <<'ROWS'
1350000|300000000|0!:3 <'/dev/fd/3'
ROWS

# The session's own line longer than the room left: that line is "ws full", the next one runs.
{ head -c 300000000 /dev/zero | tr '\0' ' '; printf '\n1 + 1\n'; } |
    (ulimit -v 1350000; "$quarn") 2>&1 | head -c 65536 > raw.txt
echo "exit status ${PIPESTATUS[1]}" >> raw.txt
tail -c +12 raw.txt > out.txt
printf '%b' '   ws full\n   2\n   exit status 0\n' > expected.txt
check "a session line longer than the room left" expected.txt out.txt

# The same line in a file run by `quarn FILE`: the file fails at that line.
{ printf '1 + 1\n'; head -c 300000000 /dev/zero | tr '\0' ' '; printf '\n2 + 2\n'; } > long_line.qs
(ulimit -v 1350000; "$quarn" long_line.qs) > out.txt 2> err.txt
echo "exit status $?" >> out.txt
printf '%b' '2\nexit status 1\n' > expected.txt
check "a file line longer than the room left: output" expected.txt out.txt
printf '%b' 'long_line.qs:2: ws full\n' > expected.txt
check "a file line longer than the room left: message" expected.txt err.txt
rm -f long_line.qs

# A workspace file of two million names (n0 to n1999999, every directory row alike): reading
# its names and directory takes more than the room left.
/usr/bin/python3 - names.qw <<'MAKE'
import sys
def record(kind, rankAndShape, body):
    text = kind + "- " + rankAndShape + " " + body
    return str(len(text)) + text
count = 2000000
names = "".join("n%d " % i for i in range(count))
namesRecord = record("c", "1 %d" % len(names), names)
directoryRecord = record("n", "2 %d 3" % count, " ".join(["70 1 2"] * count))
header = record("n", "1 4", "70 %d %d %d" % (len(namesRecord), 70 + len(namesRecord), len(directoryRecord)))
with open(sys.argv[1], "w") as f:
    f.write("9pwsis 0 09n- 0 1   " + header.ljust(50) + namesRecord + directoryRecord + "8pend 0 0")
MAKE
printf '%s\n' "(;:'n1 zz') 2!:0 <'names.qw'" | "$quarn" --max-value-bytes=2147483647 > raw.txt 2>&1
printf '%b' 'Quarn 4.1\n\n   2 0\n   ' > expected.txt
check "the names file is a workspace file" expected.txt raw.txt
while IFS='|' read -r cap sentence; do
    run_row "$cap" 0 "$sentence"
done <<'ROWS'
1310000|(;:'n1 zz') 2!:0 <'names.qw'
ROWS

finish "scratch memory"
