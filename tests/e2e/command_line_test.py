#!/usr/bin/python3
"""The real binary's command line as a user or a script meets it: --help and
--version alone on standard output with status 0, anything else one line on
standard error with status 2, and a failed write of the help reported.
None of it needs a terminal.
"""

import os
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean

from velorin_tmux import config

LICENCE_LINE = "Copyright (c) The Velorin developers. Free software under the MIT License."


def version_line():
    return "velorin " + config()["version"]


def run(*args, stdout=subprocess.PIPE, binary=None):
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}  # no TERM, no locale
    return subprocess.run([binary or config()["binary"], *args], stdin=subprocess.DEVNULL,
                          stdout=stdout, stderr=subprocess.PIPE, env=environment, timeout=10,
                          check=False)


class CommandLine(unittest.TestCase):
    def test_help_and_version_go_to_standard_output_with_status_0(self):
        for args, first, last in [(["--help"], "Usage: velorin [--help | --version]",
                                   "The manual: man velorin"),
                                  (["--version"], version_line(), LICENCE_LINE)]:
            with self.subTest(args):
                result = run(*args)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stderr, b"")
                lines = result.stdout.decode("utf-8").split("\n")
                self.assertEqual((lines[0], lines[-2], lines[-1]), (first, last, ""))

    def test_version_is_the_version_line_the_data_names_use_and_the_licence_line(self):
        lines = run("--version").stdout.decode("utf-8").split("\n")
        self.assertEqual([lines[0], lines[3:]], [version_line(), [LICENCE_LINE, ""]])
        self.assertEqual([line.split(": ", 1)[0] for line in lines[1:3]],
                         ["Time-zone data", "Atlas"])

    def test_help_names_the_printer_setting_of_the_build(self):
        printer = config()["printers"]["command"]
        result = run("--help", binary=printer["binary"])
        self.assertIn("                   or |command that reads them; unset or empty: "
                      + printer["setting"], result.stdout.decode("utf-8").split("\n"))

    def test_other_arguments_are_one_line_on_standard_error_with_status_2(self):
        for args, line in [(["-h"], "velorin: unknown argument '-h'; try 'velorin --help'"),
                           (["Ada", "--help"], "velorin: unknown argument 'Ada'; try 'velorin --help'"),
                           (["--version", "extra"], "velorin: unknown argument 'extra'; try 'velorin --help'"),
                           # Controls shown as "?", C1 (a CSI on many terminals) among them.
                           (["\x1b[2J\u009b1m"], "velorin: unknown argument '?[2J?1m'; try 'velorin --help'"),
                           (["a" * 100000],
                            "velorin: unknown argument '" + "a" * 160 + "...'; try 'velorin --help'")]:
            with self.subTest(" ".join(args)[:40]):
                result = run(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.decode("utf-8"), line + "\n")

    def test_help_that_cannot_be_written_ends_with_status_1_and_says_why(self):
        with open("/dev/full", "wb") as full:
            result = run("--help", stdout=full)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode("utf-8"),
                         "velorin: standard output: No space left on device\n")


if __name__ == "__main__":
    unittest.main()
