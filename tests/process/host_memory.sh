#!/usr/bin/env bash
# Host memory that runs out: with the address space limited below what a sentence needs, the
# sentence fails with "ws full" and the session goes on with its names intact. (Not under the
# address sanitizer, which reserves more address space than any such limit allows.)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
if grep -qa __asan_init "$quarn"; then finish "host memory (skipped under the sanitizer)"; exit 0; fi

# 16000 distinct lists of 16000 integers are a gigabyte of workspace; the limit leaves room for
# the session's 1 GiB stack and a quarter of a gigabyte more.
printf '%s\n' "a =: 'kept'" "c =: (<\"0 i. 16000) +&.> < i. 16000" "1 + 1" "a" |
    (ulimit -v 1300000; "$quarn") > raw.txt 2>&1
echo "exit status $?" >> raw.txt
tail -c +12 raw.txt > out.txt
printf '%b' '      ws full\n   2\n   kept\n   exit status 0\n' > expected.txt
check "a sentence beyond the host's memory" expected.txt out.txt

finish "host memory"
