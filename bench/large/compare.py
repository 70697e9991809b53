"""Runs the same operations in Quarn and in NumPy at two sizes and prints, per row, the best of
several times in each (over alternating rounds), their ratio, and the peak host memory beyond the interpreter at rest
against the bytes of the operation's arguments and result.

Quarn runs in pipe mode with the largest value raised; each row is one session whose setup line
builds the arguments, so its time is 6!:2 of the operation alone (the display row: 6!:2 of
writing x to the session's output, x 1!:2 ] 2, in a session whose output is /dev/null, as NumPy
writes its text to /dev/null). Both run on one processor, this script's, which the Quarn
sessions inherit, so that a busy neighbour on a shared machine slows both alike rather than
whichever it happens to share a processor with (QUARN_BENCH_CPU chooses it; the last one this
script may use by default). Peak memory is the session's peak
resident size while the operation runs (reset through /proc/PID/clear_refs after the setup) less
its resident size at rest. NumPy's figures
come from this script's own process: time.perf_counter and tracemalloc (NumPy reports its
array memory there)."""
import os
import subprocess
import sys
import tempfile
import time
import tracemalloc

import numpy as np

QUARN = sys.argv[1]
REPEATS = 5       # at least; quick operations run until about BUDGET seconds have passed
BUDGET = 0.2
MAX_REPEATS = 200
ROUNDS = 3        # alternating rounds of each row


def repeats_for(seconds):
    """Runs of an operation that took this long once, so that the best of them is a steady figure."""
    return int(min(MAX_REPEATS, max(REPEATS, BUDGET / max(seconds, 1e-9))))
OPTION = "--max-value-bytes=2147483647"

# name, Quarn setup, Quarn operation, NumPy setup, NumPy operation, size of each argument side.
# The setup gives the same data to both (integers from one generator, 32-bit as in Quarn).
ROWS = [
    ("add floats", "x =. 0.5 * ? n $ 1000 [ y =. 0.25 * ? n $ 1000", "x + y",
     "x = 0.5 * rng.integers(0, 1000, n); y = 0.25 * rng.integers(0, 1000, n)", "x + y"),
    ("multiply floats", "x =. 0.5 * ? n $ 1000 [ y =. 0.25 * ? n $ 1000", "x * y",
     "x = 0.5 * rng.integers(0, 1000, n); y = 0.25 * rng.integers(0, 1000, n)", "x * y"),
    ("+/ integers", "x =. ? n $ 1000", "+/ x",
     "x = rng.integers(0, 1000, n, dtype=np.int32)", "x.sum(dtype=np.int64)"),
    ("grade integers", "x =. ? n $ 1000000000", "/: x",
     "x = rng.integers(0, 1000000000, n, dtype=np.int32)", "np.argsort(x, kind='stable').astype(np.int32)"),
    ("sort integers", "x =. ? n $ 1000000000", "/:~ x",
     "x = rng.integers(0, 1000000000, n, dtype=np.int32)", "np.sort(x)"),
    ("index of (i.)", "x =. ? n $ n [ y =. ? n $ n", "x i. y",
     "x = rng.integers(0, n, n, dtype=np.int32); y = rng.integers(0, n, n, dtype=np.int32)",
     "index_of(x, y)"),
    ("nub of 0..99999", "x =. ? n $ 100000", "~. x",
     "x = rng.integers(0, 100000, n, dtype=np.int32)", "nub(x)"),
    ("transpose", "x =. (2 $ <. %: n) $ ? n $ 1000", "|: x",
     "s = int(n ** 0.5); x = rng.integers(0, 1000, (s, s), dtype=np.int32)", "np.ascontiguousarray(x.T)"),
    ("+/ . * floats", "x =. (2 $ <. %: n) $ 0.5 * ? n $ 100", "x +/ . * x",
     "s = int(n ** 0.5); x = 0.5 * rng.integers(0, 100, (s, s))", "x @ x"),
    ("display numbers", "x =. 0.001 * ? n $ 1000000", None,
     "x = 0.001 * rng.integers(0, 1000000, n)", "display(x)"),
]
SIZES = [100000, 1000000]
MATMUL_SIZES = {100000: 90000, 1000000: 1000000}  # 300 × 300, then 1000 × 1000


def index_of(x, y):
    """Position of the first occurrence in x of each atom of y, len(x) when absent."""
    order = np.argsort(x, kind="stable")
    sorted_x = x[order]
    at = np.searchsorted(sorted_x, y)
    at[at == len(x)] = 0
    return np.where(sorted_x[at] == y, order[at], len(x)).astype(np.int32)


def nub(x):
    """The distinct atoms in the order of their first occurrence."""
    _, first = np.unique(x, return_index=True)
    return x[np.sort(first)]


def display(x):
    """x written as one line of numbers of six significant digits, as Quarn shows a list."""
    with open(os.devnull, "w") as sink:
        np.savetxt(sink, x[None], fmt="%.6g")


