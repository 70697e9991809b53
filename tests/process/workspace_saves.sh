#!/usr/bin/env bash
# Workspace files changed all or nothing, and read without side effects: a save that fails for
# any reason (a record too long, a write the host refuses) leaves the old file byte for byte; a
# save keeps the file's permissions and a link to it; reading a file assigns no name but the
# loads asked for; and a header, names record or directory that is not what it claims is
# "domain error" before anything is written or assigned.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
run() {
    printf '%s\n' "$@" | "$quarn" > raw.txt
    tail -c +12 raw.txt > out.txt
}
expect_output() {  # name, expected text (printf %b)
    printf '%b' "$2" > expected.txt
    check "$1" expected.txt out.txt
}
no_leftovers() {
    if ls -A | grep -q '^\.quarn-save'; then fail "$1: a new file was left beside the old one"; rm -f .quarn-save*; fi
}
trailer='8pend 0 0'
record() { printf '%d%s' "${#1}" "$1"; }
# A workspace file from its value records, its names text (each name followed by a blank), the
# number of directory rows and their numbers.
make_file() {
    local names_record dir_record names_pos header
    names_record=$(record "c- 1 ${#3} $3")
    dir_record=$(record "n- 2 $4 3 $5")
    names_pos=$((70 + ${#2}))
    header=$(record "n- 1 4 $names_pos ${#names_record} $((names_pos + ${#names_record})) ${#dir_record}")
    { printf '9pwsis 0 09n- 0 1   %-50s' "$header"; printf '%s' "$2" "$names_record" "$dir_record" "$trailer"; } > "$1"
}
box_a='\xda\xc4\xbf\n\xb3a\xb3\n\xc0\xc4\xd9\n'

# The files made here are the files the interpreter writes.
run "a =: 7" "2!:2 <'made.qw'"
make_file expected.qw '6na 0 7' 'a ' 1 '70 7 4'
check "a file made by the test's helper" expected.qw made.qw

# A save that fails part-way, at a record longer than a block, leaves the earlier save whole.
run "a =: 'important'" "2!:2 <'ws.qw'"
cp ws.qw saved.qw
run "a =: 'important'" "big =: i. 16000" "2!:2 <'ws.qw'" "(<'big') 2!:2 <'ws.qw'" "2!:1 <'ws.qw'" "4!:55 <'a'" \
    "2!:4 <'ws.qw'" "a"
expect_output "saves that fail at a long record" "         limit error\n   limit error\n   $box_a   1\n   1\n   important\n   "
check "the earlier save survives a failed save" saved.qw ws.qw
no_leftovers "a failed save"

# Writes the host refuses (a file-size limit smaller than the new file, the signal ignored):
# creating, saving into and erasing from the file all leave it as it was.
(trap '' XFSZ; ulimit -f 4
 run "a =: 'important'" "big =: 5000 \$ 'x'" "2!:2 <'ws.qw'" "(<'big') 2!:2 <'ws.qw'")
expect_output "writes beyond the file-size limit" "         interface error\n   interface error\n   "
check "a refused write leaves the old file" saved.qw ws.qw
no_leftovers "a refused write"

# A save that succeeds keeps the permissions of the file it replaces, and a link stays a link
# to the file that is replaced.
chmod 640 ws.qw
ln -s ws.qw link.qw
run "b =: 5" "(<'b') 2!:2 <'ws.qw'" "c =: 6" "(<'c') 2!:2 <'link.qw'" "(<'a') 2!:55 <'link.qw'" "2!:1 <'ws.qw'"
expect_output "saves through a link" '      1\n      1\n   1\n   \xda\xc4\xc2\xc4\xbf\n\xb3b\xb3c\xb3\n\xc0\xc4\xc1\xc4\xd9\n   '
[ "$(stat -c %a ws.qw)" = 640 ] || fail "a save changed the file's permissions"
[ -L link.qw ] || fail "a save through a link replaced the link"
no_leftovers "saves through a link"

# A names record that is itself a named record: reading the file assigns nothing, and no
# service of the file touches it.
printf '%s' '9pwsis 0 09n- 0 1   16n- 1 4 70 7 77 0                                6na 0 7' > evil.qw
cp evil.qw evil.orig
run "a =: 'precious data'" "2!:1 <'evil.qw'" "(<'a') 2!:0 <'evil.qw'" "2!:4 <'evil.qw'" "2!:5 <'evil.qw'" \
    "(<'a') 2!:2 <'evil.qw'" "(<'a') 2!:55 <'evil.qw'" "a"
expect_output "a named record in place of the names" \
    '      domain error\n   domain error\n   domain error\n   domain error\n   domain error\n   domain error\n   precious data\n   '
check "a rejected file is not written" evil.orig evil.qw

# A directory row far beyond the end of the file, or rows that overlap: the save is refused
# before it writes, and the file keeps its size and bytes.
make_file far.qw '6na 0 7' 'a ' 1 '2000000000 7 4'
make_file overlap.qw '6na 0 76nb 0 8' 'a b ' 2 '70 7 4 75 7 4'
cp far.qw far.orig
cp overlap.qw overlap.orig
run "b =: 5" "(<'b') 2!:2 <'far.qw'" "(<'a') 2!:55 <'far.qw'" "(<'b') 2!:2 <'overlap.qw'" "2!:1 <'overlap.qw'"
expect_output "rows outside their place" \
    '      domain error\n   domain error\n   domain error\n   \xda\xc4\xc2\xc4\xbf\n\xb3a\xb3b\xb3\n\xc0\xc4\xc1\xc4\xd9\n   '
check "a row beyond the end is not followed" far.orig far.qw
check "overlapping rows are not followed" overlap.orig overlap.qw

# Names that are not names, or the same name twice.
make_file twice.qw '6na 0 76na 0 8' 'a a ' 2 '70 7 4 77 7 4'
make_file number.qw '6na 0 7' '12 ' 1 '70 7 4'
run "2!:1 <'twice.qw'" "2!:1 <'number.qw'"
expect_output "names that are not what they claim" '   domain error\n   domain error\n   '

# A load assigns only the record each row of the file gives, by place, length and name: a row
# that holds two records, a record of another name, and a boxed record holding a named one are
# "domain error", and nothing else is assigned.
make_file two.qw '6na 0 76nb 0 8' 'a ' 1 '70 14 4'
make_file other.qw '6nb 0 8' 'a ' 1 '70 7 4'
make_file nested.qw '13xba 0 6nb 0 8' 'a ' 1 '70 15 32'
run "2!:4 <'two.qw'" "2!:4 <'other.qw'" "(<'a') 2!:4 <'nested.qw'" "4!:0 ;:'a b'"
expect_output "records the rows do not give" '   domain error\n   domain error\n   domain error\n   0 0\n   '

finish "workspace save"
