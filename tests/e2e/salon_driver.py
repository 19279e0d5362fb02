"""Drives `salon --drive` from tests: starts it, sends commands, raises on failures.

    with Salon(content=FIXTURES) as game:
        game.load(scene="menu")
        game.click(path="Canvas/Menu/PlayBtn")
        assert game.get(path="Board", component="Probe", field="count")["value"] == 1

Every method sends one command with its keyword arguments (a trailing underscore is
dropped, so `from_=` sends "from") and returns the answer; a failure answer raises
DriverError. `attempt()` returns failures instead of raising. `wrapper` runs the binary
under another command (`wrapper=["xvfb-run", "-a"]` for a window without a display).
Standard library only.
"""

import json
import os
import selectors
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "content")


def salon_binary():
    return os.environ.get("SALON_BIN") or os.path.join(ROOT, "build", "salon")


class DriverError(Exception):
    """A failure answer (or a driver that stopped answering)."""

    def __init__(self, message, answer=None):
        super().__init__(message)
        self.answer = answer


class Salon:
    def __init__(self, data=None, content=None, scene=None, seed=None, size=None,
                 headless=True, args=(), timeout=60, wrapper=()):
        self._own_data = data is None
        self.expected_exit = 0  # a test of a failing exit sets what it expects
        self.data = data or tempfile.mkdtemp(prefix="salon-e2e-")
        self.timeout = timeout
        cmd = list(wrapper) + [salon_binary(), "--drive", "--data", self.data]
        if headless:
            cmd.append("--headless")
        if content:
            cmd += ["--content", content]
        if scene is not None:
            cmd += ["--scene", scene]
        if seed is not None:
            cmd += ["--seed", str(seed)]
        if size is not None:
            cmd += ["--size", "%dx%d" % size]
        cmd += list(args)
        self.stderr = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=self.stderr)
        self._next_id = 0
        self._sel = selectors.DefaultSelector()
        self._sel.register(self.proc.stdout, selectors.EVENT_READ)
        self._pending = b""

    # ---- plumbing ---------------------------------------------------------------------

    def raw(self, line):
        """Sends one line as it is (bytes or str) and returns the parsed answer."""
        if isinstance(line, str):
            line = line.encode()
        self.proc.stdin.write(line + b"\n")
        self.proc.stdin.flush()
        return self._read_answer()

    def attempt(self, cmd, **args):
        """Sends a command; returns the answer, failure or not."""
        self._next_id += 1
        request = {"cmd": cmd, "id": self._next_id}
        for k, v in args.items():
            request[k.rstrip("_")] = v
        answer = self.raw(json.dumps(request))
        if answer.get("id") != self._next_id:
            raise DriverError("answer out of order: sent id %d, got %r" % (self._next_id, answer),
                              answer)
        return answer

    def send(self, cmd, **args):
        answer = self.attempt(cmd, **args)
        if not answer.get("ok"):
            raise DriverError("%s failed: %s" % (cmd, answer.get("error")), answer)
        return answer

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        return lambda **args: self.send(name, **args)

    def _read_answer(self):
        while b"\n" not in self._pending:
            if not self._sel.select(self.timeout):
                self.kill()
                raise DriverError("no answer within %s s; stderr:\n%s" % (self.timeout,
                                                                        self.log_text()))
            chunk = os.read(self.proc.stdout.fileno(), 1 << 20)
            if not chunk:
                raise DriverError("the driver exited (%s); stderr:\n%s" % (self.proc.wait(),
                                                                           self.log_text()))
            self._pending += chunk
        line, self._pending = self._pending.split(b"\n", 1)
        try:
            answer = json.loads(line)
        except ValueError:
            raise DriverError("not a JSON answer on stdout: %r" % line[:200])
        if not isinstance(answer, dict) or "ok" not in answer:
            raise DriverError("not an answer object on stdout: %r" % line[:200])
        return answer

    def log_text(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace")

    # ---- ending -----------------------------------------------------------------------

    def close(self):
        """Ends the input; returns the exit status (the driver flushes and exits 0)."""
        if self.proc.poll() is None:
            try:
                self.proc.stdin.close()
            except BrokenPipeError:
                pass
        try:
            status = self.proc.wait(self.timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise DriverError("the driver did not exit at the end of its input")
        rest = self.proc.stdout.read()
        if rest:
            raise DriverError("output after the last answer: %r" % rest[:200])
        return status

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def cleanup(self):
        self.kill()
        self._sel.close()
        self.proc.stdout.close()
        if not self.proc.stdin.closed:
            try:
                self.proc.stdin.close()
            except BrokenPipeError:
                pass
        self.stderr.close()
        if self._own_data:
            shutil.rmtree(self.data, ignore_errors=True)

    def _tool_fault(self):
        """LeakSanitizer itself can crash while it stops the threads at exit (seen on a busy
        2-core machine: "Tracer caught signal 11"). That is no finding about the game: the
        test says so and goes on. A leak or a memory error it did find still fails."""
        log = self.log_text()
        if ("LeakSanitizer has encountered a fatal error" not in log or
                "ERROR: LeakSanitizer: detected" in log or "ERROR: AddressSanitizer" in log or
                "runtime error:" in log):
            return False
        sys.stderr.write("warning: LeakSanitizer could not check this run's exit:\n%s\n" %
                         log[-600:])
        return True

    def __enter__(self):
        return self

    def __exit__(self, exc_type, *exc):
        try:
            status = self.close() if self.proc.poll() is None else self.proc.returncode
            # A run that ended badly fails its test even when every answer was right: a
            # sanitizer's report at exit (a leak, a use after free in teardown) is only seen here.
            if exc_type is None and status != self.expected_exit and not self._tool_fault():
                raise DriverError("the game exited with %s (expected %s); stderr:\n%s" %
                                  (status, self.expected_exit, self.log_text()[-4000:]))
        finally:
            self.cleanup()
        return False