class QuarnSession:
    """One interpreter in pipe mode, fed a line at a time; each line's output is read up to a
    marker line, so that the session's memory can be read between lines."""

    def __init__(self, stdout=subprocess.PIPE):
        self.process = subprocess.Popen([QUARN, OPTION], stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def run(self, line):
        self.process.stdin.write((line + "\n'QUARN-MARK'\n").encode())
        self.process.stdin.flush()
        output = []
        while True:
            text = self.process.stdout.readline().decode()
            if not text:
                sys.exit(f"quarn ended during: {line}")
            if "QUARN-MARK" in text:
                return "".join(output)
            output.append(text)

    def memory(self, field):
        with open(f"/proc/{self.process.pid}/status") as status:
            for entry in status:
                if entry.startswith(field + ":"):
                    return int(entry.split()[1]) * 1024
        return 0

    def reset_peak(self):
        with open(f"/proc/{self.process.pid}/clear_refs", "w") as refs:
            refs.write("5")

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def quarn_best(session, operation, repeats):
    """The best of so many runs, each timed by 6!:2 inside the session."""
    output = session.run(f"'QUARN ', \": <./ 6!:2 ] {repeats} # ,: '{operation}'")
    if "QUARN " not in output:
        sys.exit(f"no timing for {operation}: {output[-200:]}")
    return float(output.split("QUARN ")[1].split()[0].replace("_", "-"))


def quarn_display_best(setup, n):
    """Best time of writing x to an output that goes to /dev/null, by 6!:2 inside the session;
    the session writes the figure to a file, its only way out."""
    with tempfile.TemporaryDirectory() as folder:
        figure = os.path.join(folder, "best")
        once = f"6!:2 'x 1!:2 ] 2'"
        lines = [f"n =. {n}", setup,
                 f"(\": {once}) 1!:2 <'{figure}.once'",
                 f"(\": <./ 6!:2 ] 10 # ,: 'x 1!:2 ] 2') 1!:2 <'{figure}'"]
        subprocess.run([QUARN, OPTION], input=("\n".join(lines) + "\n").encode(),
                       stdout=subprocess.DEVNULL, check=True)
        with open(figure) as best:
            return float(best.read().split()[0].replace("_", "-"))


def quarn_row(setup, operation, n):
    """Best time of the operation and its peak resident memory beyond the session at rest."""
    session = QuarnSession()
    session.run(f"n =. {n}")
    session.run(setup)
    at_rest = session.memory("VmRSS")
    session.reset_peak()
    if operation is None:  # the display itself: shown once here for its memory, timed apart
        session.run("x")
        best = quarn_display_best(setup, n)
    else:
        once = quarn_best(session, operation, 1)
        best = min(once, quarn_best(session, operation, repeats_for(once)))
    peak = session.memory("VmHWM") - at_rest
    session.close()
    return best, peak


def numpy_row(setup, operation, n):
    space = {"np": np, "rng": np.random.default_rng(16807), "n": n,
             "index_of": index_of, "nub": nub, "display": display}
    exec(setup, space)
    arguments = sum(v.nbytes for k, v in space.items() if k in ("x", "y"))
    best = float("inf")
    runs = 1
    while runs > 0:
        start = time.perf_counter()
        result = eval(operation, space)
        seconds = time.perf_counter() - start
        if best == float("inf"):
            runs = repeats_for(seconds)
        best = min(best, seconds)
        runs -= 1
        del result
    tracemalloc.start()
    result = eval(operation, space)
    peak = tracemalloc.get_traced_memory()[1]
    tracemalloc.stop()
    result_bytes = result.nbytes if isinstance(result, np.ndarray) else 8
    if operation.startswith("display"):
        result_bytes = 0  # the picture is output, not a value
    return best, peak, arguments + result_bytes


def megabytes(b):
    return f"{b / 1e6:8.1f}"


def pin_to_one_processor():
    allowed = sorted(os.sched_getaffinity(0))
    chosen = int(os.environ.get("QUARN_BENCH_CPU", allowed[-1]))
    os.sched_setaffinity(0, {chosen})


def main():
    pin_to_one_processor()
    print(f"{'operation':17} {'n':>8} {'Quarn s':>10} {'NumPy s':>10} {'ratio':>7}"
          f" {'Quarn MB':>9} {'NumPy MB':>9} {'args+res MB':>11} {'peak/size':>9}")
    # QUARN_BENCH_ROWS, words separated by commas, keeps the rows whose names start with one.
    chosen = [w for w in os.environ.get("QUARN_BENCH_ROWS", "").split(",") if w]
    for name, qsetup, qop, nsetup, nop in ROWS:
        if chosen and not any(name.startswith(w) for w in chosen):
            continue
        for n in SIZES:
            n = MATMUL_SIZES[n] if name.startswith("+/ .") else n
            # Rounds alternate between the two, so that a burst of load on a shared machine
            # spoils one round of each rather than all of one; the best of each counts.
            nt = qt = float("inf")
            for _ in range(ROUNDS):
                nseconds, npeak, size = numpy_row(nsetup, nop, n)
                qseconds, qpeak = quarn_row(qsetup, qop, n)
                nt, qt = min(nt, nseconds), min(qt, qseconds)
            # Peak beyond rest: resident pages come in 4 KiB steps, so a row far below 1 MB reads 0.
            ratio = qt / nt if nt > 0 else float("inf")
            share = qpeak / size if size else float("nan")
            print(f"{name:17} {n:8d} {qt:10.5f} {nt:10.5f} {ratio:7.2f} {megabytes(qpeak):>9} {megabytes(npeak):>9}"
                  f" {megabytes(size):>11} {share:9.2f}", flush=True)


main()
