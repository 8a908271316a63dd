#!/usr/bin/python3
"""The summer time of a named zone on the real binary with the system's
time-zone database: where the zone's standard time changed around a summer
time, the hint of the daylight-saving question, its echo and the zone's note
give the part of the offset above the standard time of the zone's line then,
as the database's source text has it. Skipped where the build or the machine
has no zone names.
"""

import os
import sys
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean

from velorin_session import HINTS, fill_form, form_cursor, form_screen
from velorin_tmux import ENTER, Terminal, config, needs_tmux

ZONE_SOURCE = "/usr/share/zoneinfo/tzdata.zi"

# Date, zone, longitude and latitude typed; the summer time the form then
# announces and takes, and the zone's note.
CASES = [
    # occupied Paris on Central European summer time, +2.00 in all
    ("15.07.1941", "Europe/Paris", "2.20", "48.52", "1.00",
     "Zone Europe/Paris (CEST): timezone +1.00, daylight saving 1.00"),
    # Kyiv from its first day on Central European time
    ("20.09.1941", "Europe/Kyiv", "30.31", "50.27", "1.00",
     "Zone Europe/Kyiv (CEST): timezone +1.00, daylight saving 1.00"),
    # Rarotonga's half hour of summer time on its new standard time, -10.00
    ("25.01.1979", "Pacific/Rarotonga", "-159.46", "-21.12", "0.30",
     "Zone Pacific/Rarotonga (-0930): timezone -10.00, daylight saving 0.30"),
]


def zones_missing():
    """Why this build or machine resolves no zone's summer time, or None."""
    if not os.path.exists(ZONE_SOURCE):
        return f"no source text of the time-zone database ({ZONE_SOURCE})"
    return None


class ZoneSummer(unittest.TestCase):
    def test_the_summer_time_is_that_of_the_zone_line_in_force(self):
        for date, zone, longitude, latitude, summer, note in CASES:
            with self.subTest(zone=zone):
                term = Terminal()
                self.addCleanup(term.close)
                term.start(config()["printers"]["file"]["binary"])
                term.wait_for(lambda rows: rows == form_screen())
                typed = ["Cleo", date, "12.00", zone]
                fill_form(term, typed)
                # the question announces the summer time an empty answer takes
                asking = form_screen(typed)
                asking[17] = (HINTS[5][:-4] + summer).ljust(80)
                self.assertEqual(term.wait_for(lambda rows: rows == asking), asking)
                self.assertEqual(term.cursor(), form_cursor(field=5))

                fill_form(term, ["", "", longitude, latitude, "", ""])
                shown = typed + [summer, "-", longitude, latitude, "p", "s"]
                confirm = form_screen(shown, asking=11)
                confirm[18] = note.ljust(80)
                self.assertEqual(term.wait_for(lambda rows: rows == confirm), confirm)
                self.assertEqual(term.cursor(), form_cursor(field=11))
                term.close()


if __name__ == "__main__":
    needs_tmux()
    if zones_missing():
        print(f"no zone names to resolve: {zones_missing()}", file=sys.stderr)
        sys.exit(77)
    unittest.main()
