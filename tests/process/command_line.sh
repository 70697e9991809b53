#!/usr/bin/env bash
# The command line: `quarn FILE` runs a script from the shell (results on standard output, no
# banner or prompts, FILE:LINE: message and the line on standard error at the first failure),
# --help and --version, and the exit statuses 0, 1 and 2.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

# run NAME EXPECTED-STATUS ARGS...: runs quarn with stdin closed off, output in out.txt, err.txt.
run() {
    local name=$1 expected=$2
    shift 2
    "$quarn" "$@" < /dev/null > out.txt 2> err.txt; local status=$?
    [ "$status" -eq "$expected" ] || fail "$name: exit status $status, expected $expected"
}

# A script that runs to its end: results as the session shows them, nothing for assignments and
# empty lines, no banner and no prompts; a last line without a newline still runs.
printf "a =: 1 2 3\n+/ a\n\n   NB. a comment\n(<'box'), <a\n'last'" > good.qs
run "good script" 0 good.qs
printf '6\n\xda\xc4\xc4\xc4\xc2\xc4\xc4\xc4\xc4\xc4\xbf\n\xb3box\xb31 2 3\xb3\n\xc0\xc4\xc4\xc4\xc1\xc4\xc4\xc4\xc4\xc4\xd9\nlast\n' > expected.txt
check "results of a script" expected.txt out.txt
check "nothing on standard error" /dev/null err.txt

# The first failing line stops the run: the lines before it have shown their results, the
# message names the file as given and the line's number, and the line itself follows.
mkdir sub
printf "'one'\nx =: 2\nundefined + x\n'never'\n" > sub/bad.qs
run "failing script" 1 sub/bad.qs
printf 'one\n' > expected.txt
check "results before the failing line" expected.txt out.txt
printf 'sub/bad.qs:3: value error\nundefined + x\n' > expected.txt
check "FILE:LINE: message and the line" expected.txt err.txt
printf "1 2 + 1 2 3\n" > length.qs
run "length error" 1 length.qs
printf 'length.qs:1: length error\n1 2 + 1 2 3\n' > expected.txt
check "message of the first line" expected.txt err.txt

# Scripts run from the file keep their own rules: profile.qs waits for the first 0!:2, which
# runs it first, and an error inside a script run by 0!:2 is dropped without a message.
printf "p =: 'from profile'\n" > profile.qs
printf "'drop\n'inner'\n" > inner.qs
printf "p\n" > before.qs
run "profile.qs is not run by quarn FILE" 1 before.qs
printf 'before.qs:1: value error\np\n' > expected.txt
check "profile.qs waits for a script run" expected.txt err.txt
printf "0!:3 <'inner.qs'\np\n" > nested.qs
run "nested script" 0 nested.qs
printf "p =: 'from profile'\n\n\nfrom profile\n" > expected.txt
check "profile.qs before the first script run; inner errors dropped" expected.txt out.txt
rm profile.qs

# 0!:55 and a line ending in Ctrl-D end the run at once with status 0.
printf "'before'\n0!:55 ''\n'after'\n" > exit.qs
run "0!:55" 0 exit.qs
printf 'before\n' > expected.txt
check "0!:55 ends the run" expected.txt out.txt
printf "'before'\n'end'\004\n'after'\n" > eot.qs
run "Ctrl-D line" 0 eot.qs
check "a line ending in Ctrl-D ends the run" expected.txt out.txt

# The interrupt key stops the running line with "break", which fails the file.
printf "6!:3 (60)\n'never'\n" > sleep.qs
"$quarn" sleep.qs < /dev/null > out.txt 2> err.txt &
pid=$!
sleep 0.5
kill -INT "$pid"
wait "$pid"; status=$?
[ "$status" -eq 1 ] || fail "interrupt: exit status $status, expected 1"
printf 'sleep.qs:1: break\n6!:3 (60)\n' > expected.txt
check "interrupt breaks the running line" expected.txt err.txt

# --help and --version print on standard output and exit 0; "--" lets a file start with "-".
for option in --help -h; do
    run "$option" 0 "$option"
    head -1 out.txt | grep -qx 'Usage: quarn \[OPTION\]... \[FILE\]' || fail "$option: no usage line"
    grep -q -- '--version' out.txt || fail "$option: --version not listed"
    check "$option writes nothing on standard error" /dev/null err.txt
done
printf 'Quarn 4.1\n' > expected.txt
for option in --version -V; do
    run "$option" 0 "$option"
    check "$option" expected.txt out.txt
done
printf "'dash'\n" > -dash.qs
run "-- before a file name" 0 -- -dash.qs
printf 'dash\n' > expected.txt
check "file after --" expected.txt out.txt

# Usage problems: a message on standard error, nothing on standard output, exit status 2.
usage_case() {  # expected message, arguments...
    local message=$1
    shift
    run "quarn $*" 2 "$@"
    printf '%s\n' "$message" > expected.txt
    [ "$(head -c 6 err.txt)" = "quarn:" ] && head -1 err.txt > first.txt || cp err.txt first.txt
    check "message for quarn $*" expected.txt first.txt
    check "no output for quarn $*" /dev/null out.txt
}
usage_case "quarn: unknown option '--bogus'" --bogus
usage_case "quarn: unknown option '-x'" -x good.qs
usage_case "quarn: option '--help' takes no value" --help=yes
usage_case "quarn: more than one script file: 'good.qs' and 'exit.qs'" good.qs exit.qs
usage_case "quarn: missing.qs: No such file or directory" missing.qs
usage_case "quarn: sub: Is a directory" sub
run "unknown option hint" 2 --bogus
grep -qx "Try 'quarn --help' for more information." err.txt || fail "no pointer to --help"

finish "command line"
