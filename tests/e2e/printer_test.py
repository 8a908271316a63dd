#!/usr/bin/python3
"""Print mode on the real binary with the printer settings of the test
builds: a file and a command as the printer, screen mode leaving the printer
alone, and printer faults, which stop the program only after the terminal is
handed back.
"""

import os
import sys
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean

from velorin_session import (PRINT_ANSWERS, SCREEN_ANSWERS, at_closing_prompt, fill_form,
                             form_screen, page_to_closing_prompt)
from velorin_tmux import Terminal, config, needs_tmux

PAGE_LINES = 72


def printer(name):
    return config()["printers"][name]


class PrinterTestCase(unittest.TestCase):
    def terminal(self):
        term = Terminal()
        self.addCleanup(term.close)
        return term

    def start_at_form(self, term, printer_name):
        term.start(printer(printer_name)["binary"])
        term.wait_for(lambda rows: rows == form_screen())

    def assertHandedBack(self, term):
        self.assertEqual(term.stty_after(), term.stty_before())
        self.assertEqual(term.wait_for(lambda rows: rows == term.banner_screen()),
                         term.banner_screen())
        self.assertEqual(term.cursor(), (2, 1, True))

    def printed(self, term):
        with open(term.path("printer.txt"), "rb") as paper:
            return paper.read()

    def print_report(self, term, answers=PRINT_ANSWERS):
        fill_form(term, answers)
        term.wait_for(at_closing_prompt)  # print mode runs through without pauses
        return self.printed(term)


class PrintMode(PrinterTestCase):
    def test_the_printer_gets_whole_pages_of_lines_ended_by_cr_lf_and_nothing_else(self):
        term = self.terminal()
        self.start_at_form(term, "file")
        paper = self.print_report(term)
        self.assertTrue(paper.endswith(b"\r\n"))
        lines = paper[:-2].split(b"\r\n")
        self.assertEqual(len(lines) % PAGE_LINES, 0)
        for number, line in enumerate(lines, start=1):
            with self.subTest(line=number):
                self.assertFalse(any(byte < 0x20 or byte == 0x7F for byte in line), line)
                self.assertLessEqual(len(line.decode("utf-8")), 80)

        # The next cycle in screen mode leaves the paper alone.
        term.send("y")
        term.wait_for(lambda rows: rows == form_screen())
        fill_form(term, SCREEN_ANSWERS)
        page_to_closing_prompt(term)
        self.assertEqual(self.printed(term), paper)
        term.send("n")
        self.assertEqual(term.exit_status(), 0)
        self.assertEqual(term.stderr(), "")
        self.assertHandedBack(term)

    def test_a_printer_command_gets_the_same_bytes_as_a_printer_file(self):
        answers = ["Łódź Zürich"] + PRINT_ANSWERS[1:]
        papers = []
        for name in ["file", "command"]:
            term = self.terminal()
            self.start_at_form(term, name)
            self.print_report(term, answers)
            term.send("n")
            self.assertEqual(term.exit_status(), 0)
            papers.append(self.printed(term))
        self.assertIn("Horoscope of Łódź Zürich".encode("utf-8"), papers[0].split(b"\r\n"))
        self.assertEqual(papers[1], papers[0])

    def test_screen_mode_never_opens_the_printer(self):
        term = self.terminal()
        self.start_at_form(term, "missing_folder")  # a printer that would fail
        fill_form(term, SCREEN_ANSWERS)
        page_to_closing_prompt(term)
        term.send("n")
        self.assertEqual(term.exit_status(), 0)
        self.assertEqual(term.stderr(), "")


class PrinterFaults(PrinterTestCase):
    def test_a_printer_fault_restores_the_terminal_then_names_printer_and_reason(self):
        cases = [
            ("missing_folder", ["No such file or directory"]),
            ("locked_folder", ["Permission denied"]),
            ("command_fails", ["the command ended with status 1"]),
            # Closing its input is seen at the next write, or by the status if
            # every line was written before the command closed it.
            ("command_stops_reading", ["Broken pipe", "the command ended with status 3"]),
        ]
        for name, reasons in cases:
            with self.subTest(name):
                term = self.terminal()
                if name == "locked_folder":
                    locked = term.path("locked")
                    os.mkdir(locked, 0o500)
                    if os.access(locked, os.W_OK):
                        self.skipTest("this user (root) may write into any folder")
                self.start_at_form(term, name)
                fill_form(term, PRINT_ANSWERS)
                self.assertEqual(term.exit_status(), 1)
                setting = printer(name)["setting"]
                self.assertIn(term.stderr(),
                              [f"velorin: printer {setting}: {reason}\n" for reason in reasons])
                self.assertHandedBack(term)


if __name__ == "__main__":
    needs_tmux()
    unittest.main()
