#!/usr/bin/env python3
"""Runs a corpus of sentences through two interpreter binaries and compares the workspace figures.

Every sentence is surrounded by readings of 7!:0 and 7!:1 and is measured again with 7!:2, so the
bytes in use, the bytes ever allocated and the high-water growth of each sentence are shown; the
outputs of the two binaries are compared sentence by sentence. The corpus is the ">>> " lines of
the given transcripts (one session per file, in order, so that names are defined as there) and of
the extra corpus files.

    compare_workspace_figures.py REFERENCE_BINARY BINARY FILE...

A random corpus in the same form comes from the soak driver:
    build/release/tests/quarn_soak --print 30000 SEED | sed 's/^/>>> /' > random.qt
"""
import re
import subprocess
import sys

# Lines whose output depends on the host (clock, files, commands, scripts, random deals of the
# session) rather than on the interpreter.
HOST_SIDE_EFFECTS = re.compile(r"[0126]\s*!:|9\s*!:\s*(1|3[0-9])\b")


def sentences_of(path):
    for line in open(path, encoding="utf-8", errors="surrogateescape"):
        if line.startswith(">>> "):
            s = line[4:].rstrip("\n")
            if "\x04" not in s and not HOST_SIDE_EFFECTS.search(s):
                yield s


def quoted(s):
    return "'" + s.replace("'", "''") + "'"


def session_input(sentences):
    lines = []
    for n, s in enumerate(sentences):
        lines.append(f"'@@ {n}'")
        lines += ["7!:0 ''", "7!:1 ''", s, "7!:0 ''", "7!:1 ''"]
        lines += [f"7!:2 {quoted(s)}", "7!:0 ''", "7!:1 ''"]
    return "\n".join(lines) + "\n"


def chunks(binary, text):
    run = subprocess.run([binary], input=text.encode("utf-8", "surrogateescape"),
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
    out = run.stdout.decode("latin-1")
    parts = re.split(r"^(?:   )*@@ (\d+)\n", out, flags=re.M)
    return {int(parts[i]): figures(parts[i + 1]) for i in range(1, len(parts) - 1, 2)}


def figures(chunk):
    """The output of one sentence with its readings; 7!:1 is shown as the growth over the sentence
    and over its measurement, so that one difference is not carried into every later sentence."""
    lines = [line.strip() for line in chunk.split("\n") if line.strip()]
    if len(lines) < 7:
        return chunk
    try:
        used0, total0 = int(lines[0]), int(lines[1])
        used1, total1, high, used2, total2 = (int(v) for v in lines[-5:])
    except ValueError:
        return chunk
    return (f"in use {used0} -> {used1} -> {used2}, allocated +{total1 - total0} +{total2 - total1},"
            f" 7!:2 {high}, output {lines[2:-5]}")


def main():
    reference, candidate, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    compared = differing = 0
    for path in files:
        corpus = list(sentences_of(path))
        text = session_input(corpus)
        a, b = chunks(reference, text), chunks(candidate, text)
        for n, s in enumerate(corpus):
            compared += 1
            if a.get(n) is None or a.get(n) != b.get(n):
                differing += 1
                print(f"{path}: {s}\n  reference: {a.get(n)!r}\n  candidate: {b.get(n)!r}")
    print(f"{compared} sentences compared, {differing} differ")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
