#!/usr/bin/python3
"""The zone module on the real binary: the program starts with neither the
shared C++ library nor the module in it, the first name brings the module in,
and the program finds it from its own file wherever that is installed; without
a module it can use, every zone name is refused as a misspelt one is, with the
screen as it was. Skipped where the build or the machine has no names.
"""

import os
import shutil
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean

from names_test import ANSWERS, NOTES, SHOWN, needs_names
from velorin_session import fill_form, form_cursor, form_screen
from velorin_tmux import ENTER, Terminal, config, needs_tmux

MODULE = "velorin-zones.so"
SHARED_RUNTIME = ("libstdc++.so", "libgcc_s.so", "libdate-tz.so")


def module_from_program():
    """The module's path from the folder of the built program, as installed."""
    return os.path.relpath(config()["zone_module"], os.path.dirname(config()["binary"]))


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


def truncated(data):
    return data[:4096]


def other_library(_):
    with open("/lib/x86_64-linux-gnu/libm.so.6", "rb") as library:
        return library.read()


# (what lies where the program looks for its module, the module's bytes made
# from the built one or None for no file, whether the names resolve)
MODULE_CASES = [
    ("the module as built", lambda data: data, True),
    ("no module", None, False),
    ("a module cut short", truncated, False),
    ("a file that is no library", lambda _: b"no module at all\n", False),
    ("a library that is no module", other_library, False),
]


class ZoneModule(unittest.TestCase):
    def setUp(self):
        self.term = Terminal()
        self.addCleanup(self.term.close)

    def installed_copy(self, module_bytes):
        """A copy of the program in a tree of its own, with the given module
        where the program looks for it (None: none), as an installation lays
        them out."""
        root = tempfile.mkdtemp(prefix="velorin-installed-")
        self.addCleanup(shutil.rmtree, root)
        program = os.path.join(root, "bin", "velorin")
        os.makedirs(os.path.dirname(program))
        shutil.copy2(config()["binary"], program)
        if module_bytes is not None:
            module = os.path.normpath(os.path.join(root, "bin", module_from_program()))
            os.makedirs(os.path.dirname(module), exist_ok=True)
            with open(config()["zone_module"], "rb") as built:
                data = module_bytes(built.read())
            with open(module, "wb") as out:
                out.write(data)
        return program

    def zone_answer_screen(self, program):
        """The screen and cursor after the zone "London" is answered."""
        term = self.term
        term.start(program)
        term.wait_for(lambda rows: rows == form_screen())
        fill_form(term, ANSWERS[:3])
        term.wait_for(lambda rows: rows == form_screen(ANSWERS[:3]))
        before = term.bytes_read()
        term.send(ANSWERS[3], ENTER)
        term.wait_until_read(before + len(ANSWERS[3]) + 1)
        return term

    def test_names_resolve_with_the_module_and_are_refused_without_one(self):
        refused = form_screen(ANSWERS[:3])
        for what, module_bytes, resolves in MODULE_CASES:
            with self.subTest(what):
                self.term.close()
                self.term = Terminal()
                term = self.zone_answer_screen(self.installed_copy(module_bytes))
                if not resolves:
                    # wiped and asked again, as a misspelt zone
                    self.assertEqual(term.wait_for(lambda rows: rows == refused), refused)
                    self.assertEqual(term.cursor(), form_cursor(field=4))
                    continue
                fill_form(term, ANSWERS[4:])
                confirm = confirm_screen()
                self.assertEqual(term.wait_for(lambda rows: rows == confirm), confirm)
                self.assertEqual(term.cursor(), form_cursor(field=11))

    def test_the_program_started_through_a_link_finds_its_module_from_its_own_file(self):
        program = self.installed_copy(lambda data: data)
        elsewhere = tempfile.mkdtemp(prefix="velorin-link-")
        self.addCleanup(shutil.rmtree, elsewhere)
        link = os.path.join(elsewhere, "velorin")
        os.symlink(program, link)
        term = self.zone_answer_screen(link)
        fill_form(term, ANSWERS[4:])
        confirm = confirm_screen()
        self.assertEqual(term.wait_for(lambda rows: rows == confirm), confirm)

    def test_start_up_maps_neither_the_shared_cxx_library_nor_the_module(self):
        term = self.term
        term.start()
        term.wait_for(lambda rows: rows == form_screen())
        at_start = " ".join(mapped_files(term.pid()))
        self.assertNotIn(MODULE, at_start)
        if not config()["sanitized"]:  # that build keeps the shared runtime
            for library in SHARED_RUNTIME:
                self.assertNotIn(library, at_start)
        # the first name brings the module and what it needs
        fill_form(term, ANSWERS)
        confirm = confirm_screen()
        term.wait_for(lambda rows: rows == confirm)
        after = mapped_files(term.pid())
        self.assertIn(config()["zone_module"], after)
        for library in SHARED_RUNTIME:
            self.assertIn(library, " ".join(after))


if __name__ == "__main__":
    needs_tmux()
    needs_names()
    unittest.main()
