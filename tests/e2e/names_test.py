#!/usr/bin/python3
"""Zone and place names on the real binary with the system's time-zone
database and atlas: a zone given as the name of a place, a misspelt one
refused, a place whose coordinates come from the atlas, what they resolved to
below the form before the data are confirmed, and the same lines in the
printed Input section. Skipped where the machine has no names.
"""

import ctypes
import os
import sys
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean

from velorin_session import (HINTS, at_closing_prompt, fill_form, form_cursor, form_screen)
from velorin_tmux import ENTER, Terminal, config, needs_tmux

ATLAS_LIBRARY = "libgeonames.so.0"
ZONE_FILE = "/usr/share/zoneinfo/Europe/London"

# London's double summer time of 1941, the zone named by its place, and
# Manchester's coordinates left to the atlas.
ANSWERS = ["Cleo", "15.06.1941", "12.00", "London", "", "manchester", "", "", "", "p"]
SHOWN = ["Cleo", "15.06.1941", "12.00", "London", "2.00", "manchester", "-2.14", "53.29", "p",
         "p"]
NOTES = [
    "Zone Europe/London (BDST): timezone 0.00, daylight saving 2.00",
    "Before 1970 the database keeps the clocks of London for the whole zone.",
    "Local practice may have differed; a typed daylight saving overrides it.",
    "Place Manchester, England, United Kingdom: 53.29 N, 2.14 W",
    "1 of 4 named Manchester: add a state or country",
]


def names_missing():
    """Why this build or machine resolves no names, or None."""
    if not os.path.exists(ZONE_FILE):
        return "no time-zone database (tzdata)"
    try:
        ctypes.CDLL(ATLAS_LIBRARY)
    except OSError:
        return f"no atlas ({ATLAS_LIBRARY}, libgeonames0)"
    return None


def needs_names():
    """CTest counts exit status 77 as a skipped test."""
    if names_missing():
        print(f"no names to resolve: {names_missing()}", file=sys.stderr)
        sys.exit(77)


class Names(unittest.TestCase):
    def setUp(self):
        self.term = Terminal()
        self.addCleanup(self.term.close)

    def assert_confirming(self, shown, notes):
        """The form filled in as shown, asking "Data correct", with the notes
        below its hint line; returns that screen."""
        confirm = form_screen(shown, asking=11)
        for row, note in enumerate(notes, start=19):
            confirm[row - 1] = note.ljust(80)
        self.assertEqual(self.term.wait_for(lambda rows: rows == confirm), confirm)
        self.assertEqual(self.term.cursor(), form_cursor(field=11))
        return confirm

    def printed_lines(self):
        """The data confirmed: the lines the printer took, once the report is done."""
        self.term.send(ENTER)
        self.term.wait_for(at_closing_prompt)
        with open(self.term.path("printer.txt"), "rb") as paper:
            return paper.read().decode("utf-8").split("\r\n")

    def test_a_zone_as_a_place_and_a_place_without_coordinates_are_shown_and_printed(self):
        term = self.term
        term.start(config()["printers"]["file"]["binary"])
        term.wait_for(lambda rows: rows == form_screen())
        fill_form(term, ANSWERS[:3])
        term.wait_for(lambda rows: rows == form_screen(ANSWERS[:3]))

        # A misspelt zone is wiped and asked again: the screen stays as it was
        # once the program has read the answer and waits again.
        before = term.bytes_read()
        term.send("Lodnon", ENTER)
        term.wait_until_read(before + len("Lodnon") + 1)
        self.assertEqual(term.screen(), form_screen(ANSWERS[:3]))
        self.assertEqual(term.cursor(), form_cursor(field=4))

        fill_form(term, ANSWERS[3:])
        confirm = self.assert_confirming(SHOWN, NOTES)
        self.assertEqual(confirm[17], HINTS[11].ljust(80))

        lines = self.printed_lines()
        start = lines.index("Input")
        self.assertEqual(lines[start:start + 13 + len(NOTES)], [
            "Input",
            "-----",
            "",
            " ",
            "Date of birth                 15.06.1941",
            "Time of birth                 12.00",
            "Timezone east                 London",
            "Daylight saving               2.00",
            "Place of birth                manchester",
            "Longitude east                -2.14",
            "Latitude north                53.29",
            "House system                  Placidus",
            *NOTES,
            "",
        ])
        # Double summer time: two hours behind the clocks.
        self.assertIn("Greenwich time                10.00", lines)
        term.send("n")
        self.assertEqual(term.exit_status(), 0)

    def test_coordinates_typed_after_a_named_place_are_the_ones_shown(self):
        # The zone's place becomes the place; the longitude typed, the
        # latitude the atlas's.
        answers = ["Cleo", "15.01.1941", "12.00", "London", "", "", "1", "", "", ""]
        shown = ["Cleo", "15.01.1941", "12.00", "London", "1.00", "London", "1", "51.31", "p",
                 "s"]
        term = self.term
        term.start(config()["printers"]["file"]["binary"])
        term.wait_for(lambda rows: rows == form_screen())
        fill_form(term, answers)
        self.assert_confirming(shown, [
            "Zone Europe/London (BST): timezone 0.00, daylight saving 1.00",
            "Place London, England, United Kingdom: 51.31 N, typed 1.00 E",
            "1 of 2 named London: add a state or country",
        ])

    def test_a_town_as_the_place_with_the_zone_left_empty_brings_its_zone(self):
        # Paris, Texas on 3 April 1962: Chicago's standard time, -6, rather
        # than the form's default +3; the zone and daylight-saving rows show
        # what the chart uses once the atlas gave the coordinates.
        answers = ["Cleo", "03.04.1962", "14.25", "", "", "Paris, Texas", "", "", "", "p"]
        shown = ["Cleo", "03.04.1962", "14.25", "Paris, Texas", "-", "Paris, Texas", "-95.33",
                 "33.40", "p", "p"]
        notes = [
            "Zone America/Chicago (CST): timezone -6.00, daylight saving 0.00",
            "Before 1970 the database keeps the clocks of Chicago for the whole zone.",
            "Local practice may have differed; a typed daylight saving overrides it.",
            "Place Paris, Texas, United States of America: 33.40 N, 95.33 W",
        ]
        term = self.term
        term.start(config()["printers"]["file"]["binary"])
        term.wait_for(lambda rows: rows == form_screen())
        fill_form(term, answers)
        self.assert_confirming(shown, notes)

        lines = self.printed_lines()
        start = lines.index("Input")
        self.assertEqual(lines[start:start + 13 + len(notes)], [
            "Input",
            "-----",
            "",
            " ",
            "Date of birth                 03.04.1962",
            "Time of birth                 14.25",
            "Timezone east                 Paris, Texas",
            "Daylight saving               -",
            "Place of birth                Paris, Texas",
            "Longitude east                -95.33",
            "Latitude north                33.40",
            "House system                  Placidus",
            *notes,
            "",
        ])
        self.assertIn("Greenwich time                20.25", lines)
        term.send("n")
        self.assertEqual(term.exit_status(), 0)


if __name__ == "__main__":
    needs_tmux()
    needs_names()
    unittest.main()
