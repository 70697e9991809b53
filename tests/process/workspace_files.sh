#!/usr/bin/env bash
# Workspace files through family 2 of m!:n, checked byte for byte: the layout a created file has
# (signature, 50-byte header, records in slot order, names record, directory, trailer), an empty
# file, replacing a saved value, a save of an undefined name that leaves the file alone, erasing
# the last record and reusing its space, and files that are damaged or not workspace files.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
# Runs the lines given as arguments in a fresh session; what follows the banner goes to out.txt.
run() {
    printf '%s\n' "$@" | "$quarn" > raw.txt
    tail -c +12 raw.txt > out.txt
}
# The session output expected: one prompt per line, each result after its prompt (printf %b).
expect_output() {  # name, expected text
    printf '%b' "$2" > expected.txt
    check "$1" expected.txt out.txt
}
# The signature, then the header record padded with blanks to 50 characters.
file_start() { printf '9pwsis 0 09n- 0 1   %-50s' "$1"; }
trailer='8pend 0 0'

# Created from the global table in slot order (b hashes before a): b's record at 70, a's at 84,
# then the names "b a ", the directory of (position, length, type) rows and the trailer; the
# header holds names_pos 91, names_len 13, dir_pos 104, dir_len 25.
run "a =: 7" "b =: 1 2 3" "2!:2 <'w.qw'" "2!:1 <'w.qw'"
{ file_start '19n- 1 4 91 13 104 25'
  printf '%s' '12nb 1 3 1 2 3' '6na 0 7' '11c- 1 4 b a ' '23n- 2 2 3 70 14 4 84 7 4' "$trailer"; } > expected.qw
check "layout of a created file" expected.qw w.qw
expect_output "creating and listing" '         1\n   \xda\xc4\xc2\xc4\xbf\n\xb3a\xb3b\xb3\n\xc0\xc4\xc1\xc4\xd9\n   '
cp w.qw original.qw

# An empty global table: an empty names record and an empty 0-by-3 directory.
run "2!:2 <'e.qw'" "2!:4 <'e.qw'" "(10!:0) 2!:1 <'e.qw'" "(<'a') 2!:0 <'e.qw'"
{ file_start '17n- 1 4 70 8 78 10'; printf '%s' '7c- 1 0 ' '9n- 2 0 3 ' "$trailer"; } > expected.qw
check "file of an empty table" expected.qw e.qw
expect_output "empty file" '   1\n   1\n   0\n   0\n   '

# Replacing b, which is not the last record: its old record stays as stale bytes, the new one
# follows a's, and b moves to the end of the names.
cp original.qw r.qw
run "b =: 4 5" "(<'b') 2!:2 <'r.qw'" "4!:55 ;:'a b'" "2!:4 <'r.qw'" "a" "b"
{ file_start '20n- 1 4 103 13 116 25'
  printf '%s' '12nb 1 3 1 2 3' '6na 0 7' '10nb 1 2 4 5' '11c- 1 4 a b ' '23n- 2 2 3 84 7 4 91 12 4' "$trailer"
} > expected.qw
check "replacing a saved value" expected.qw r.qw
expect_output "replaced value loads" '      1\n   1 1\n   1\n   7\n   4 5\n   '

# Saving a name that is not defined gives 0 and leaves every byte of the file as it was; a
# defined name beside it is saved.
cp original.qw u.qw
run "(<'zz') 2!:2 <'u.qw'" "q =: 'qq'" "(;:'zz q') 2!:2 <'u.qw'" "(<'q') 2!:0 <'u.qw'"
expect_output "saving undefined names" '   0\n      0 1\n   2\n   '
run "(<'zz') 2!:2 <'original.qw'"
check "an undefined name leaves the file unchanged" w.qw original.qw

# Erasing a, the last record: the names record takes its place at 84 and the file is not
# shortened, so the old tail stays after the new trailer. A later save reuses the space.
cp original.qw x.qw
run "(;:'a zz 1x') 2!:55 <'x.qw'"
expect_output "erase results" '   1 1 0\n   '
{ file_start '18n- 1 4 84 10 94 18'
  printf '%s' '12nb 1 3 1 2 3' '9c- 1 2 b ' '16n- 2 1 3 70 14 4' "$trailer"
  tail -c +122 original.qw; } > expected.qw
check "erasing the last record" expected.qw x.qw
run "c =: 5" "(<'c') 2!:2 <'x.qw'" "2!:1 <'x.qw'"
[ "$(dd if=x.qw bs=1 skip=84 count=7 2>/dev/null)" = '6nc 0 5' ] || fail "the erased record's space is not reused"

# A record longer than a block (b, big and a lie back to back) is read alone and comes back whole.
head -c 9000 /dev/zero | tr '\0' 'x' > big.txt
run "a =: 7" "big =: 1!:1 <'big.txt'" "b =: 1 2 3" "2!:2 <'big.qw'" "4!:55 ;:'a big b'" "2!:4 <'big.qw'" \
    "big 1!:2 <'big2.txt'" "a" "b"
expect_output "a record longer than a block" '            1\n   1 1 1\n   1\n   \n   7\n   1 2 3\n   '
check "the long value comes back whole" big.txt big2.txt

# Reading past the end of the file is reported: a file cut short before its directory ends, and
# a directory row whose record would reach past the end (the names alone still read).
cp original.qw t.qw
truncate -s 120 t.qw
{ file_start '18n- 1 4 70 10 80 19'; printf '%s' '9c- 1 2 a ' '17n- 2 1 3 70 500 4' "$trailer"; } > row.qw
run "2!:1 <'t.qw'" "(<'a') 2!:0 <'row.qw'" "2!:4 <'row.qw'" "2!:4 <'original.qw'" "b"
expect_output "reading past the end" '   interface error\n   2\n   interface error\n   1\n   1 2 3\n   '

# Not workspace files: empty, one byte of the signature changed, a header that is not four
# integers, a directory of the wrong shape, a file that does not exist.
: > empty.qw
{ printf '9pwsiz'; tail -c +7 original.qw; } > sig.qw
{ file_start '10n- 1 2 1 2'; printf '%s' '7c- 1 0 ' '9n- 2 0 3 ' "$trailer"; } > hdr.qw
{ file_start '16n- 1 4 70 8 78 8'; printf '%s' '7c- 1 0 ' '7n- 1 0 ' "$trailer"; } > dir1.qw
{ file_start '18n- 1 4 70 10 80 10'; printf '%s' '9c- 1 2 a ' '9n- 2 0 3 ' "$trailer"; } > dir2.qw
{ file_start '18n- 1 4 70 10 80 18'; printf '%s' '9c- 1 2 a ' '16n- 2 1 3 1.5 6 4' "$trailer"; } > dir3.qw
run "2!:1 <'empty.qw'" "2!:4 <'sig.qw'" "2!:1 <'hdr.qw'" "2!:1 <'dir1.qw'" "2!:1 <'dir2.qw'" \
    "2!:1 <'dir3.qw'" "2!:1 <'none.qw'" "2!:3 <'none.qw'" "(<'a') 2!:3 <'none.qw'" \
    "(<'a') 2!:3 <'original.qw'" "'a' 2!:0 <'original.qw'"
expect_output "files that are not workspace files" \
    '   domain error\n   domain error\n   domain error\n   rank error\n   length error\n   domain error\n   interface error\n   nonce error\n   interface error\n   nonce error\n   domain error\n   '
[ -e none.qw ] && fail "a failed open made a file"

finish "workspace file"
