"""Drives the interpreter through a pseudo-terminal: keys in, screen bytes out.

Every wait has a deadline and ends as soon as the awaited bytes appear, so the checks neither
sleep nor depend on the machine's speed."""
import fcntl
import os
import select
import struct
import subprocess
import termios
import time

DEADLINE_SECONDS = 60  # generous: the sanitizer tree on a loaded two-core machine


class Failure(Exception):
    pass


def _controlling_terminal():
    os.setsid()
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


class Console:
    """One session (or, with args, one run of `quarn ARGS`). stdout_is_pipe keeps standard input a
    terminal but sends output to a pipe."""

    def __init__(self, quarn, home, stdout_is_pipe=False, lang="C.UTF-8", args=()):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
               "TERM": "xterm-256color", "LANG": lang}
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            if key in os.environ:
                env[key] = os.environ[key]
        self.proc = subprocess.Popen([quarn, *args], stdin=slave, stderr=slave,
                                     stdout=subprocess.PIPE if stdout_is_pipe else slave,
                                     cwd=home, env=env, preexec_fn=_controlling_terminal)
        os.close(slave)
        self.out_fd = self.proc.stdout.fileno() if stdout_is_pipe else self.master
        self.screen = b""   # everything written so far
        self.seen = 0       # how far expect() has matched

    def _read_some(self, timeout):
        ready, _, _ = select.select([self.out_fd], [], [], timeout)
        if not ready:
            return False
        try:
            chunk = os.read(self.out_fd, 65536)
        except OSError:  # the terminal closed: the session ended
            chunk = b""
        self.screen += chunk
        return bool(chunk)

    def send(self, data):
        """Types data, reading the echo meanwhile so that neither side blocks."""
        if isinstance(data, str):
            data = data.encode()
        while data:
            _, writable, _ = select.select([], [self.master], [], 0.05)
            if writable:
                written = os.write(self.master, data[:512])
                data = data[written:]
            self._read_some(0)

    def expect(self, wanted, what):
        """Waits for the bytes wanted after the last match; returns the screen bytes before them."""
        if isinstance(wanted, str):
            wanted = wanted.encode()
        deadline = time.monotonic() + DEADLINE_SECONDS
        while True:
            found = self.screen.find(wanted, self.seen)
            if found >= 0:
                before = self.screen[self.seen:found]
                self.seen = found + len(wanted)
                return before
            left = deadline - time.monotonic()
            if left <= 0 or (not self._read_some(min(left, 1.0)) and self.proc.poll() is not None
                             and not self._read_some(0)):
                raise Failure("%s: waited for %r; the screen ends with %r"
                              % (what, wanted, self.screen[-300:]))

    def wait_for_echo(self, what):
        """Waits until the terminal echoes typed input again (termios on the master side reads
        the terminal's own settings), so that a key sent next is echoed."""
        deadline = time.monotonic() + DEADLINE_SECONDS
        while not termios.tcgetattr(self.master)[3] & termios.ECHO:
            if time.monotonic() > deadline:
                raise Failure("%s: the terminal never echoed again" % what)
            time.sleep(0.01)

    def finish(self, what):
        """Waits for the end of the session; returns its exit status."""
        deadline = time.monotonic() + DEADLINE_SECONDS
        while self.proc.poll() is None and time.monotonic() < deadline:
            self._read_some(0.2)
        if self.proc.poll() is None:
            self.proc.kill()
            raise Failure("%s: the session did not end; the screen ends with %r" % (what, self.screen[-300:]))
        while self._read_some(0):
            pass
        os.close(self.master)
        return self.proc.returncode

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        try:
            os.close(self.master)
        except OSError:
            pass
