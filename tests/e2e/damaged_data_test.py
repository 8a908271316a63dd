#!/usr/bin/python3
"""Damaged zone data and a damaged atlas as the real binary meets them: a
name that would need them is refused and the form goes on, an end signal then
still ends the program at once with the terminal handed back, and --version
names what is damaged. Each case runs in a mount namespace of its own, on a
damaged copy bound over the system's files; skipped (77) where no namespace
can be made.
"""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean

from velorin_session import fill_form, form_cursor, form_screen
from velorin_tmux import CTRL_C, ENTER, Terminal, config, needs_tmux

ZONES = "/usr/share/zoneinfo"
ATLAS_LIBRARY = "libgeonames.so.0"
ANSWERS = ["Ann", "1.1.2000", "12.00"]


def atlas_file():
    """The file the atlas library is loaded from, all links followed."""
    ctypes.CDLL(ATLAS_LIBRARY)
    with open("/proc/self/maps", encoding="utf-8") as maps:
        for line in maps:
            path = line.split()[-1]
            if os.path.basename(path).startswith("libgeonames.so"):
                return os.path.realpath(path)
    raise RuntimeError("the atlas library is not mapped")


def namespace_missing():
    """Why no mount namespace can be made here, or None."""
    if shutil.which("unshare") is None:
        return "no unshare"
    run = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                         capture_output=True, text=True, check=False)
    return run.stderr.strip() or None if run.returncode != 0 else None


def in_namespace(mounts):
    """A command prefix that runs what follows it with each (source, target)
    bound over its target, in a mount namespace of its own."""
    binds = " && ".join(f'mount --bind "{source}" "{target}"' for source, target in mounts)
    return ["unshare", "--mount", "--propagation", "private", "sh", "-c",
            f'{binds} && exec "$0" "$@"']


def zone_copy(folder, damage):
    """A copy of the zone folder, damaged by damage(copy)."""
    copy = os.path.join(folder, "zoneinfo")
    shutil.copytree(ZONES, copy, symlinks=True, ignore=shutil.ignore_patterns("posix", "right"))
    damage(copy)
    return copy


def fifo_for(path):
    os.remove(path)
    os.mkfifo(path)


def folder_links(copy):
    os.symlink(".", os.path.join(copy, "l1"))
    os.symlink(".", os.path.join(copy, "l2"))


def two_versions(path):
    """The second header of a zone file names another version than the first."""
    with open(path, "rb") as source:
        data = bytearray(source.read())
    second = data.index(b"TZif", 4)
    data[second + 4] = ord("3") if data[4] != ord("3") else ord("2")
    with open(path, "wb") as out:
        out.write(data)


class DamagedData(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="velorin-damaged-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def cases(self):
        """(what, mounts, answer refused in the zone field)."""
        fifo = os.path.join(self.folder, "fifo")
        os.mkfifo(fifo)
        berlin = lambda copy: os.path.join(copy, "Europe", "Berlin")
        return [
            ("a FIFO as zone file",
             [(zone_copy(os.path.join(self.folder, "1"), lambda c: fifo_for(berlin(c))), ZONES)],
             "Europe/Berlin"),
            ("folder links l1 -> ., l2 -> .",
             [(zone_copy(os.path.join(self.folder, "2"), folder_links), ZONES)], "Europe/Berlin"),
            ("two versions in one zone file",
             [(zone_copy(os.path.join(self.folder, "3"), lambda c: two_versions(berlin(c))), ZONES)],
             "Europe/Berlin"),
            ("a FIFO as atlas library", [(fifo, atlas_file())], "Paris"),
            ("an atlas of 2^31 - 1 places", [(config()["fake_atlas"], atlas_file())], "Paris"),
        ]

    def test_a_name_on_damaged_data_is_refused_and_an_end_signal_still_ends_at_once(self):
        for what, mounts, answer in self.cases():
            for end, deliver, status in [
                    ("SIGTERM", lambda term: term.kill(signal.SIGTERM), 128 + signal.SIGTERM),
                    ("Ctrl-C", lambda term: term.send(CTRL_C), 128 + signal.SIGINT)]:
                with self.subTest(f"{what}, {end}"):
                    term = Terminal()
                    self.addCleanup(term.close)
                    term.start(wrapper=in_namespace(mounts))
                    term.wait_for(lambda rows: rows == form_screen())
                    fill_form(term, ANSWERS)
                    term.wait_for(lambda rows: rows == form_screen(ANSWERS))
                    # the answer is read, refused and wiped, and the form waits
                    # for the next key in its own wait
                    before = term.bytes_read()
                    term.send(answer, ENTER)
                    term.wait_until_key_wait(before + len(answer) + 1, timeout=10)
                    self.assertEqual(term.screen(), form_screen(ANSWERS))
                    self.assertEqual(term.cursor(), form_cursor(field=4))
                    deliver(term)
                    self.assertEqual(term.exit_status(timeout=1.0), status)
                    self.assertEqual(term.stderr(), "")
                    self.assertEqual(term.stty_after(), term.stty_before())

    def test_version_names_the_damaged_atlas(self):
        fifo = os.path.join(self.folder, "fifo")
        os.mkfifo(fifo)
        library = r"/\S*/" + re.escape(ATLAS_LIBRARY)
        for what, source, line in [
                ("a FIFO", fifo,
                 f"Atlas: damaged: {library} is no regular file; place names cannot be used"),
                ("an atlas of 2^31 - 1 places", config()["fake_atlas"],
                 f"Atlas: damaged: {library} claims 2147483647 places; "
                 "place names cannot be used")]:
            with self.subTest(what):
                run = subprocess.run([*in_namespace([(source, atlas_file())]), config()["binary"],
                                      "--version"], capture_output=True, text=True, timeout=10,
                                     check=False)
                self.assertEqual((run.returncode, run.stderr), (0, ""))
                lines = run.stdout.split("\n")
                self.assertEqual(lines[0], "velorin " + config()["version"])
                self.assertRegex(lines[2], "^" + line + "$")

    def test_version_says_what_names_use(self):
        run = subprocess.run([config()["binary"], "--version"], capture_output=True, text=True,
                             timeout=10, check=False)
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        lines = run.stdout.split("\n")
        self.assertEqual(len(lines), 5)
        self.assertEqual(lines[0], "velorin " + config()["version"])
        self.assertRegex(lines[1], r"^Time-zone data: (tzdata \S+, \d+ zones in /\S+)$")
        self.assertRegex(lines[2], r"^Atlas: \d+ places in /\S*/" + re.escape(ATLAS_LIBRARY) + "$")
        self.assertEqual(lines[3], "Copyright (c) The Velorin developers. "
                                   "Free software under the MIT License.")


if __name__ == "__main__":
    needs_tmux()
    missing = namespace_missing()
    if missing:
        print(f"damaged data: no mount namespace ({missing}); skipped", file=sys.stderr)
        sys.exit(77)
    unittest.main()
