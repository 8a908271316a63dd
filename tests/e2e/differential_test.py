#!/usr/bin/python3
"""The real terminal shows what the virtual console shows: a few whole
sessions with fixed seeds per terminal type and emulator (velorin_differential
has the sessions and the comparison; scripts/soak runs many more).

The seeds give, between them: both terminal sizes; long aspect listings in
print mode (the closing screen shows the listing's end after it has scrolled)
and in screen mode (four pauses in the listing); a printer file and a printer
command; restarts at "Data correct" and at the closing prompt; rejected
answers and answers mended with the editing keys.
"""

import sys
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean

from velorin_differential import SIZES, TERMS, Mismatch, Session, run_on
from velorin_tmux import needs_tmux

SEEDS = (19, 32, 30)


class TheFixedSeedsCoverEveryKindOfSession(unittest.TestCase):
    """The keys of a session depend on the terminal type's keys as well, so
    the seeds must cover every kind for each type."""

    KINDS = {("size", size) for size in SIZES} | {
        ("printer", "file"), ("printer", "command"),
        ("report", "screen"), ("report", "print"),
        ("restart", "at data correct"), ("restart", "at the closing prompt"),
    }

    def test_both_sizes_printers_modes_and_restarts_for_every_terminal_type(self):
        for term in TERMS:
            with self.subTest(term=term):
                covered = set()
                for seed in SEEDS:
                    session = Session(seed, term)
                    session.close()
                    covered |= session.covered
                self.assertEqual(self.KINDS - covered, set())


def play(test, session, emulator):
    """Plays the session on the emulator; a mismatch fails the test."""
    try:
        run_on(session, emulator)
    except Mismatch as mismatch:
        test.fail(str(mismatch))
    finally:
        session.close()


def have_pyte():
    try:
        import pyte  # noqa: F401
    except ImportError:
        return False
    return True


class RealTerminalShowsTheVirtualScreen(unittest.TestCase):
    def check(self, term, emulator):
        if emulator == "pyte" and not have_pyte():
            raise unittest.SkipTest("python3-pyte is not installed (scripts/setup installs it)")
        for seed in SEEDS:
            with self.subTest(seed=seed):
                play(self, Session(seed, term), emulator)

    def test_tmux_256color_in_tmux(self):
        self.check("tmux-256color", "tmux")

    def test_tmux_256color_in_pyte(self):
        self.check("tmux-256color", "pyte")

    def test_xterm_256color_in_tmux(self):
        self.check("xterm-256color", "tmux")

    def test_xterm_256color_in_pyte(self):
        self.check("xterm-256color", "pyte")

    def test_screen_in_tmux(self):
        self.check("screen", "tmux")

    def test_screen_in_pyte(self):
        self.check("screen", "pyte")

    def test_vt100_in_tmux(self):
        self.check("vt100", "tmux")

    def test_vt100_in_pyte(self):
        self.check("vt100", "pyte")

    def test_linux_in_tmux(self):
        self.check("linux", "tmux")

    def test_linux_in_pyte(self):
        self.check("linux", "pyte")


class StaleSizeAndRepaints(unittest.TestCase):
    """LINES=24 COLUMNS=80 left in the environment of a 100x40 terminal, and
    Ctrl-L at every wait: the same screens, the whole terminal scrolling."""

    def test_stale_lines_and_columns_and_ctrl_l_in_tmux_and_pyte(self):
        for emulator in ("tmux", "pyte") if have_pyte() else ("tmux",):
            for seed in SEEDS:
                with self.subTest(emulator=emulator, seed=seed):
                    play(self, Session(seed, "xterm-256color", size=(100, 40), stale_size=True,
                                       repaint=True), emulator)


class TheComparisonSeesADifference(unittest.TestCase):
    def test_one_wrong_cell_fails_the_session_with_the_rows_that_differ(self):
        session = Session(SEEDS[0], "xterm-256color", size=(80, 25))
        self.addCleanup(session.close)
        wait, _ = session.steps[2]
        wrong = wait.rows[3][:30] + "#" + wait.rows[3][31:]
        self.assertNotEqual(wrong, wait.rows[3])
        wait.rows[3] = wrong
        with self.assertRaises(Mismatch) as caught:
            run_on(session, "tmux", timeout=1.0)
        lines = str(caught.exception).split("\n")
        self.assertIn("  row  4 expected |" + wrong.rstrip() + "|", lines)
        self.assertTrue(lines[0].endswith("wait 3 of " + str(len(session.steps)) +
                                          ", after the keys " + repr(session.steps[1][1]) + ":"),
                        lines[0])


if __name__ == "__main__":
    needs_tmux()
    result = unittest.main(exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    # CTest counts 77 as skipped.
    sys.exit(77 if result.skipped and len(result.skipped) == result.testsRun else 0)
