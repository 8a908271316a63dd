#!/usr/bin/python3
"""First-page latency and peak memory of the real program (its start-up is
timed by the lean harness, startup_timing.c).

Runs the program under a pseudo-terminal of 80x25 (TERM=xterm) and times what
the user waits for:
  first_page  the Enter that answers "Data correct" until the last byte of the
              first report page (the burst that ends with "Press any key to
              continue")
Each run then pages through the report in screen mode, answers "y", fills a
second form in print mode and ends with "n"; the peak resident memory of that
whole session is the program's VmHWM at the last prompt. Medians over the
runs are printed as JSON, with the number of runs in which the atlas library
was in the program at the last prompt: the answers name no zone or place, so
it must be none.

  pty_timing.py PROGRAM [--runs N]
"""

import argparse
import fcntl
import json
import os
import pty
import select
import signal
import statistics
import struct
import sys
import termios
import time

ATLAS_LIBRARY = "libgeonames.so"
QUIET_S = 0.08  # silence that ends an output burst
TIMEOUT_S = 20.0

ANSWERS = ["Benchmark", "22.06.1983", "15.00", "1.00", "1", "Somewhere",
           "13.24", "52.31", "p"]


class Session:
    def __init__(self, program):
        env = {"TERM": "xterm", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
               "PATH": "/usr/bin:/bin"}
        self.start = time.perf_counter()
        pid, fd = pty.fork()
        if pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.execve(program, [program], env)
        self.pid = pid
        self.fd = fd
        self.status = None

    def burst(self, markers, quiet=QUIET_S):
        """Reads until one of `markers` has arrived (None: any output) and the
        output has gone quiet; returns the time of the last byte and the text
        of the burst. A screen the program only updates sends just the
        changed characters, so markers are texts of freshly cleared screens."""
        if isinstance(markers, str):
            markers = (markers,)
        data = b""
        last = None
        deadline = time.perf_counter() + TIMEOUT_S
        while True:
            now = time.perf_counter()
            seen = bool(data) if markers is None else any(m.encode() in data for m in markers)
            if now > deadline:
                raise RuntimeError("no %r on the screen; got %r" % (markers, data[-300:]))
            wait = quiet if seen else deadline - now
            ready, _, _ = select.select([self.fd], [], [], wait)
            if not ready:
                if seen:
                    return last, data.decode("utf-8", "replace")
                continue
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                if seen:
                    return last, data.decode("utf-8", "replace")
                raise RuntimeError("program ended before %r; got %r" % (markers, data[-300:]))
            last = time.perf_counter()
            data += chunk

    def send(self, text):
        os.write(self.fd, text.encode())

    def peak_rss_mb(self):
        """The program's peak resident memory so far (VmHWM). wait4's maxrss
        would also count the forked interpreter before the exec."""
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024.0
        raise RuntimeError("no VmHWM for the program")

    def atlas_loaded(self):
        """Whether the atlas library is mapped into the program."""
        return self.mapped(ATLAS_LIBRARY)

    def mapped(self, name):
        with open("/proc/%d/maps" % self.pid) as f:
            return any(name in line for line in f)

    def finish(self):
        """Drains the output until the program ends; keeps its exit status."""
        while True:
            try:
                ready, _, _ = select.select([self.fd], [], [], TIMEOUT_S)
                if not ready or not os.read(self.fd, 65536):
                    break
            except OSError:
                break
        _, self.status = os.waitpid(self.pid, 0)
        os.close(self.fd)


def until_prompt(session, text):
    """Answers every key pause with a blank until the closing prompt shows.
    The pause row stays as it is from page to page and is not sent again, so
    a page is any burst; the closing prompt is new on the screen."""
    while "Another horoscope" not in text:
        session.send(" ")
        _, text = session.burst(None)
    return text


def one_run(program):
    s = Session(program)
    try:
        return scripted_session(s)
    except RuntimeError:
        if s.status is None:  # the program started here: end it, then report
            os.kill(s.pid, signal.SIGTERM)
            os.waitpid(s.pid, 0)
        raise


def scripted_session(s):
    s.burst("Data correct")

    for answer in ANSWERS:
        s.send(answer + "\r")
    s.send("s\r")  # screen mode: the first page waits for a key
    s.burst(None, quiet=0.3)  # every answer echoed: the form waits at "Data correct"
    enter = time.perf_counter()
    s.send("\r")
    page_done, text = s.burst("Press any key to continue")
    first_page = page_done - enter

    until_prompt(s, text)
    s.send("y")  # a second cycle, in print mode
    s.burst("Data correct")
    for answer in ANSWERS:
        s.send(answer + "\r")
    s.send("p\r")
    s.burst(None, quiet=0.3)
    s.send("\r")
    s.burst("Another horoscope")
    rss = s.peak_rss_mb()
    atlas = s.atlas_loaded()
    s.send("n")
    s.finish()
    if not os.WIFEXITED(s.status) or os.WEXITSTATUS(s.status) != 0:
        raise RuntimeError("program ended with status %r" % s.status)
    return first_page, rss, atlas


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()
    pages, rss = [], []
    atlas_runs = 0
    for _ in range(args.runs):
        page, peak, atlas = one_run(args.program)
        pages.append(page * 1000.0)
        rss.append(peak)
        atlas_runs += atlas
    print(json.dumps({
        "runs": args.runs,
        "first_page_ms": statistics.median(pages),
        "first_page_ms_min": min(pages),
        "rss_mb": statistics.median(rss),
        "rss_mb_max": max(rss),
        "atlas_loaded_runs": atlas_runs,
    }))


if __name__ == "__main__":
    try:
        main()
    except RuntimeError as error:
        print("pty_timing: %s" % error, file=sys.stderr)
        sys.exit(1)
