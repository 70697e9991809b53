#!/usr/bin/env bash
# The session's display of a result is output, not a value: it is never limited by the size of
# a block, while the format verb, whose picture is a value, keeps the limit.
set -u
dump_lines=6
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

# A floating list whose picture is larger than a block shows as its two halves' pictures joined.
printf "x =. %% 1 + i. 8000\nx\n\": 4000 {. x\n\": 4000 }. x\n\$ \": x\n" | "$quarn" > out.txt
sed -n 3p out.txt | sed 's/^ *//' > shown.txt
{ sed -n 4p out.txt | sed 's/^ *//' | tr -d '\n'; printf ' '; sed -n 5p out.txt | sed 's/^ *//'; } > joined.txt
[ "$(wc -c < shown.txt)" -gt 65521 ] || fail "the floating list's picture is not larger than a block"
check "a picture larger than a block is displayed" joined.txt shown.txt
sed -n 6p out.txt > limit.txt
printf '   limit error\n' > expected.txt
check "the format verb keeps the block limit" expected.txt limit.txt

# Boxed: the frame around it is as wide as the picture, in code page 437 characters.
width=$(($(wc -c < shown.txt) - 1))
[ "$width" -gt 0 ] || { fail "no picture to frame"; finish "large display"; }
printf "x =. %% 1 + i. 8000\n<x\n" | "$quarn" > out.txt
{
    printf 'Quarn 4.1\n\n      \xda'; head -c "$width" /dev/zero | tr '\0' '\304'; printf '\xbf\n'
    printf '\xb3'; tr -d '\n' < shown.txt; printf '\xb3\n'
    printf '\xc0'; head -c "$width" /dev/zero | tr '\0' '\304'; printf '\xd9\n   '
} > expected.txt
check "a boxed picture larger than a block is displayed" expected.txt out.txt

# Many boxes sharing one value: drawn from that value's one picture, 64 million characters a row.
printf "a =: 1600 \$ < 40000 \$ 'y'\na\n" | "$quarn" | wc -lc > out.txt
row=$((1 + 1600 * 40001 + 1))
printf '%s %s\n' 5 $((11 + 6 + 3 * row + 3)) > expected.txt
tr -s ' ' < out.txt | sed 's/^ //' > counted.txt
check "many boxes sharing one value" expected.txt counted.txt

# 2^31-1 rows of no characters: every one written, and quickly.
echo '2147483647 0 $ 0' | "$quarn" | wc -lc > out.txt
printf '%s %s\n' $((2147483647 + 2)) $((2147483647 + 17)) > expected.txt
tr -s ' ' < out.txt | sed 's/^ //' > counted.txt
check "2147483647 0 \$ 0 prints 2^31-1 empty lines" expected.txt counted.txt

finish "large display"
