#!/usr/bin/env bash
# Files through family 1 of m!:n: write, append, read, size, indexed read and write (which never
# lengthens a file), erase, and the errors for bad names and missing files.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

cat > in.txt <<'QUARN'
'hello' 1!:2 <'f.txt'
' world' 1!:3 <'f.txt'
1!:1 <'f.txt'
1!:4 <'f.txt'
1!:55 <'f.txt'
1!:55 <'f.txt'
1!:1 <'f.txt'
'' 1!:2 <'empty'
(10!:0) 1!:1 <'empty'
1!:4 <'empty'
'abcdef' 1!:2 <'d'
1!:11 'd' ; 1 3
1!:11 'd' ; _1 1
1!:11 'd' ; 2
1!:11 'd' ; 6
1!:11 'd' ; 4 3
'XY' 1!:12 'd' ; 1
'12' 1!:12 'd' ; 5
1!:1 <'d'
1!:1 'd'
1!:1 <''
1!:4 <'no such file'
'x' 1!:2 <'no/such/folder/f'
'x' 1!:2 ] 3
'shown' 1!:2 ] 2
QUARN
"$quarn" < in.txt > out.txt; status=$?
{ printf 'Quarn 4.1\n\n'
  printf '   \n'
  printf '   \n'
  printf '   hello world\n'
  printf '   11\n'
  printf '   1\n'
  printf '   interface error\n'
  printf '   interface error\n'
  printf '   \n'
  printf '   0\n'
  printf '   0\n'
  printf '   \n'
  printf '   bcd\n'
  printf '   f\n'
  printf '   cdef\n'
  printf '   index error\n'
  printf '   index error\n'
  printf '   \n'
  printf '   index error\n'
  printf '   aXYdef\n'
  printf '   domain error\n'
  printf '   length error\n'
  printf '   interface error\n'
  printf '   interface error\n'
  printf '   domain error\n'
  printf '   shown\nshown\n'
  printf '   '; } > expected.txt
check "file services" expected.txt out.txt
[ "$status" -eq 0 ] || fail "exit status $status"
[ -e f.txt ] && fail "1!:55 left the file"
[ -e empty ] && [ ! -s empty ] || fail "writing an empty text makes an empty file"
[ "$(cat d)" = "aXYdef" ] || fail "indexed write changed the file wrongly: $(cat d)"
[ "$(wc -c < d)" -eq 6 ] || fail "indexed write changed the file's length"

finish "file"
