#!/usr/bin/python3
"""The real terminal against the virtual console: random whole sessions from
a seed, each played in process by velorin_replay (the screen and cursor the
program means at every wait for a key) and by the real binary under a
terminal emulator, tmux or pyte over a pty. At every wait the emulator's
screen, once settled, must be the expected one: every row and the cursor
position, and the cursor's visibility where the terminal type can hide it;
its scroll region must be the whole screen then and after the session, the
exit status 0, standard error empty and the bytes printed, into a file or
through a command, the replay's bytes.

    scripts/soak 500                  500 sessions per TERM, on both emulators
    scripts/soak 1 --terms vt100 --emulators pyte --seed 48     one of them again

A session's keys depend only on its seed and the terminal type (whose entry
says which keys it has), so a failure is replayed by its seed.
"""

import argparse
import concurrent.futures
import fcntl
import functools
import json
import os
import pty
import random
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.dont_write_bytecode = True  # keep the source folder clean

from velorin_session import FIELDS, INPUT_COLUMN, PAUSE, PROMPT, ROWS
from velorin_tmux import Terminal, config

TERMS = ("tmux-256color", "xterm-256color", "screen", "vt100", "linux")
SIZES = ((80, 25), (132, 43))
EMULATORS = ("tmux", "pyte")

POLL_SECONDS = 0.005
SETTLE_SECONDS = 0.03

# The builds a session prints with (tests/e2e/CMakeLists.txt): into a file, or
# through a command that adds every report to the same file.
PRINTER_BUILDS = {"file": "file", "command": "command_appends"}

# The field (1 to 11) whose answer is typed on a screen row (1 to 25).
FIELD_ROWS = {row: number for number, (_, row) in enumerate(FIELDS, start=1)}

# The keys velorin_replay knows by name, with the terminfo capability of the
# bytes the terminal sends for them; the others are always the same bytes.
CAPABILITIES = {
    "backspace": "kbs", "up": "kcuu1", "down": "kcud1", "left": "kcub1", "right": "kcuf1",
    "home": "khome", "end": "kend", "insert": "kich1", "delete": "kdch1", "pageup": "kpp",
    "pagedown": "knp", **{f"f{number}": f"kf{number}" for number in range(1, 13)},
}
FIXED_KEYS = {"enter": b"\r", "escape": b"\x1b", "tab": b"\t", "ctrl-u": b"\x15",
              "ctrl-l": b"\x0c"}


class Mismatch(AssertionError):
    pass


# -- the terminal type --------------------------------------------------------

_TERMINFO = """
import curses, json, sys
curses.setupterm(sys.argv[1], 1)
print(json.dumps({name: (curses.tigetstr(name) or b"").decode("latin-1") for name in sys.argv[2:]}))
"""


@functools.lru_cache(maxsize=None)
def terminal_type(term):
    """The keys of the entry as {name: bytes} and whether it can hide the
    cursor. Each entry is read in a process of its own: the curses module
    reads only the first entry it is given."""
    names = sorted(set(CAPABILITIES.values())) + ["civis"]
    output = subprocess.run([sys.executable, "-c", _TERMINFO, term, *names], check=True,
                            capture_output=True, text=True).stdout
    values = {name: text.encode("latin-1") for name, text in json.loads(output).items()}
    keys = dict(FIXED_KEYS)
    for key, name in CAPABILITIES.items():
        if values[name]:
            keys[key] = values[name]
    return keys, bool(values["civis"])


# -- expected screens ---------------------------------------------------------

class Wait:
    """The screen the program shows while it waits for a key."""

    def __init__(self, taken, row, column, visible, rows):
        self.taken = taken  # keys of the session taken before this wait
        self.cursor = (row, column, visible)
        self.rows = rows

    def at_pause(self):
        return self.rows[15].rstrip() == PAUSE and self.cursor[:2] == (16, len(PAUSE) + 1)

    def at_prompt(self):
        row, column, _ = self.cursor
        return self.rows[row - 1].rstrip() == PROMPT.rstrip() and column == len(PROMPT) + 1

    def field(self):
        """The form's field being asked (1 to 11), or None."""
        row, column, _ = self.cursor
        if column != INPUT_COLUMN or not self.rows[0].startswith("V E L O R I N"):
            return None
        return FIELD_ROWS.get(row)


