"""The console at a terminal: editing keys, history, the interrupt key, the end of input, UTF-8
frames, long and pasted lines; and pipe mode whenever output is not a terminal."""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_console import Console, Failure  # noqa: E402

QUARN = os.path.abspath(sys.argv[1])
LEFT, UP, CTRL_A, CTRL_E, CTRL_C, CTRL_D = "\x1b[D", "\x1b[A", "\x01", "\x05", "\x03", "\x04"
PROMPT = "   "
failures = []


def check(name):
    def run(test):
        home = tempfile.mkdtemp()
        console = None
        try:
            console = test(home)
        except Failure as failure:
            failures.append("%s: %s" % (name, failure))
        finally:
            if isinstance(console, Console):
                console.close()
            shutil.rmtree(home, ignore_errors=True)
    return run


def started(home, **options):
    console = Console(QUARN, home, **options)
    console.expect("Quarn 4.1\r\n\r\n" + PROMPT, "banner and first prompt")
    return console


def result(console, line, shown, what):
    """Types a line and waits for its result lines (and the next prompt)."""
    console.send(line + "\r")
    console.expect("\r\n" + (shown + "\r\n" if shown else "") + PROMPT, what)


@check("editing keys")
def editing(home):
    console = started(home)
    # "10 + 3", a 2 typed before the 3, "1 + " typed at the start and a 0 at the end.
    console.send("10 + 3" + LEFT + "2" + CTRL_A + "1 + " + CTRL_E + "0")
    result(console, "", "241", "left arrow, Ctrl-A and Ctrl-E edit the line")
    return console


@check("history")
def history(home):
    console = started(home)
    result(console, "2 + 3", "5", "a first line")
    result(console, "'other'", "other", "a second line")
    result(console, UP + UP, "5", "the up arrow recalls earlier lines")
    console.send(CTRL_D)
    if console.finish("Ctrl-D after history") != 0:
        raise Failure("Ctrl-D did not end with status 0")
    if not os.path.exists(os.path.join(home, ".quarn_history")):
        raise Failure("no history file in the home folder")
    again = started(home)
    result(again, UP + UP, "other", "the next session recalls the last session's lines")
    return again


@check("Ctrl-C breaks running sentences")
def interrupt_running(home):
    console = started(home)
    result(console, "a =. 42 [ c =: 0", "", "assignments")
    # Says it started once c has grown, then grows c for ever.
    endless = "loop =: ('c =: c + 1' ; '''started'' 1!:2 (2)' ; 'c =: c + 1' ; '$. =. 2 3') : ''"
    console.send(endless + "\r")
    console.expect(PROMPT, "defining the loop")
    console.send("loop 0\r")
    console.expect("started\r\n", "the loop started")
    console.send(CTRL_C)
    console.expect("break\r\n" + PROMPT, "Ctrl-C stops an explicit loop with break")
    result(console, "a , c > 0", "42 1", "names are kept after the break")
    for sentence, what in (("(>:^:_) 0 [ 'started' 1!:2 (2)", "a power loop"),
                           ("6!:3 (1000 [ 'started' 1!:2 (2))", "a sleep"),
                           ("2147483647 0 $ 0 [ 'started' 1!:2 (2)", "2^31-1 empty lines")):
        console.send(sentence + "\r")
        console.expect("started\r\n", what + " started")
        console.send(CTRL_C)
        console.expect("break\r\n" + PROMPT, "Ctrl-C stops " + what)
    result(console, "a", "42", "names are kept after every break")
    return console


@check("Ctrl-C at the prompt and Ctrl-D")
def interrupt_prompt(home):
    console = started(home)
    console.send("1 + 2" + CTRL_C)
    console.expect("\r\n" + PROMPT, "Ctrl-C gives a new prompt")
    result(console, "'next'", "next", "the line after Ctrl-C")
    if b"3\r\n" in console.screen:
        raise Failure("the discarded line was run")
    console.send("'x'" + CTRL_A + CTRL_D)  # deletes a character, does not end the session
    result(console, "", "open quote", "Ctrl-D inside a line deletes the character under the cursor")
    console.send(CTRL_D)
    status = console.finish("Ctrl-D at an empty prompt")
    if not console.screen.endswith(b"\r\n" + PROMPT.encode() + b"\r\n"):
        raise Failure("Ctrl-D at an empty prompt: no newline after the prompt: %r" % console.screen[-40:])
    if status != 0:
        raise Failure("Ctrl-D at an empty prompt: exit status %d" % status)
    return console


