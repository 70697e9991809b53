"""Quarn 4.1 from Python, through libquarn.

    import quarn
    q = quarn.Interpreter()
    q.run("a =: i. 2 3")          # the display text of a sentence ('' here)
    q["a"]                         # [[0, 1, 2], [3, 4, 5]]
    q["b"] = [quarn.Box(1), quarn.Box("two")]
    q.eval("# b")                  # 2

There is one interpreter per process: Interpreter() always gives the same one. Ctrl-C while a
sentence runs stops it with "break", as in the console; the workspace keeps its names.
"""
import ctypes
import threading
from dataclasses import dataclass

from . import _library as L
from .convert import Box, from_python, to_python

__all__ = ["Interpreter", "Outcome", "QuarnError", "Box", "unicode_frames"]

# The frame characters by box-character role, top-left corner first (see quarn.h).
UNICODE_FRAME_CHARS = "┌┬┐├┼┤└┴┘│─"


class QuarnError(Exception):
    """A sentence or a call that failed: its code and the interpreter's message."""

    def __init__(self, status, message):
        super().__init__(message)
        self.status = status
        self.message = message


@dataclass
class Outcome:
    status: int         # 0, or the error code
    message: str        # the error's message, '' on success
    output: bytes       # the display exactly as the console writes it
    frames: bytes       # per output byte: 0 for data, 1 + role for a frame cell
    result: int         # a handle to the displayed value (valid until the next sentence), or None

    @property
    def text(self):
        """The display with frames drawn in Unicode line characters."""
        return unicode_frames(self.output, self.frames)


def unicode_frames(output, frames):
    """Display bytes as text: frame cells as Unicode line characters, data bytes as UTF-8."""
    pieces, start = [], 0
    for i, role in enumerate(frames):
        if role:
            pieces.append(output[start:i].decode("utf-8", "replace"))
            pieces.append(UNICODE_FRAME_CHARS[role - 1])
            start = i + 1
    pieces.append(output[start:].decode("utf-8", "replace"))
    return "".join(pieces)


class Interpreter:
    _instance = None
    _lock = threading.Lock()

    def __new__(cls):
        with cls._lock:
            if cls._instance is None:
                instance = super().__new__(cls)
                instance._lib = L.load()
                status = instance._lib.quarnCreate()
                if status:
                    raise QuarnError(status, instance._lib.quarnStatusText(status).decode())
                cls._instance = instance
        return cls._instance

    def _check(self, status):
        if status:
            raise QuarnError(status, self._lib.quarnStatusText(status).decode())

    def execute(self, sentence):
        """Runs one sentence; never raises for the sentence's own error (see Outcome.status)."""
        data = sentence.encode("utf-8", "surrogateescape") if isinstance(sentence, str) else bytes(sentence)
        outcome = L.Outcome()
        self._run_interruptibly(lambda: self._lib.quarnExecute(data, len(data), ctypes.byref(outcome)))
        n = outcome.outputLength
        return Outcome(outcome.status,
                       outcome.message.decode(),
                       ctypes.string_at(outcome.output, n) if n else b"",
                       ctypes.string_at(outcome.frames, n) if n else b"",
                       outcome.result)

    def _run_interruptibly(self, call):
        """Runs call on a helper thread, so that Ctrl-C reaches this one and breaks the sentence."""
        if threading.current_thread() is not threading.main_thread():
            call()
            return
        done = threading.Event()

        def work():
            try:
                call()
            finally:
                done.set()

        threading.Thread(target=work, daemon=True).start()
        interrupted = False
        while not done.is_set():
            try:
                # After an interrupt, keep asking until the sentence has stopped: the first request
                # may come before the sentence has begun.
                done.wait(0.1 if interrupted else None)
            except KeyboardInterrupt:
                interrupted = True
            if interrupted and not done.is_set():
                self._lib.quarnInterrupt()

    def run(self, sentence):
        """The display text of a sentence, frames in Unicode; QuarnError when it fails."""
        outcome = self.execute(sentence)
        self._check(outcome.status)
        return outcome.text

    def eval(self, sentence, numpy=False):
        """The value of a sentence as a Python value; None when it shows nothing."""
        outcome = self.execute(sentence)
        self._check(outcome.status)
        return None if outcome.result is None else to_python(self._lib, outcome.result, numpy)

    def get(self, name, numpy=False):
        handle = L.Handle()
        self._check(self._lib.quarnReadName(name.encode(), ctypes.byref(handle)))
        return to_python(self._lib, handle.value, numpy)

    def __getitem__(self, name):
        return self.get(name)

    def __setitem__(self, name, value):
        self._check(self._lib.quarnAssign(name.encode(), from_python(self._lib, value)))

    def interrupt(self):
        """Stops the running sentence with "break"; safe from any thread."""
        self._lib.quarnInterrupt()

    # For the notebook kernel's pictures of boxed values.
    def describe(self, handle):
        from .convert import describe
        return describe(self._lib, handle)

    def picture(self, handle):
        """The rows of the picture of a value, as text."""
        picture = L.Picture()
        self._check(self._lib.quarnPicture(handle, ctypes.byref(picture)))
        raw = ctypes.string_at(picture.chars, picture.rows * picture.columns) if picture.columns else b""
        w = picture.columns
        return [raw[i * w:(i + 1) * w].decode("utf-8", "replace") for i in range(picture.rows)]