class Replay:
    """velorin_replay as a partner: it shows a wait, the caller answers with
    keys, and so on until the program ends."""

    def __init__(self, printed):
        self._process = subprocess.Popen([config()["replay"], printed], stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, text=True, encoding="utf-8")
        self.status = None

    def next(self):
        """The next wait, or None once the program has ended (status set)."""
        header = self._process.stdout.readline().split()
        if header and header[0] == "end":
            self.status = int(header[1])
            self._process.wait()
            return None
        if len(header) != 5 or header[0] != "wait":
            raise RuntimeError(f"velorin_replay: unexpected output {header!r}")
        rows = [self._process.stdout.readline().rstrip("\n") for _ in range(ROWS)]
        taken, row, column, visible = (int(field) for field in header[1:])
        return Wait(taken, row, column, visible == 1, rows)

    def send(self, keys):
        for key in keys:
            self._process.stdin.write(f"key {key.name}\n" if isinstance(key, Named) else
                                      f"text {key}\n")
        self._process.stdin.write("\n")
        self._process.stdin.flush()

    def close(self):
        if self._process.poll() is None:
            self._process.kill()
            self._process.wait()
        self._process.stdin.close()
        self._process.stdout.close()


class Named:
    """A key by its name, e.g. Named("f1"); a plain one-character string is a
    typed character."""

    def __init__(self, name):
        self.name = name

    def __repr__(self):
        return f"<{self.name}>"


# -- random sessions ----------------------------------------------------------

# Births whose aspect listings are long: 48 to 60 lines, so that screen mode
# pauses three or four times in the listing and print mode scrolls it far.
# Date, time, zone, daylight saving, longitude and latitude as typed.
LONG_LISTINGS = [
    ("24.6.1885", "9.14", "-7", "", "113.37", "-12.00"),     # 60 lines
    ("12.5.1955", "12.02", "-5", "", "-128.31", "-61.04"),   # 58
    ("5.9.2019", "15.13", "-10", "", "-143.10", "-29.48"),   # 56
    ("14.11.1966", "23.57", "1", "", "148.53", "30.52"),     # 56
    ("1.2.1841", "20.59", "1", "", "-115.31", "48.42"),      # 56
    ("20.8.2066", "11.45", "-5", "", "-71.58", "-8.18"),     # 54
    ("13.2.2039", "11.07", "-11", "", "30.37", "22.51"),     # 54
    ("8.8.1808", "14.38", "-9", "", "66.15", "63.39"),       # 52
    ("16.11.1857", "17.49", "5", "", "-76.40", "-55.39"),    # 50
    ("14.1.2050", "6.49", "5", "", "125.09", "-4.34"),       # 50
    ("18.5.2064", "11.21", "-7", "", "81.50", "-31.20"),     # 48
    ("1.3.1866", "10.48", "-2", "", "-97.16", "32.12"),      # 48
]


# The fields a birth of LONG_LISTINGS answers.
LONG_FIELDS = (2, 3, 4, 5, 7, 8)


def _days(month, year):
    if month == 2:
        return 29 if year % 4 == 0 and year not in (1800, 1900) else 28
    return 30 if month in (4, 6, 9, 11) else 31


def _minutes(rng):
    return f"{rng.randint(0, 59):02d}"