@check("frames on a UTF-8 terminal")
def frames(home):
    console = started(home)
    word = "h\u00e9llo"  # six bytes: the frame is as wide as the bytes of its contents
    console.send("(<'%s') , < 1 2\r" % word)
    console.expect("\r\n\u250c\u2500\u2500\u2500\u2500\u2500\u2500\u252c\u2500\u2500\u2500\u2510\r\n"
                   "\u2502%s\u25021 2\u2502\r\n"
                   "\u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2534\u2500\u2500\u2500\u2518\r\n" % word,
                   "Unicode frames around a UTF-8 word")
    console.send("2 2 $ 'ab' ; (<2) ; 3 ; 4\r")
    console.expect("\u250c\u2500\u2500\u252c\u2500\u2500\u2500\u2510\r\n"
                   "\u2502ab\u2502\u250c\u2500\u2510\u2502\r\n"
                   "\u2502  \u2502\u25022\u2502\u2502\r\n"
                   "\u2502  \u2502\u2514\u2500\u2518\u2502\r\n"
                   "\u251c\u2500\u2500\u253c\u2500\u2500\u2500\u2524\r\n"
                   "\u25023 \u25024  \u2502\r\n"
                   "\u2514\u2500\u2500\u2534\u2500\u2500\u2500\u2518\r\n", "tees, cross and nested frames")
    console.send("+/\r")
    console.expect("\u250c\u2500\u252c\u2500\u2510\r\n\u2502+\u2502/\u2502\r\n"
                   "\u2514\u2500\u2534\u2500\u2518\r\n", "a function display is framed too")
    # Frame bytes that are data, not frame cells, are written as they are.
    console.send("\": < 'a'\r")
    console.expect(b"\r\n\xda\xc4\xbf\r\n\xb3a\xb3\r\n\xc0\xc4\xd9\r\n   ", "the format verb's picture is data")
    result(console, "9!:7 '+++++++++|-'", "", "other box characters")
    result(console, "< 1", "+-+\r\n|1|\r\n+-+", "box characters set by the user are drawn as they are")
    result(console, "9!:7 (218 194 191 195 197 180 192 193 217 179 196) { a.", "", "code page 437 chosen")
    console.send("< 1\r")
    console.expect(b"\r\n\xda\xc4\xbf\r\n\xb31\xb3\r\n\xc0\xc4\xd9\r\n   ", "chosen code page 437 frames")
    return console


@check("frames without a UTF-8 locale")
def frames_latin(home):
    console = started(home, lang="C")
    console.send("< 1\r")
    console.expect(b"\r\n\xda\xc4\xbf\r\n\xb31\xb3\r\n\xc0\xc4\xd9\r\n", "code page 437 frames")
    return console


@check("long and pasted lines")
def long_and_pasted(home):
    console = started(home)
    ones = " ".join(["1"] * 2500)  # 5004 bytes with the verb
    result(console, "+/ " + ones, "2500", "a line longer than the terminal's line buffer")
    console.send("1+1\r2+2\r3+3\r")
    console.expect("1+1\r\n2\r\n" + PROMPT, "first pasted line and its result")
    console.expect("2+2\r\n4\r\n" + PROMPT, "second pasted line after the first result")
    console.expect("3+3\r\n6\r\n" + PROMPT, "third pasted line after the second result")
    # Lines typed while a sentence runs wait for it, and are shown after its result.
    console.send("6!:3 (1 [ 'started' 1!:2 (2))\r")
    console.expect("started\r\n", "a sentence that waits")
    console.send("'typed ahead'\r")
    console.expect("1\r\n" + PROMPT + "'typed ahead'\r\ntyped ahead\r\n" + PROMPT,
                   "typed-ahead line shown once, after the result")
    return console


@check("a sentence that reads the console")
def reads_console(home):
    console = started(home)
    console.send("$ 1!:1 (1 [ 'reading' 1!:2 (2))\r")
    console.expect("reading\r\n", "the reading sentence")
    console.wait_for_echo("the read of the console")
    console.send("hello\r")
    console.expect("hello\r\n5\r\n" + PROMPT, "the line read is echoed by the terminal")
    result(console, "'after'", "after", "the next line is edited again")
    return console


@check("hints for exit, quit and help")
def hints(home):
    console = started(home)
    for word in ("exit", "quit", "help"):
        console.send(word + "\r")
        shown = console.expect(PROMPT, word)
        if b"Ctrl-D" not in shown or b"value error" in shown:
            raise Failure("%s: no hint: %r" % (word, shown))
    result(console, "exit =: 3", "", "defining exit")
    result(console, "exit", "3", "a defined name is not a hint")
    result(console, "help + 1", "value error", "a longer line is not a hint")
    return console


@check("a script run at a terminal")
def script_at_terminal(home):
    with open(os.path.join(home, "box.qs"), "w") as script:
        script.write("(<1 2) , <'ab'\n")
    console = Console(QUARN, home, args=("box.qs",))
    console.expect("\u250c\u2500\u2500\u2500\u252c\u2500\u2500\u2510\r\n\u25021 2\u2502ab\u2502\r\n"
                   "\u2514\u2500\u2500\u2500\u2534\u2500\u2500\u2518\r\n", "Unicode frames, no banner or prompt")
    if console.finish("the end of the script") != 0:
        raise Failure("the script did not end with status 0")
    if not console.screen.startswith("\u250c".encode()):
        raise Failure("output before the result: %r" % console.screen[:80])
    return console


@check("pipe mode when output is not a terminal")
def pipe_output(home):
    console = Console(QUARN, home, stdout_is_pipe=True)
    console.send("< 1\r")
    console.expect(b"Quarn 4.1\n\n   \xda\xc4\xbf\n\xb31\xb3\n\xc0\xc4\xd9\n   ", "banner, prompt and frames")
    console.send(CTRL_D)
    console.expect(b"", "end")
    return console


if failures:
    for failure in failures:
        print("FAIL:", failure)
    print("%d terminal checks failed" % len(failures))
    sys.exit(1)
print("terminal checks passed")
