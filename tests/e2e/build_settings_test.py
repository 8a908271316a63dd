#!/usr/bin/python3
"""The texts fixed at build time: a dedication, notice or printer setting the
program cannot show stops the configure step with a message naming it, and a
dedication with quotes and backslashes builds and shows in the form's title
row as typed. Each case configures the source tree afresh in a temporary
folder, without the tests; only the last one builds, and only the program.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean

from velorin_session import RULE
from velorin_tmux import Terminal, config, needs_tmux

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# "V E L O R I N", a blank and "For " leave 45 of the title row's 63 columns.
DEDICATION_ROOM = 45


def configure(build_dir, **settings):
    """cmake's configure step with the given VELORIN_* settings; returns the
    exit status and what it printed, blanks and line breaks folded."""
    command = ["cmake", "-S", SOURCE_DIR, "-B", build_dir, "-DVELORIN_BUILD_TESTS=OFF",
               "-DCMAKE_BUILD_TYPE="]
    if shutil.which("ninja"):
        command += ["-G", "Ninja"]
    command += [f"-DVELORIN_{name}={value}" for name, value in settings.items()]
    result = subprocess.run(command, capture_output=True, text=True, check=False)
    return result.returncode, " ".join((result.stdout + result.stderr).split())


def program_in(build_dir):
    for folder, _, files in os.walk(build_dir):
        if "velorin" in files:
            return os.path.join(folder, "velorin")
    raise AssertionError(f"no program velorin under {build_dir}")


class BuildSettingsTestCase(unittest.TestCase):
    def build_dir(self):
        folder = tempfile.mkdtemp(prefix="velorin-settings-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        return os.path.join(folder, "build")


class RefusedSettings(BuildSettingsTestCase):
    def test_a_setting_the_program_cannot_show_stops_the_configure(self):
        too_long = "x" * (DEDICATION_ROOM + 1)
        cases = [
            ("dedication one character too long", {"DEDICATION": too_long},
             f'VELORIN_DEDICATION "{too_long}" has 46 characters; at most 45 fit after '
             '"V E L O R I N" and "For " in the 63-column title row.'),
            ("dedication of 46 letters of two bytes each", {"DEDICATION": "Ł" * 46},
             "has 46 characters; at most 45 fit"),
            ("empty dedication", {"DEDICATION": ""},
             'VELORIN_DEDICATION is empty: the title row needs a name after "For ".'),
            ("tab in the dedication", {"DEDICATION": "my\tfriends"},
             "VELORIN_DEDICATION must not contain control characters."),
            ("escape in the notice", {"NOTICE": "Computed \x1b[1mhere"},
             "VELORIN_NOTICE must not contain control characters."),
            ("delete in the printer setting", {"PRINTER_DEVICE": "/dev/lp\x7f"},
             "VELORIN_PRINTER_DEVICE must not contain control characters."),
            ("notice one character too long", {"NOTICE": "n" * 64},
             "VELORIN_NOTICE has 64 characters; the printed notice line holds at most 63."),
            ("a lone | as the printer", {"PRINTER_DEVICE": "|"},
             "VELORIN_PRINTER_DEVICE must name a device, a file or a |command."),
            ("blanks alone as the printer", {"PRINTER_DEVICE": "   "},
             "VELORIN_PRINTER_DEVICE must name a device, a file or a |command."),
            ("a | and blanks as the printer", {"PRINTER_DEVICE": "|  "},
             "VELORIN_PRINTER_DEVICE must name a device, a file or a |command."),
            # U+009B starts a control sequence on many terminals, as ESC [ does.
            ("a C1 control in the printer setting", {"PRINTER_DEVICE": "|lp \u009b2J"},
             "VELORIN_PRINTER_DEVICE must not contain control characters."),
            ("a C1 control in the dedication", {"DEDICATION": "my\u0085friends"},
             "VELORIN_DEDICATION must not contain control characters."),
        ]
        for what, settings, message in cases:
            with self.subTest(what):
                build_dir = self.build_dir()
                status, output = configure(build_dir, **settings)
                self.assertNotEqual(status, 0, output)
                self.assertIn(message, output)
                for generated in ("build.ninja", "Makefile"):
                    self.assertFalse(os.path.exists(os.path.join(build_dir, generated)))

    def test_settings_at_their_limits_configure(self):
        cases = [
            ("dedication of 45 characters", {"DEDICATION": "d" * DEDICATION_ROOM}),
            ("dedication of 45 letters of two bytes each", {"DEDICATION": "Ł" * DEDICATION_ROOM}),
            ("notice of 63 characters", {"NOTICE": "n" * 63}),
            ("printer command", {"PRINTER_DEVICE": "|lpr"}),
            # The letters around the C1 range: U+00A0 and beyond, and U+0100 (C4 80).
            ("dedication beyond ASCII", {"DEDICATION": "\u00a0\u00c2\u0100 \u0142\u00f3d\u017a"}),
            ("a printer path that starts with a blank", {"PRINTER_DEVICE": " lp"}),
        ]
        for what, settings in cases:
            with self.subTest(what):
                status, output = configure(self.build_dir(), **settings)
                self.assertEqual(status, 0, output)


class QuotedDedication(BuildSettingsTestCase):
    def test_quotes_and_backslashes_in_the_dedication_build_and_show_as_typed(self):
        if config()["sanitized"]:
            self.skipTest("the build settings are the same with or without the sanitizers")
        dedication = 'the "Q" \\ and \\"R\\"'
        build_dir = self.build_dir()
        status, output = configure(build_dir, DEDICATION=dedication)
        self.assertEqual(status, 0, output)
        built = subprocess.run(["cmake", "--build", build_dir, "--target", "velorin"],
                               capture_output=True, text=True, check=False)
        self.assertEqual(built.returncode, 0, built.stdout + built.stderr)

        term = Terminal()
        self.addCleanup(term.close)
        term.start(program_in(build_dir))
        title = "V E L O R I N" + " " * (63 - 13 - 4 - len(dedication)) + "For " + dedication
        rows = term.wait_for(lambda rows: rows[1].startswith(RULE))
        self.assertEqual(rows[0], title.ljust(80))


if __name__ == "__main__":
    needs_tmux()
    unittest.main()