class SessionPlan:
    """Chooses the keys of a whole session from what the program shows: the
    answers of the form (valid and rejected ones for every field), the keys at
    the pauses and at the closing prompt."""

    def __init__(self, seed, keys):
        self.rng = random.Random(seed)
        self.keys = keys  # the key names the terminal type has
        self.reports_left = self.rng.choice((1, 1, 2, 2, 3))
        self.restarts_left = self.rng.choice((0, 0, 1, 2))
        self.cycle = {}
        self.covered = set()  # what the session does, as in Session.covered

    # The field answers: (valid answers, rejected answers), each a function
    # of the random generator.
    def _name(self, rng):
        names = ["Anna", "", "Jean-Luc Picard", "Łódź Zürich", "O'Neil", " spaced  out ",
                 "x" * 49, "A very long name that the form cuts off at its limit"]
        return rng.choice(names), None

    def _date(self, rng):
        year = rng.randint(1800, 2099)
        month = rng.randint(1, 12)
        day = rng.randint(1, _days(month, year))
        valid = rng.choice((f"{day}.{month}.{year}", f"{day:02d}.{month:02d}.{year}",
                            "29.02.2000", "31.12.2099", "1.1.1800"))
        rejected = rng.choice(("1.1.50", "31.04.1950", "29.02.1900", "1.1.1799", "1.1.2100",
                               "1-1-1950", "1.1.1950.", "", "32.1.2000", "0.1.2000",
                               "1.13.2000", "ab.cd.efgh"))
        return valid, rejected

    def _time(self, rng):
        valid = rng.choice((f"{rng.randint(0, 23)}.{_minutes(rng)}", "", "23.59", "0", ".",
                            "7"))
        rejected = rng.choice(("24", "12.60", "12.6", "-1", "12:30", " 12", "x"))
        return valid, rejected

    def _zone(self, rng):
        hours = rng.randint(-11, 11)
        valid = rng.choice((f"{hours}.{rng.choice(('00', '15', '30', '45'))}", "", "-5.30",
                            "5.45", "-12", "12", "0"))
        rejected = rng.choice(("12.30", "+1", "13", "-13", "5.60", "a"))
        return valid, rejected

    def _saving(self, rng):
        valid = rng.choice(("", "0", "1", "0.30", "1.3", "2.00", "abc", "2"))
        rejected = rng.choice(("0.5", "1.5", "3", " 1"))
        return valid, rejected

    def _place(self, rng):
        return rng.choice(("", "", "Bern", "São Paulo", "Reykjavík", "Kraków, Małopolska")), None

    def _longitude(self, rng):
        valid = rng.choice((f"{rng.choice(('', '-'))}{rng.randint(0, 179)}.{_minutes(rng)}",
                            "180", "-180", "4.54", "-73.59"))
        if self.cycle.get("place") == "":
            valid = rng.choice((valid, ""))
        rejected = rng.choice(("180.30", "181", "12.60", "x", "1 2"))
        if self.cycle.get("place") != "":
            rejected = rng.choice((rejected, ""))
        return valid, rejected

    def _latitude(self, rng):
        valid = rng.choice((f"{rng.choice(('', '-'))}{rng.randint(0, 66)}.{_minutes(rng)}",
                            "67", "-67", "0"))
        if self.cycle.get("place") == "":
            valid = rng.choice((valid, ""))
        rejected = rng.choice(("67.01", "68", "12.70", "N52"))
        return valid, rejected

    def _house_system(self, rng):
        return rng.choice(("", "p", "P", "k", "K", "e", "E")), rng.choice(("x", "pl", " p"))

    def _output(self, rng):
        return self.cycle["mode"], rng.choice(("x", "sp", " s"))

    def _data_correct(self, rng):
        if self.restarts_left > 0 and rng.random() < 0.3:
            self.restarts_left -= 1
            self.covered.add(("restart", "at data correct"))
            return rng.choice(("n", "N", "no", "yes", " y", "x")), None
        self.covered.add(("report", "print" if self.cycle["mode"] in "pP" else "screen"))
        return rng.choice(("", "y", "Y")), None

    FIELDS = (None, _name, _date, _time, _zone, _saving, _place, _longitude, _latitude,
              _house_system, _output, _data_correct)

    def _typed(self, text):
        """The keys that type the text, at times with a slip mended by the
        editing keys."""
        rng = self.rng
        keys = list(text)
        if len(text) >= 2 and rng.random() < 0.25:
            cut = rng.randint(1, len(text) - 1)
            choice = rng.randrange(4)
            if choice == 0 and "backspace" in self.keys:  # a wrong character rubbed out
                keys = list(text[:cut]) + ["#", Named("backspace")] + list(text[cut:])
            elif choice == 1 and "home" in self.keys:  # the start typed last
                keys = list(text[cut:]) + [Named("home")] + list(text[:cut])
            elif choice == 2 and "left" in self.keys:  # a character left out, put back
                keys = (list(text[:cut - 1]) + list(text[cut:]) +
                        [Named("left")] * (len(text) - cut) + [text[cut - 1]])
                if "end" in self.keys:
                    keys.append(Named("end"))
            elif choice == 3:  # a wrong start cleared with Ctrl-U
                keys = ["9", "9", Named("ctrl-u")] + keys
        return keys

    def _any_key(self):
        """A key for a pause: letters, digits, Enter, Escape, function and
        cursor keys, whatever the terminal has."""
        rng = self.rng
        kind = rng.randrange(5)
        if kind == 0:
            return rng.choice("abcdefghijklmnopqrstuvwxyzNYy0123456789 ")
        if kind == 1:
            return Named(rng.choice(("enter", "escape", "tab", "backspace")))
        if kind == 2:
            return Named(rng.choice([f"f{n}" for n in range(1, 13) if f"f{n}" in self.keys]))
        names = [name for name in ("up", "down", "left", "right", "home", "end", "insert",
                                   "delete", "pageup", "pagedown") if name in self.keys]
        return Named(rng.choice(names))

    def _start_cycle(self):
        rng = self.rng
        self.cycle = {"mode": rng.choice(("", "s", "S", "p", "P")), "long": None}
        if LONG_LISTINGS and rng.random() < 0.4:
            self.cycle["long"] = rng.choice(LONG_LISTINGS)

    def answer(self, wait):
        """The keys for the wait, or raises when the screen is none the plan
        knows."""
        rng = self.rng
        if wait.at_pause():
            return [self._any_key()]
        if wait.at_prompt():
            self.reports_left -= 1
            if self.reports_left <= 0:
                return [rng.choice("nN")]
            restart = self._any_key()
            while isinstance(restart, str) and restart in "nN":
                restart = self._any_key()
            self.covered.add(("restart", "at the closing prompt"))
            return [restart]
        field = wait.field()
        if field is None:
            raise RuntimeError("a wait that is no field, pause or prompt:\n" +
                               "\n".join(wait.rows))
        if field == 1:
            self._start_cycle()
        valid, rejected = SessionPlan.FIELDS[field](self, rng)
        long = self.cycle["long"]
        if long and field in LONG_FIELDS:
            valid = long[LONG_FIELDS.index(field)]
        text = rejected if rejected is not None and rng.random() < 0.25 else valid
        if field == 6:
            self.cycle["place"] = text
        return self._typed(text) + [Named("enter")]


