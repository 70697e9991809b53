#!/usr/bin/env bash
# The option --max-value-bytes=N: it raises the largest value, which 9!:2 reads; an invalid N is
# a message on standard error and exit status 2, before the banner. Running out of host memory
# with the limit raised is "ws full", and the session goes on.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

printf "9!:2 ''\n\$ i. 17000\n" | "$quarn" --max-value-bytes=1000000 > out.txt; status=$?
printf 'Quarn 4.1\n\n   1000000\n   17000\n   ' > expected.txt
check "the option raises the limit" expected.txt out.txt
[ "$status" -eq 0 ] || fail "exit status $status with a valid option"

printf "9!:2 ''\n" | "$quarn" --max-value-bytes=2147483647 > out.txt
printf 'Quarn 4.1\n\n   2147483647\n   ' > expected.txt
check "the largest setting" expected.txt out.txt

printf "9!:2 ''\n\$ i. 17000\n" | "$quarn" --max-value-bytes=65520 > out.txt
printf 'Quarn 4.1\n\n   65520\n   limit error\n   ' > expected.txt
check "the specified limit given explicitly" expected.txt out.txt

for n in 65519 2147483648 99999999999999999999 abc 1e6 -70000 +70000 ' 70000' 70000x ''; do
    printf "'ran'\n" | "$quarn" "--max-value-bytes=$n" > out.txt 2> err.txt; status=$?
    [ "$status" -eq 2 ] || fail "exit status $status for N = '$n'"
    [ -s out.txt ] && fail "output for N = '$n': $(head -c 40 out.txt)"
    grep -q -- "option '--max-value-bytes': needs an integer from 65520 to 2147483647" err.txt ||
        fail "no message for N = '$n': $(cat err.txt)"
done

# Under a cap on the process's address space a raised limit meets the end of host memory, which
# is "ws full" for the sentence only. Sanitizer builds cannot start under such a cap: skipped.
limited() { (ulimit -v 3000000 && "$quarn" --max-value-bytes=2147483647) 2>&1; }
if printf "'ok'\n" | limited | grep -q '^   ok$'; then
    printf "a =. i. 300000000\n\$ a\nb =. a + 1\n\$ |. a\n+/ 5 {. a\n" | limited > out.txt
    printf 'Quarn 4.1\n\n      300000000\n   ws full\n   ws full\n   10\n   ' > expected.txt
    check "host memory runs out: ws full" expected.txt out.txt
else
    echo "skipped the host memory check: the interpreter does not start under ulimit -v"
fi
finish "value limit option"
