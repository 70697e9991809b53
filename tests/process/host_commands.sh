#!/usr/bin/env bash
# Host commands: 0!:0 returns a command's standard output (captured through a private temporary
# file that is always deleted), 0!:1 runs a command whose output goes straight to the screen; a
# non-zero exit status is "interface error".
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
mkdir tmp
export TMPDIR="$work/tmp"

cat > in.txt <<'QUARN'
0!:0 'printf captured'
(10!:0) 0!:0 'printf abcd'
0!:0 'true'
0!:0 '(printf lost; exit 4)'
0!:1 'echo direct'
0!:1 'echo made > made.txt'
0!:1 'exit 3'
0!:1 ''
0!:0 ] 1 2
QUARN
"$quarn" < in.txt > out.txt; status=$?
{ printf 'Quarn 4.1\n\n'
  printf '   captured\n'
  printf '   4\n'
  printf '   \n'
  printf '   interface error\n'
  printf '   direct\n\n'
  printf '   \n'
  printf '   interface error\n'
  printf '   \n'
  printf '   domain error\n'
  printf '   '; } > expected.txt
check "host commands" expected.txt out.txt
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$(cat made.txt 2>/dev/null)" = "made" ] || fail "0!:1 did not run its command"
leftover=$(ls -A tmp)
[ -z "$leftover" ] || fail "temporary files left behind: $leftover"

finish "host command"