class Session:
    """A whole session: the seed, the terminal size, the printer build and
    the waits with the keys that answer each."""

    def __init__(self, seed, term, size=None, *, stale_size=False, repaint=False):
        """stale_size: LINES and COLUMNS in the environment claim 80x24, as a
        shell that missed a resize leaves them; repaint: at every wait the
        emulator's screen is blanked behind velorin's back and Ctrl-L must
        bring the same screen back, and the keys answering it start with
        Ctrl-L, which is no key there either."""
        self.seed = seed
        self.term = term
        self.environment = {"LINES": "24", "COLUMNS": "80"} if stale_size else {}
        self.repaint = repaint
        keys, self.hides_cursor = terminal_type(term)
        self.key_bytes = keys
        rng = random.Random(f"{seed} size")
        self.size = size or rng.choice(SIZES)
        self.printer = rng.choice(("file", "command"))
        self.dir = tempfile.mkdtemp(prefix=f"velorin-differential-{seed}-")
        self.steps = []  # (wait, keys answering it)
        plan = SessionPlan(seed, set(keys))
        try:
            self._play(plan)
        except BaseException:
            self.close()
            raise
        # ("size", (columns, rows)), ("report", "screen" or "print"),
        # ("restart", where) and ("printer", "file" or "command"), the last
        # only when a report went to the printer
        self.covered = {("size", self.size)} | plan.covered
        if ("report", "print") in plan.covered:
            self.covered.add(("printer", self.printer))

    def _play(self, plan):
        """The waits of the session on the virtual console, each answered as
        the plan chooses from its screen."""
        replay = Replay(os.path.join(self.dir, "printed"))
        try:
            wait = replay.next()
            while wait is not None:
                if len(self.steps) > 1000:
                    raise RuntimeError(f"seed {self.seed}: the session does not end")
                answer = plan.answer(wait)
                if self.repaint:
                    answer = [Named("ctrl-l")] + answer
                self.steps.append((wait, answer))
                replay.send(answer)
                wait = replay.next()
        finally:
            replay.close()
        if replay.status != 0:
            raise RuntimeError(f"seed {self.seed}: velorin_replay ended with status "
                               f"{replay.status}")
        with open(os.path.join(self.dir, "printed"), "rb") as printed:
            self.printed = printed.read()

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def bytes_of(self, keys):
        out = bytearray()
        for key in keys:
            out += self.key_bytes[key.name] if isinstance(key, Named) else key.encode("utf-8")
        return bytes(out)

    def describe(self):
        settings = "".join(f", {name}={value}" for name, value in self.environment.items())
        repaint = ", blanked and Ctrl-L at every wait" if self.repaint else ""
        return (f"seed {self.seed}, TERM={self.term}, {self.size[0]}x{self.size[1]}"
                f"{settings}{repaint}")


