"""Drives the real velorin binary in a tmux pane for the end-to-end tests.

    with Terminal() as term:            # a private tmux server, 80x25
        term.start()                    # velorin under launch.py
        term.wait_for("Another horoscope (y/n)? ")
        term.send("n")                  # literal text; Key("Enter") etc. for keys
        assert term.exit_status() == 0
        assert term.stty_after() == term.stty_before()

Every Terminal has its own folder with its tmux socket and results and
removes it on close. Waiting is by polling the pane until the screen is what the test wants
and has stopped changing, never by long fixed sleeps.

The binary and the build settings come from the JSON file named by
VELORIN_E2E_CONFIG (written by CMake), so the tests know what the build knows.
"""

import itertools
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LAUNCHER = os.path.join(HERE, "launch.py")
PYTHON = "/usr/bin/python3"
BANNER = "velorin e2e launcher"

POLL_SECONDS = 0.01
SETTLE_SECONDS = 0.03

_counter = itertools.count()


def config():
    """The build's facts: binaries, the dedication, whether sanitizers are on."""
    path = os.environ.get("VELORIN_E2E_CONFIG")
    if not path:
        raise RuntimeError("VELORIN_E2E_CONFIG names no file; run the tests through CTest")
    with open(path, encoding="utf-8") as source:
        return json.load(source)


class Key(str):
    """A key by its tmux name, e.g. Key("Enter"), Key("C-c"), Key("F1")."""


ENTER = Key("Enter")
ESCAPE = Key("Escape")
BACKSPACE = Key("BSpace")
LEFT = Key("Left")
RIGHT = Key("Right")
HOME = Key("Home")
END = Key("End")
DELETE = Key("DC")
CTRL_C = Key("C-c")
CTRL_Z = Key("C-z")
CTRL_BACKSLASH = Key("C-\\")


def F(number):
    return Key(f"F{number}")


class Timeout(AssertionError):
    pass


# The terminal's line-drawing set (selected by SO) as the characters it shows.
LINE_DRAWING = {
    "q": "─", "x": "│", "l": "┌", "k": "┐", "m": "└", "j": "┘",
    "t": "├", "u": "┤", "v": "┴", "w": "┬", "n": "┼",
}
_ESCAPE = re.compile(r"\x1b\[[0-9;:?]*[A-Za-z]|\x1b[()][0-9A-Za-z]")


def _shown(row):
    """A row of `capture-pane -e` as its characters: attribute escapes go,
    line-drawing cells become box characters."""
    out = []
    drawing = False
    index = 0
    while index < len(row):
        char = row[index]
        if char == "\x1b":
            match = _ESCAPE.match(row, index)
            if match:
                if match.group() in ("\x1b[0m", "\x1b[m"):
                    drawing = False
                index = match.end()
                continue
        if char == "\x0e":
            drawing = True
        elif char == "\x0f":
            drawing = False
        else:
            out.append(LINE_DRAWING.get(char, char) if drawing else char)
        index += 1
    return "".join(out)


