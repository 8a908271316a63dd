#!/usr/bin/python3
"""The zone data on the real binary: with the system's zone database a zone
named by its place resolves; with the database missing or London's zone file
damaged the name is refused as a misspelt one is, with the screen as it was.
The atlas library is not in the program before the first place name, and is
after it. The data are changed in a mount namespace of the test's own, over a
copy, never on the machine's files; skipped where none can be made, or where
the machine has no names.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean

from names_test import ANSWERS, ATLAS_LIBRARY, NOTES, SHOWN, needs_names
from velorin_session import fill_form, form_cursor, form_screen
from velorin_tmux import ENTER, Terminal, needs_tmux

SYSTEM_ZONES = "/usr/share/zoneinfo"
# mounts the folder of $0 over the system's zone folder and runs the program
MOUNT_ZONES = f'mount --bind "$0" {SYSTEM_ZONES} && exec "$@"'


def mapped_files(pid):
    """The files mapped into a process."""
    with open(f"/proc/{pid}/maps", encoding="utf-8") as maps:
        return {line.split()[5] for line in maps if len(line.split()) >= 6}


def confirm_screen():
    """The form asking "Data correct" with the names' notes below it."""
    confirm = form_screen(SHOWN, asking=11)
    for row, note in enumerate(NOTES, start=19):
        confirm[row - 1] = note.ljust(80)
    return confirm


def namespace_missing():
    """Why no mount namespace can be made here, or None."""
    if shutil.which("unshare") is None:
        return "no unshare"
    run = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                          f"mount --bind {SYSTEM_ZONES} {SYSTEM_ZONES}"],
                         capture_output=True, text=True, check=False)
    if run.returncode != 0:
        return run.stderr.strip() or f"exit status {run.returncode}"
    return None


def damaged_london(zones):
    path = os.path.join(zones, "Europe", "London")
    with open(path, "rb") as file:
        data = file.read()
    os.remove(path)
    with open(path, "wb") as file:
        file.write(data[:100])


# (what is done to a copy of the zone folder, None for an empty folder;
# whether the names resolve)
ZONE_CASES = [
    ("the copy as it is", lambda zones: None, True),
    ("no zone database", None, False),
    ("London's zone file cut short", damaged_london, False),
]


class ZoneData(unittest.TestCase):
    def setUp(self):
        self.term = Terminal()
        # the terminal of the moment: a case may have made a new one
        self.addCleanup(lambda: self.term.close())

    def zones_folder(self, damage):
        folder = tempfile.mkdtemp(prefix="velorin-zones-")
        self.addCleanup(shutil.rmtree, folder)
        zones = os.path.join(folder, "zoneinfo")
        if damage is None:
            os.mkdir(zones)
            return zones
        shutil.copytree(SYSTEM_ZONES, zones, symlinks=True,
                        ignore=shutil.ignore_patterns("posix", "right"))
        damage(zones)
        return zones

    def test_names_resolve_with_the_zone_data_and_are_refused_without_them(self):
        missing = namespace_missing()
        if missing:
            # CTest counts exit status 77 as a skipped test
            print(f"no mount namespace ({missing}): skipped", file=sys.stderr)
            sys.stderr.flush()
            os._exit(77)
        refused = form_screen(ANSWERS[:3])
        for what, damage, resolves in ZONE_CASES:
            with self.subTest(what):
                self.term.close()
                self.term = Terminal()
                term = self.term
                wrapper = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                           MOUNT_ZONES, self.zones_folder(damage)]
                term.start(wrapper=wrapper)
                term.wait_for(lambda rows: rows == form_screen())
                fill_form(term, ANSWERS[:3])
                term.wait_for(lambda rows: rows == form_screen(ANSWERS[:3]))
                before = term.bytes_read()
                term.send(ANSWERS[3], ENTER)
                term.wait_until_read(before + len(ANSWERS[3]) + 1)
                if not resolves:
                    # wiped and asked again, as a misspelt zone
                    self.assertEqual(term.wait_for(lambda rows: rows == refused), refused)
                    self.assertEqual(term.cursor(), form_cursor(field=4))
                    continue
                fill_form(term, ANSWERS[4:])
                confirm = confirm_screen()
                self.assertEqual(term.wait_for(lambda rows: rows == confirm), confirm)
                self.assertEqual(term.cursor(), form_cursor(field=11))

    def test_the_atlas_comes_in_at_the_first_place_name(self):
        term = self.term
        term.start()
        term.wait_for(lambda rows: rows == form_screen())
        self.assertNotIn(ATLAS_LIBRARY, " ".join(mapped_files(term.pid())))
        fill_form(term, ANSWERS)
        confirm = confirm_screen()
        term.wait_for(lambda rows: rows == confirm)
        self.assertIn(ATLAS_LIBRARY, " ".join(mapped_files(term.pid())))


if __name__ == "__main__":
    needs_tmux()
    needs_names()
    unittest.main()