# -- the emulators ------------------------------------------------------------

class TmuxEmulator:
    """The real binary in a tmux pane; keys as the bytes of the TERM's entry
    (tmux would translate its key names for its own terminal type only)."""

    name = "tmux"

    def __init__(self, session, binary):
        width, height = session.size
        self.height = height
        self.term = Terminal(width, height)
        self.term.start(binary, env={"TERM": session.term, **session.environment})
        self.output = self.term.path("output")
        # Every byte velorin writes, to know that it has answered a key.
        self.term.tmux("pipe-pane", "-t", "main", "-o", f"cat >> '{self.output}'")

    def output_size(self):
        try:
            return os.stat(self.output).st_size
        except FileNotFoundError:
            return 0

    def has_taken(self, total):
        try:
            return self.term.bytes_read() >= total and self.term.waiting_for_input()
        except OSError:  # velorin has ended
            return False

    def bytes_read(self):
        return self.term.bytes_read()

    def send(self, data):
        args = []
        for start in range(0, len(data), 64):
            args += [";", "send-keys", "-t", "main", "-H",
                     *(f"{byte:02x}" for byte in data[start:start + 64])]
        self.term.tmux(*args[1:])

    def snapshot(self):
        return self.term.screen(), self.term.cursor()

    def garble(self):
        self.term.garble()

    def scroll_region(self):
        upper, lower = self.term.tmux("display-message", "-p", "-t", "main",
                                      "#{scroll_region_upper} #{scroll_region_lower}").split()
        return int(upper) + 1, int(lower) + 1

    def finish(self, timeout):
        status = self.term.exit_status(timeout)
        with open(self.term.path("stderr"), encoding="utf-8", errors="replace") as err:
            return status, err.read()

    def printed(self):
        return _read_printed(self.term.path("printer.txt"))

    def close(self):
        self.term.close()