class Terminal:
    """A tmux pane of the given size with velorin (or a shell) in it;
    options are tmux settings for it, e.g. "alternate-screen off"."""

    def __init__(self, width=80, height=25, options=()):
        self.width = width
        self.height = height
        self.dir = tempfile.mkdtemp(prefix=f"velorin-e2e-{os.getpid()}-{next(_counter)}-")
        self.socket = os.path.join(self.dir, "tmux")  # removed with the folder
        self.settings = "/dev/null"
        if options:
            self.settings = self.path("tmux.conf")
            with open(self.settings, "w", encoding="utf-8") as out:
                out.writelines(f"set -g {option}\n" for option in options)
        self._env = dict(os.environ)
        self._env.pop("TMUX", None)
        self._env["LC_ALL"] = "C.UTF-8"  # tmux reads and writes the pane as UTF-8
        self._started = False
        self._launched = False  # velorin runs under the launcher, which records its end

    # -- life cycle ---------------------------------------------------------

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self._started:
            self.tmux("kill-server", check=False)
            self._started = False
            # The launcher outlives the pane to record how velorin ended: the
            # folder goes once it has, or the record would outlive the folder.
            if self._launched:
                try:
                    self._wait_for_file("result", 5.0)
                except Timeout:
                    pass
        shutil.rmtree(self.dir, ignore_errors=True)

    def tmux(self, *args, check=True):
        result = subprocess.run(
            ["tmux", "-S", self.socket, "-f", self.settings, *args],
            capture_output=True,
            text=True,
            env=self._env,
            check=False,
        )
        if check and result.returncode != 0:
            raise RuntimeError(f"tmux {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def _new_session(self, command, env):
        settings = [arg for name, value in env.items() for arg in ("-e", f"{name}={value}")]
        self.tmux(
            "new-session", "-d", "-s", "main", "-x", str(self.width), "-y", str(self.height),
            *settings, *command,
        )
        self._started = True

    def start(self, binary=None, args=(), *, env=None, unset=(), stdin=None, stdout=None,
              ignore_signals=(), wrapper=()):
        """Starts velorin under the launcher.

        env/unset change velorin's environment (default: a UTF-8 locale);
        stdin/stdout name files to use instead of the terminal; ignore_signals
        lists signal names velorin inherits as ignored (e.g. "SIGHUP" as under
        nohup); wrapper is a command prefix such as valgrind.
        """
        binary = binary or config()["binary"]
        # A UTF-8 locale; the leak checker of the sanitizer build reports
        # only leaks, not the library leak it was told to ignore.
        settings = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "LSAN_OPTIONS": "print_suppressions=0"}
        settings.update(env or {})
        if wrapper:  # the launcher execs without a path search
            wrapper = [shutil.which(wrapper[0]) or wrapper[0], *wrapper[1:]]
        plan = {
            "dir": self.dir,
            "argv": [*wrapper, binary, *args],
            "set": settings,
            "unset": list(unset),
            "stdin": stdin,
            "stdout": stdout,
            "stderr": self.path("stderr"),
            "ignore_signals": list(ignore_signals),
        }
        with open(self.path("plan.json"), "w", encoding="utf-8") as out:
            json.dump(plan, out)
        self._new_session([PYTHON, LAUNCHER, self.path("plan.json")], {})
        self._launched = True
        self.wait_for(lambda rows: rows[0].rstrip() != "", timeout=5, settle=False)
        return self

    def start_shell(self):
        """An interactive bash with job control and the prompt "$ "."""
        self._new_session(
            ["bash", "--norc", "--noprofile", "-i"],
            {"PS1": "$ ", "HISTFILE": "/dev/null", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"},
        )
        self.wait_for(lambda rows: rows[0].startswith("$ "))
        return self

    def path(self, name):
        return os.path.join(self.dir, name)

    # -- typing -------------------------------------------------------------

    def send(self, *keys):
        """Types the keys: plain strings literally (UTF-8), Key values by name."""
        for key in keys:
            if isinstance(key, Key):
                self.tmux("send-keys", "-t", "main", str(key))
            elif key:
                self.tmux("send-keys", "-t", "main", "-l", "--", key)

    def send_bytes(self, data):
        """Types raw bytes, as a terminal of another type sends its keys."""
        self.tmux("send-keys", "-t", "main", "-H", *[f"{byte:02x}" for byte in data])

    def send_line(self, text):
        self.send(text, ENTER)

    def resize(self, width, height):
        self.tmux("resize-window", "-t", "main", "-x", str(width), "-y", str(height))
        self.width = width
        self.height = height

    def close_terminal(self):
        """The terminal goes away, as when its window is closed."""
        self.tmux("kill-session", "-t", "main", check=False)

    # -- looking ------------------------------------------------------------

    def screen(self):
        """The pane as a list of rows, each exactly as wide as the pane.
        Cells the terminal draws with its line-drawing set come out as the
        Unicode box characters they show (e.g. "─"), so they differ from the
        plain letters that select them."""
        text = self.tmux("capture-pane", "-p", "-e", "-N", "-t", "main")
        rows = [_shown(row) for row in text.split("\n")[: self.height]]
        rows += [""] * (self.height - len(rows))
        return [row.ljust(self.width) for row in rows]

    def cursor(self):
        """(row, column, visible) of the pane's cursor, counted from 1."""
        x, y, flag = self.tmux(
            "display-message", "-p", "-t", "main", "#{cursor_x} #{cursor_y} #{cursor_flag}"
        ).split()
        return int(y) + 1, int(x) + 1, flag == "1"

    def scroll_region(self):
        """(top, bottom) rows of the pane's scroll region, counted from 1."""
        upper, lower = self.tmux(
            "display-message", "-p", "-t", "main", "#{scroll_region_upper} #{scroll_region_lower}"
        ).split()
        return int(upper) + 1, int(lower) + 1

    def history_size(self):
        """The rows the pane keeps above its screen, scrolled off its top."""
        return int(self.tmux("display-message", "-p", "-t", "main", "#{history_size}"))

    def wait_for(self, what, timeout=5.0, settle=True):
        """Polls until `what` (a text on the screen, or a predicate of the
        rows) holds and the screen has stopped changing; returns the rows."""
        predicate = what if callable(what) else (lambda rows: any(what in row for row in rows))
        deadline = time.monotonic() + timeout
        rows = self.screen()
        while True:
            if predicate(rows):
                if not settle:
                    return rows
                time.sleep(SETTLE_SECONDS)
                again = self.screen()
                if again == rows:
                    return rows
                rows = again
                continue
            if time.monotonic() > deadline:
                raise Timeout(f"waited {timeout} s for {what!r}; the screen is:\n" +
                              "\n".join(rows))
            time.sleep(POLL_SECONDS)
            rows = self.screen()

    # -- results ------------------------------------------------------------

    def _wait_for_file(self, name, timeout):
        deadline = time.monotonic() + timeout
        while not os.path.exists(self.path(name)):
            if time.monotonic() > deadline:
                raise Timeout(f"velorin did not end within {timeout} s")
            time.sleep(POLL_SECONDS)
        with open(self.path(name), encoding="utf-8") as source:
            return source.read()

    def result(self, timeout=5.0):
        return json.loads(self._wait_for_file("result", timeout))

    def exit_status(self, timeout=5.0):
        """Velorin's exit status once it has ended; 128 + n after signal n."""
        return self.result(timeout)["status"]

    def cpu_seconds(self, timeout=5.0):
        return self.result(timeout)["cpu"]

    def running(self):
        return not os.path.exists(self.path("result"))

    def pid(self, timeout=5.0):
        return int(self._wait_for_file("pid", timeout))

    def kill(self, number):
        os.kill(self.pid(), number)

    def bytes_read(self):
        """What velorin has read so far, in bytes (rchar of /proc/<pid>/io)."""
        with open(f"/proc/{self.pid()}/io", encoding="ascii") as source:
            return int(source.readline().split()[1])

    def waiting_for_input(self):
        """Velorin is asleep (state S), as while it waits for the next key."""
        with open(f"/proc/{self.pid()}/stat", encoding="ascii") as source:
            return source.read().rsplit(")", 1)[1].split()[0] == "S"

    def in_key_wait(self):
        """Velorin blocks in its own wait for input (a poll of the terminal
        and its wake pipe), not in the terminal library's short wait for the
        rest of an escape sequence."""
        with open(f"/proc/{self.pid()}/syscall", encoding="ascii") as source:
            fields = source.read().split()
        polls = ("7", "271")  # poll and ppoll on x86-64
        return len(fields) > 2 and fields[0] in polls and int(fields[2], 16) == 2

    def wait_until_key_wait(self, total, timeout=5.0):
        """Polls until velorin has read `total` bytes in all and waits for
        more in its own wait: whatever it makes of them, it has made."""
        deadline = time.monotonic() + timeout
        while self.bytes_read() < total or not self.in_key_wait():
            if time.monotonic() > deadline:
                raise Timeout(f"velorin did not read {total} bytes and wait within {timeout} s")
            time.sleep(POLL_SECONDS)

    def behind_its_back(self, data):
        """Writes bytes to the pane as if the terminal had done it itself."""
        tty = self.tmux("display-message", "-p", "-t", "main", "#{pane_tty}").strip()
        with open(tty, "wb", buffering=0) as out:
            out.write(data)

    def garble(self):
        """Blanks the pane behind velorin's back, as a terminal re-attached
        to a detached session starts out; returns once the pane is blank."""
        self.behind_its_back(b"\x1b[H\x1b[2J")
        self.wait_for(lambda rows: all(not row.strip() for row in rows))

    def wait_until_read(self, total, timeout=5.0):
        """Polls until velorin has read `total` bytes in all and waits again:
        with a count taken before typing, proof that the keys have reached the
        program and it has done what it does with them."""
        deadline = time.monotonic() + timeout
        while self.bytes_read() < total or not self.waiting_for_input():
            if time.monotonic() > deadline:
                raise Timeout(f"velorin did not read {total} bytes within {timeout} s")
            time.sleep(POLL_SECONDS)

    def stderr(self):
        self.result()
        with open(self.path("stderr"), encoding="utf-8", errors="replace") as source:
            return source.read()

    def stty_before(self):
        return self._wait_for_file("stty-before", 5.0)

    def stty_after(self):
        self.result()
        return self._wait_for_file("stty-after", 1.0)

    def stty_stopped(self, number=1, timeout=5.0):
        return self._wait_for_file(f"stty-stopped-{number}", timeout)

    def input_after(self):
        """What the launcher, standing in for the shell, has read from the
        terminal since velorin ended."""
        self.result()
        try:
            with open(self.path("input-after"), encoding="utf-8", errors="replace") as source:
                return source.read()
        except FileNotFoundError:
            return ""

    def banner_screen(self):
        """The pane as the launcher left it before velorin started."""
        return [BANNER.ljust(self.width)] + [" " * self.width] * (self.height - 1)


def needs_tmux():
    """CTest counts exit status 77 as a skipped test."""
    if shutil.which("tmux") is None:
        print("tmux is not installed (scripts/setup installs it)", file=sys.stderr)
        sys.exit(77)


def without_size(stty_text):
    """`stty -a` without the rows and columns, for tests that resize."""
    return re.sub(r"rows \d+; columns \d+;", "", stty_text)


__all__ = [
    "Terminal", "Key", "F", "ENTER", "ESCAPE", "BACKSPACE", "LEFT", "RIGHT", "HOME", "END",
    "DELETE", "CTRL_C", "CTRL_Z", "CTRL_BACKSLASH", "Timeout", "config", "needs_tmux",
    "without_size",
]
