#!/usr/bin/env bash
# Scripts run with 0!:2 and 0!:3: echo, display, dropped errors, nesting, the start-up script
# profile.qs, logs with their 0-byte markers, the echo prefix, and ending the session from a script.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
banner() { printf 'Quarn 4.1\n\n'; }

# A script run from the console: each line echoed and its result shown; assignments show nothing;
# the failing third line is dropped without a message and the fourth still runs. The run ends
# with a newline, and its empty result shows as an empty line.
printf "a =: 'first'\n   a\n'open\n'fourth'\n" > s.qs
printf "0!:2 <'s.qs'\na\n" | "$quarn" > out.txt
{ banner
  printf "   a =: 'first'\na\nfirst\n'open\n'fourth'\nfourth\n\n\n"
  printf "   first\n   "; } > expected.txt
check "script run from the console" expected.txt out.txt

# profile.qs in the current folder runs once, with display, before the first script's own lines,
# even when that script runs without display.
printf "p =: 'from profile'\np\n" > profile.qs
printf "q =: p\n" > quiet.qs
printf "0!:3 <'quiet.qs'\nq\n0!:3 <'quiet.qs'\n0!:2 <'s.qs'\n" | "$quarn" > out.txt
{ banner
  printf "   p =: 'from profile'\np\nfrom profile\n\n\n"
  printf "   from profile\n"
  printf "   \n"
  printf "   a =: 'first'\na\nfirst\n'open\n'fourth'\nfourth\n\n\n   "; } > expected.txt
check "profile.qs runs once before the first script" expected.txt out.txt

# Without a script run, profile.qs never runs.
printf "'no script'\n" | "$quarn" > out.txt
{ banner; printf "   no script\n   "; } > expected.txt
check "profile.qs waits for the first script" expected.txt out.txt
rm profile.qs

# 0!:3 writes nothing to the screen; a log (dyad) receives the echoed lines and every item of
# output preceded by a 0 byte, and is appended to by later runs.
printf "r =: 'logged'\nr\n" > r.qs
printf "(<'run.log') 0!:3 <'r.qs'\nr\n(<'run.log') 0!:2 <'r.qs'\n" | "$quarn" > out.txt
{ banner
  printf "   \n"
  printf "   logged\n"
  printf "   r =: 'logged'\nr\nlogged\n\n\n   "; } > expected.txt
check "quiet and shown runs with a log" expected.txt out.txt
{ printf "r =: 'logged'\nr\n\000logged\n\n"; printf "r =: 'logged'\nr\n\000logged\n\n"; } > expected.txt
check "log contents with 0-byte markers" expected.txt run.log

# The echo prefix is written before every line read, and once more at the end of the script.
printf "9!:5 '> '\n(<'prefix.log') 0!:2 <'r.qs'\n" | "$quarn" > out.txt
{ banner; printf "   \n   > r =: 'logged'\n> r\nlogged\n> \n\n   "; } > expected.txt
check "echo prefix on screen" expected.txt out.txt
printf "> r =: 'logged'\n> r\n\000logged\n> \n" > expected.txt
check "echo prefix in the log" expected.txt prefix.log

# Nested scripts: the inner level restores the outer one's screen flag, input and log.
printf "i =: 'inner'\ni\n" > inner.qs
printf "0!:2 <'inner.qs'\no =: 'outer'\no\n" > outer.qs
printf "(<'outer.log') 0!:3 <'outer.qs'\no\n" | "$quarn" > out.txt
{ banner
  printf "   i =: 'inner'\ni\ninner\n\n"
  printf "\n   outer\n   "; } > expected.txt
check "nested scripts restore their level" expected.txt out.txt
{ printf "0!:2 <'inner.qs'\n\000\n"; printf "o =: 'outer'\no\n\000outer\n\n"; } > expected.txt
check "outer log around an inner script" expected.txt outer.log

# 0!:55 ends the session with status 0 and closes the log, from the console or from a script.
printf "'before'\n0!:55 ''\n'after'\n" | "$quarn" > out.txt; status=$?
{ banner; printf "   before\n   "; } > expected.txt
check "0!:55 from the console" expected.txt out.txt
[ "$status" -eq 0 ] || fail "0!:55 exit status $status"
printf "'in script'\n0!:55 ''\n'never'\n" > exit.qs
printf "(<'exit.log') 0!:2 <'exit.qs'\n'after'\n" | "$quarn" > out.txt; status=$?
{ banner; printf "   'in script'\nin script\n0!:55 ''\n"; } > expected.txt
check "0!:55 from a script" expected.txt out.txt
[ "$status" -eq 0 ] || fail "0!:55 exit status $status in a script"
printf "'in script'\n\000in script\n0!:55 ''\n" > expected.txt
check "log closed by 0!:55" expected.txt exit.log

# A script line ending in Ctrl-D ends the session.
printf "'one'\n'two'\004\n'three'\n" > eot.qs
printf "0!:2 <'eot.qs'\n'after'\n" | "$quarn" > out.txt; status=$?
{ banner; printf "   'one'\none\n'two'\004\n"; } > expected.txt
check "Ctrl-D in a script" expected.txt out.txt
[ "$status" -eq 0 ] || fail "exit status $status after Ctrl-D in a script"

# An empty script name reads the script from the console; its lines are not echoed to the screen.
printf "0!:2 <''\nc =: 'console'\nc\n" | "$quarn" > out.txt
{ banner; printf "   console\n\n\n   "; } > expected.txt
check "script from the console" expected.txt out.txt

# 1!:1 with the number 1 reads the next line of the script input, echoed as the line loop echoes.
printf "t =: 1!:1 ] 1\nline from the script\nt\n" > read.qs
printf "u =: 1!:1 ] 1\ntyped line\nu\n0!:2 <'read.qs'\n" | "$quarn" > out.txt
{ banner
  printf "      typed line\n"
  printf "   t =: 1!:1 ] 1\nline from the script\nt\nline from the script\n\n\n   "; } > expected.txt
check "reading a line of input" expected.txt out.txt

# A nested script that logs to the file its outer script logs to: everything lands in the order
# it was written, the outer level's echo before the inner level's lines.
printf "'inner'\n" > same-inner.qs
printf "'outer1'\n(<'same.log') 0!:2 <'same-inner.qs'\n'outer2'\n" > same-outer.qs
printf "(<'same.log') 0!:3 <'same-outer.qs'\n" | "$quarn" > out.txt
{ printf "'outer1'\n\000outer1\n(<'same.log') 0!:2 <'same-inner.qs'\n"
  printf "'inner'\n\000inner\n\n"
  printf "\000\n'outer2'\n\000outer2\n\n"; } > expected.txt
check "nested scripts sharing one log" expected.txt same.log

# A logged script that reads its own log sees everything logged before the read.
printf "'seen'\n(10!:0) 1!:1 <'self.log'\n" > reads-log.qs
printf "(<'self.log') 0!:3 <'reads-log.qs'\n" | "$quarn" > out.txt
{ printf "'seen'\n\000seen\n(10!:0) 1!:1 <'self.log'\n\00038\n\n"; } > expected.txt
check "a script reading its own log" expected.txt self.log

finish "script"