class PyteScreen:
    """pyte's screen with what the terminal types' entries use beyond it:
    repeating a character (rep), scrolling by a count (indn, rin), answers to
    status requests, and the line feed below a scroll region, which stays on
    the bottom row as on a real terminal."""

    def __init__(self, width, height, answer):
        import pyte

        class Screen(pyte.Screen):
            last = " "

            def draw(self, data):
                if data:
                    self.last = data[-1]
                super().draw(data)

            def repeat_last(self, count=1, *args, **kwargs):
                super().draw(self.last * max(count, 1))

            def scroll_up(self, count=1, *args, **kwargs):
                top, bottom = self.margins or (0, self.lines - 1)
                for _ in range(max(count, 1)):
                    for y in range(top, bottom):
                        self.buffer[y] = self.buffer[y + 1]
                    self.buffer.pop(bottom, None)
                self.dirty.update(range(self.lines))

            def scroll_down(self, count=1, *args, **kwargs):
                top, bottom = self.margins or (0, self.lines - 1)
                for _ in range(max(count, 1)):
                    for y in range(bottom, top, -1):
                        self.buffer[y] = self.buffer[y - 1]
                    self.buffer.pop(top, None)
                self.dirty.update(range(self.lines))

            def index(self):
                top, bottom = self.margins or (0, self.lines - 1)
                if self.cursor.y > bottom:  # below the region: nothing scrolls
                    self.cursor.y = min(self.cursor.y + 1, self.lines - 1)
                    return
                super().index()

            def write_process_input(self, data):
                answer(data.encode("utf-8"))

        class Stream(pyte.ByteStream):
            csi = dict(pyte.ByteStream.csi, b="repeat_last", S="scroll_up", T="scroll_down")

        self.screen = Screen(width, height)
        self.stream = Stream(self.screen)


