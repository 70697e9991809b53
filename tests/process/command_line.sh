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

# script_case NAME STATUS FILE LINES OUT ERR: writes LINES to FILE, runs `quarn FILE` and checks its
# exit status, standard output and standard error (LINES, OUT and ERR with backslash escapes).
script_case() {
    printf '%b' "$4" > "$3"
    run "$1" "$2" "$3"
    printf '%b' "$5" > expected.txt
    check "$1: standard output" expected.txt out.txt
    printf '%b' "$6" > expected.txt
    check "$1: standard error" expected.txt err.txt
}
mkdir sub

# A script that runs to its end: results as the session shows them, nothing for assignments and
# empty lines, no banner and no prompts; a last line without a newline still runs.
script_case "good script" 0 good.qs "a =: 1 2 3\n+/ a\n\n   NB. a comment\n(<'box'), <a\n'last'" \
    '6\n\xda\xc4\xc4\xc4\xc2\xc4\xc4\xc4\xc4\xc4\xbf\n\xb3box\xb31 2 3\xb3\n\xc0\xc4\xc4\xc4\xc1\xc4\xc4\xc4\xc4\xc4\xd9\nlast\n' ''

# The first failing line stops the run: the lines before it have shown their results, the
# message names the file as given and the line's number, and the line itself follows.
script_case "failing script" 1 sub/bad.qs "'one'\nx =: 2\nundefined + x\n'never'\n" \
    'one\n' 'sub/bad.qs:3: value error\nundefined + x\n'
script_case "failing first line" 1 length.qs '1 2 + 1 2 3\n' '' 'length.qs:1: length error\n1 2 + 1 2 3\n'

# Scripts run from the file keep their own rules: profile.qs waits for the first 0!:2 or 0!:3,
# which runs it first (with display), and an error inside a script run that way is dropped.
printf "p =: 'from profile'\n" > profile.qs
printf "'drop\n'inner'\n" > inner.qs
script_case "profile.qs waits for a script run" 1 before.qs 'p\n' '' 'before.qs:1: value error\np\n'
script_case "profile.qs before the first script run" 0 nested.qs "0!:3 <'inner.qs'\np\n" \
    "p =: 'from profile'\n\n\nfrom profile\n" ''
rm profile.qs

# 0!:55 and a line ending in Ctrl-D end the run at once with status 0.
script_case "0!:55" 0 exit.qs "'before'\n0!:55 ''\n'after'\n" 'before\n' ''
script_case "a line ending in Ctrl-D" 0 eot.qs "'before'\n'end'\004\n'after'\n" 'before\n' ''

# The interrupt key stops the running line with "break", which fails the file. An interrupt that
# comes before the line has begun is lost when the line starts, so it is repeated until quarn ends.
printf "6!:3 (60)\n'never'\n" > sleep.qs
"$quarn" sleep.qs < /dev/null > out.txt 2> err.txt &
pid=$!
for _ in $(seq 40); do
    sleep 0.25
    kill -INT "$pid" 2>/dev/null || break
done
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
usage_case() {  # expected standard error (with backslash escapes), arguments...
    local message=$1
    shift
    run "quarn $*" 2 "$@"
    printf '%b' "$message" > expected.txt
    check "message for quarn $*" expected.txt err.txt
    check "no output for quarn $*" /dev/null out.txt
}
hint="Try 'quarn --help' for more information.\n"
usage_case "quarn: unknown option '--bogus'\n$hint" --bogus
usage_case "quarn: unknown option '-x'\n$hint" -x good.qs
usage_case "quarn: option '--help' takes no value\n$hint" --help=yes
usage_case "quarn: more than one script file: 'good.qs' and 'exit.qs'\n$hint" good.qs exit.qs
usage_case "quarn: missing.qs: No such file or directory\n" missing.qs
usage_case "quarn: sub: Is a directory\n" sub

finish "command line"