class PyteEmulator:
    """The real binary on a pty whose output pyte reads; keys are the bytes
    of the TERM's entry written to the pty."""

    name = "pyte"

    def __init__(self, session, binary):
        width, height = session.size
        self.dir = session.dir
        self.received = 0
        self.log = open(os.path.join(self.dir, "output"), "wb")
        pid, fd = pty.fork()
        if pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", height, width, 0, 0))
                # What a shell gives a command: default signal actions.
                for number in (signal.SIGPIPE, signal.SIGXFSZ, signal.SIGINT, signal.SIGQUIT,
                               signal.SIGTSTP, signal.SIGHUP):
                    signal.signal(number, signal.SIG_DFL)
                os.dup2(os.open(os.path.join(self.dir, "stderr"),
                                os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), 2)
                os.chdir(self.dir)
                env = {name: value for name, value in os.environ.items()
                       if name not in ("LINES", "COLUMNS", "TMUX")}
                env.update({"TERM": session.term, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
                            "LSAN_OPTIONS": "print_suppressions=0", **session.environment})
                os.execve(binary, [binary], env)
            finally:
                os._exit(127)
        self.pid = pid
        self.fd = fd
        os.set_blocking(fd, False)
        self.emulator = PyteScreen(width, height, self.send)
        self.status = None

    def _read(self, timeout):
        """Feeds what velorin writes within the timeout to the screen; the
        number of bytes, or -1 once the pty is closed."""
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return 0
        try:
            data = os.read(self.fd, 65536)
        except BlockingIOError:
            return 0
        except OSError:  # EIO: the program has ended and the pty is closed
            return -1
        if not data:
            return -1
        self.received += len(data)
        self.log.write(data)
        self.emulator.stream.feed(data)
        return len(data)

    def output_size(self):
        self._read(0)
        return self.received

    def bytes_read(self):
        """What velorin has read so far, in bytes (rchar of /proc/<pid>/io)."""
        with open(f"/proc/{self.pid}/io", encoding="ascii") as source:
            return int(source.readline().split()[1])

    def has_taken(self, total):
        """Velorin has read `total` bytes in all and sleeps again, as in its
        wait for the next key."""
        try:
            if self.bytes_read() < total:
                return False
            with open(f"/proc/{self.pid}/stat", encoding="ascii") as source:
                return source.read().rsplit(")", 1)[1].split()[0] == "S"
        except OSError:  # velorin has ended
            return False

    def send(self, data):
        while data:
            try:
                written = os.write(self.fd, data)
            except BlockingIOError:
                select.select([], [self.fd], [], 1.0)
                continue
            data = data[written:]

    def garble(self):
        self.emulator.stream.feed(b"\x1b[H\x1b[2J")

    def snapshot(self):
        self._read(POLL_SECONDS)
        screen = self.emulator.screen
        return (list(screen.display),
                (screen.cursor.y + 1, screen.cursor.x + 1, not screen.cursor.hidden))

    def scroll_region(self):
        screen = self.emulator.screen
        top, bottom = screen.margins or (0, screen.lines - 1)
        return top + 1, bottom + 1

    def finish(self, timeout):
        deadline = time.monotonic() + timeout
        while self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
                if self.status < 0:
                    self.status = 128 - self.status
            elif time.monotonic() > deadline:
                raise Mismatch(f"velorin did not end within {timeout} s")
            self._read(POLL_SECONDS)
        while self._read(0.05) > 0:  # the last bytes still in the pty
            pass
        with open(os.path.join(self.dir, "stderr"), encoding="utf-8", errors="replace") as err:
            return self.status, err.read()

    def printed(self):
        return _read_printed(os.path.join(self.dir, "printer.txt"))

    def close(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except OSError:
                pass
            self.status = -1
        os.close(self.fd)
        self.log.close()


def _read_printed(path):
    """The printer file's bytes; none when nothing was printed."""
    try:
        with open(path, "rb") as paper:
            return paper.read()
    except FileNotFoundError:
        return b""


EMULATOR_CLASSES = {"tmux": TmuxEmulator, "pyte": PyteEmulator}


# -- comparing ----------------------------------------------------------------

def expected_screen(wait, size, hides_cursor):
    """The wait as the emulator must show it: the 80x25 area at the top left,
    the rest blank; the cursor's visibility only where the TERM can hide it."""
    width, height = size
    rows = [row.ljust(width) for row in wait.rows] + [" " * width] * (height - ROWS)
    row, column, visible = wait.cursor
    return rows, (row, column, visible if hides_cursor else None)


def shown_screen(snapshot, hides_cursor):
    rows, (row, column, visible) = snapshot
    return rows, (row, column, visible if hides_cursor else None)


def difference(expected, shown):
    rows, cursor = expected
    shown_rows, shown_cursor = shown
    lines = []
    for number, (want, got) in enumerate(zip(rows, shown_rows), start=1):
        if want != got:
            lines.append(f"  row {number:2d} expected |{want.rstrip()}|")
            lines.append(f"         shown    |{got.rstrip()}|")
    if cursor != shown_cursor:
        lines.append(f"  cursor (row, column, visible) expected {cursor}, shown {shown_cursor}")
    lines.append("  the whole screen shown:")
    lines += [f"  {number:2d} |{row}|" for number, row in enumerate(shown_rows, start=1)]
    return "\n".join(lines)


def await_screen(emulator, expected, hides_cursor, timeout, since=None, taken=None):
    """Polls until the emulator shows the expected screen and has written
    nothing more for a while. `since` is the output size before the keys were
    sent and `taken` what velorin will have read in all once it has read them:
    the program must have answered the keys first, by writing, or, when the
    screen they lead to is the one it shows already, by reading them all and
    waiting again."""
    deadline = time.monotonic() + timeout
    shown = None
    while True:
        size = emulator.output_size()
        if since is None or size > since or (taken is not None and emulator.has_taken(taken)):
            shown = shown_screen(emulator.snapshot(), hides_cursor)
            if shown == expected:
                time.sleep(SETTLE_SECONDS)
                again = shown_screen(emulator.snapshot(), hides_cursor)
                if again == expected and emulator.output_size() == size:
                    return
                continue
        if time.monotonic() > deadline:
            if shown is None:
                shown = shown_screen(emulator.snapshot(), hides_cursor)
                raise Mismatch(f"no output at all within {timeout} s after the keys\n" +
                               difference(expected, shown))
            raise Mismatch(difference(expected, shown))
        time.sleep(POLL_SECONDS)


def check_scroll_region(emulator, session, when):
    region = emulator.scroll_region()
    if region != (1, session.size[1]):
        raise Mismatch(f"{when} the scroll region is rows {region[0]} to {region[1]}, not the "
                       f"whole screen")


def run_on(session, emulator_name, timeout=None):
    """Plays the session on the real binary under the emulator; raises
    Mismatch with a readable difference when a screen is not the expected
    one."""
    settings = config()
    timeout = timeout or (15.0 if settings["sanitized"] else 5.0)
    binary = settings["printers"][PRINTER_BUILDS[session.printer]]["binary"]
    emulator = EMULATOR_CLASSES[emulator_name](session, binary)
    where = f"{session.describe()}, {emulator_name}"
    try:
        since = None
        taken = None
        for number, (wait, keys) in enumerate(session.steps, start=1):
            expected = expected_screen(wait, session.size, session.hides_cursor)
            try:
                await_screen(emulator, expected, session.hides_cursor, timeout, since, taken)
            except Mismatch as mismatch:
                sent = session.steps[number - 2][1] if number > 1 else []
                raise Mismatch(f"{where}: wait {number} of {len(session.steps)}, after the keys "
                               f"{sent!r}:\n{mismatch}") from None
            check_scroll_region(emulator, session, f"{where}: at wait {number}")
            if session.repaint:
                # A blank screen comes back only by velorin's repaint; had
                # Ctrl-L been taken as a key, the next wait's screen would show.
                emulator.garble()
                since = emulator.output_size()
                emulator.send(session.key_bytes["ctrl-l"])
                try:
                    await_screen(emulator, expected, session.hides_cursor, timeout, since)
                except Mismatch as mismatch:
                    raise Mismatch(f"{where}: wait {number} of {len(session.steps)}, blanked "
                                   f"and repainted with Ctrl-L:\n{mismatch}") from None
            since = emulator.output_size()
            data = session.bytes_of(keys)
            taken = emulator.bytes_read() + len(data)
            emulator.send(data)
        status, stderr = emulator.finish(timeout)
        if status != 0 or stderr:
            raise Mismatch(f"{where}: exit status {status}, standard error {stderr!r}")
        check_scroll_region(emulator, session, f"{where}: after the session")
        if emulator.printed() != session.printed:
            raise Mismatch(f"{where}: the bytes the {session.printer} printer wrote differ from "
                           "the replay's printer bytes")
    finally:
        emulator.close()


def run_session(seed, term, emulators, size=None):
    """One session on each emulator; the first difference as a text, or None."""
    session = Session(seed, term, size)
    try:
        for name in emulators:
            try:
                run_on(session, name)
            except Mismatch as mismatch:
                return str(mismatch)
        return None
    finally:
        session.close()


# -- the soak command ---------------------------------------------------------

def _one(job):
    seed, term, emulators = job
    try:
        return seed, term, run_session(seed, term, emulators)
    except Exception as error:  # a fault of the harness is a failure too
        return seed, term, f"seed {seed}, TERM={term}: {type(error).__name__}: {error}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sessions", type=int, default=20, help="sessions per TERM")
    parser.add_argument("--seed", type=int, help="the first seed (default: from the clock)")
    parser.add_argument("--terms", default=",".join(TERMS))
    parser.add_argument("--emulators", default=",".join(EMULATORS))
    parser.add_argument("--jobs", type=int, default=max(1, min(8, (os.cpu_count() or 2) // 2)))
    options = parser.parse_args()
    base = options.seed if options.seed is not None else int(time.time())
    terms = options.terms.split(",")
    emulators = options.emulators.split(",")
    print(f"differential: seed {base}, {options.sessions} sessions per TERM "
          f"({', '.join(terms)}) on {', '.join(emulators)}, {options.jobs} jobs", flush=True)
    jobs = [(base + index, term, emulators)
            for index in range(options.sessions) for term in terms]
    failures = {term: 0 for term in terms}
    passed = {term: 0 for term in terms}
    started = time.monotonic()
    with concurrent.futures.ProcessPoolExecutor(options.jobs) as pool:
        for done, (seed, term, failure) in enumerate(pool.map(_one, jobs), start=1):
            if done % 100 == 0:
                print(f"  {done} of {len(jobs)} sessions, {time.monotonic() - started:.0f} s",
                      flush=True)
            if failure is None:
                passed[term] += 1
                continue
            failures[term] += 1
            print(f"FAILED {failure}\n  again: scripts/soak 1 --terms {term} --emulators "
                  f"{','.join(emulators)} --seed {seed}\n", flush=True)
    for term in terms:
        print(f"  {term:16s} {passed[term]:5d} passed {failures[term]:5d} failed")
    print(f"differential: {time.monotonic() - started:.0f} s", flush=True)
    return 1 if any(failures.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
