#!/usr/bin/python3
"""The real binary in a terminal: a session from the form to the end, keys
typed ahead, signals at the form, at a pause and at the closing prompt, a
terminal that goes away, resizing, Ctrl-Z, and what is not a usable terminal.
Every way out must hand the terminal back as it was: `stty -a`, the screen
and a visible cursor.
"""

import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean

from velorin_session import (PAUSE, PRINT_ANSWERS, PROMPT, RULE, SCREEN_ANSWERS,
                             at_closing_prompt, at_pause, fill_form, form_cursor, form_screen,
                             next_stop, page_to_closing_prompt)
from velorin_tmux import (BACKSPACE, CTRL_BACKSLASH, CTRL_C, CTRL_Z, ENTER, ESCAPE, F, LEFT, Key,
                          Terminal, config, needs_tmux, without_size)

NOTICE_80x24 = "Terminal too small: 80x25 needed, 80x24 found"
PAUSE_LINE = PAUSE.ljust(80)
SHOWN_DEFAULTS = ["Anna", "1.1.2000", "12.00", "3", "-", "-", "5.00", "52.00", "p", "s"]


def notice_screen(notice, width, height):
    """The size notice, one line or a list of them, on a blank pane."""
    lines = [notice] if isinstance(notice, str) else notice
    return [line.ljust(width) for line in lines] + [" " * width] * (height - len(lines))


def widened(rows, width, height):
    """An 80x25 screen as a larger pane shows it: at the top left."""
    return [row.ljust(width) for row in rows] + [" " * width] * (height - len(rows))


class TerminalTestCase(unittest.TestCase):
    def terminal(self, width=80, height=25):
        term = Terminal(width, height)
        self.addCleanup(term.close)
        return term

    def assertScreen(self, term, expected, timeout=5.0):
        self.assertEqual(term.wait_for(lambda rows: rows == expected, timeout=timeout), expected)

    def assertHandedBack(self, term, compare=lambda stty: stty):
        """The terminal as before the start: modes, screen and cursor."""
        self.assertEqual(compare(term.stty_after()), compare(term.stty_before()))
        self.assertScreen(term, term.banner_screen())
        self.assertEqual(term.cursor(), (2, 1, True))

    def assertHandedBackWithoutAlternateScreen(self, term):
        """The same on a terminal type without an alternate screen, where
        velorin's last screen stays: the cursor waits on the bottom row."""
        self.assertEqual(term.stty_after(), term.stty_before())
        self.assertEqual(term.cursor(), (term.height, 1, True))
        self.assertEqual(term.scroll_region(), (1, term.height))

    def start_at_form(self, term, **options):
        term.start(**options)
        self.assertScreen(term, form_screen(width=term.width, height=term.height))
        self.assertEqual(term.cursor(), form_cursor())

    def go_to_first_pause(self, term):
        fill_form(term, SCREEN_ANSWERS)
        return next_stop(term)

    def go_to_closing_prompt(self, term):
        fill_form(term, SCREEN_ANSWERS)
        return page_to_closing_prompt(term)


class Session(TerminalTestCase):
    def test_a_screen_session_pauses_then_n_at_the_prompt_ends_with_status_0(self):
        term = self.terminal()
        self.start_at_form(term)
        fill_form(term, SCREEN_ANSWERS[:10])
        self.assertScreen(term, form_screen(SHOWN_DEFAULTS))
        self.assertEqual(term.cursor(), form_cursor(field=11))
        term.send(ENTER)
        pages = page_to_closing_prompt(term)
        for page in pages[:-1]:  # the cursor hides from the confirmation to the prompt
            self.assertTrue(at_pause(page))
            self.assertEqual(page[15:], [PAUSE_LINE] + [" " * 80] * 9)
        prompt = pages[-1]
        prompt_row = max(i for i, row in enumerate(prompt) if row.strip()) + 1
        self.assertEqual(prompt[prompt_row - 2:prompt_row], [RULE.ljust(80), PROMPT.ljust(80)])
        self.assertEqual(term.cursor(), (prompt_row, len(PROMPT) + 1, True))
        term.send("n")
        self.assertEqual(term.exit_status(), 0)
        self.assertEqual(term.stderr(), "")
        self.assertHandedBack(term)

    def test_the_cursor_is_hidden_while_report_pages_show(self):
        term = self.terminal()
        self.start_at_form(term)
        self.go_to_first_pause(term)
        self.assertEqual(term.cursor()[2], False)
        term.send(CTRL_C)
        self.assertEqual(term.exit_status(), 128 + signal.SIGINT)
        self.assertHandedBack(term)

    def test_a_restart_at_the_prompt_and_at_data_correct_gives_an_empty_form(self):
        term = self.terminal()
        self.start_at_form(term)
        self.go_to_closing_prompt(term)
        term.send("y")
        self.assertScreen(term, form_screen())
        self.assertEqual(term.cursor(), form_cursor())
        fill_form(term, SCREEN_ANSWERS[:10] + ["n"])
        self.assertScreen(term, form_screen())
        self.assertEqual(term.cursor(), form_cursor())
        self.go_to_closing_prompt(term)
        term.send("N")
        self.assertEqual(term.exit_status(), 0)
        self.assertHandedBack(term)

    def test_rejected_answers_are_wiped_and_edited_answers_kept(self):
        term = self.terminal()
        self.start_at_form(term)
        term.send("Zx", BACKSPACE, "ürich", LEFT, "X", ENTER)  # "ZüricXh"
        self.assertScreen(term, form_screen(["ZüricXh"]))
        term.send("1.1.50", ENTER)  # too short: wiped and asked again
        self.assertScreen(term, form_screen(["ZüricXh"], asking=2))
        self.assertEqual(term.cursor(), form_cursor(field=2))
        term.send("29.02.2000", ENTER)
        self.assertScreen(term, form_screen(["ZüricXh", "29.02.2000"]))
        term.send(CTRL_C)
        self.assertEqual(term.exit_status(), 128 + signal.SIGINT)
        self.assertHandedBack(term)

    def test_a_key_typed_while_the_report_is_computed_answers_the_first_pause(self):
        reference = self.terminal()
        self.start_at_form(reference)
        first = self.go_to_first_pause(reference)
        reference.send(" ")
        second = next_stop(reference, after=first)

        term = self.terminal()
        self.start_at_form(term)
        fill_form(term, SCREEN_ANSWERS)
        term.send(" ")  # typed before the first pause is drawn
        self.assertEqual(next_stop(term), second)

    def test_function_cursor_and_escape_keys_answer_the_pauses(self):
        term = self.terminal()
        self.start_at_form(term)
        page = self.go_to_first_pause(term)
        for key in [F(1), LEFT, ESCAPE, ENTER]:
            term.send(key)
            page = next_stop(term, after=page)
        while not at_closing_prompt(page):
            term.send(ESCAPE)
            page = next_stop(term, after=page)
        term.send(F(5))  # any key other than N or n starts again
        self.assertScreen(term, form_screen())
        term.send(CTRL_C)
        self.assertEqual(term.exit_status(), 128 + signal.SIGINT)

    def test_an_unknown_argument_is_refused_without_touching_the_terminal(self):
        term = self.terminal()
        term.start(args=["--bogus"])
        self.assertEqual(term.exit_status(), 2)
        self.assertEqual(term.stderr(), "velorin: unknown argument '--bogus'; try 'velorin --help'\n")
        self.assertHandedBack(term)

    def test_help_is_printed_in_the_terminal_as_by_any_command(self):
        term = self.terminal()
        term.start(args=["--help"])
        self.assertEqual(term.exit_status(), 0)
        self.assertEqual(term.stderr(), "")
        self.assertEqual(term.stty_after(), term.stty_before())
        rows = term.wait_for("The manual: man velorin")
        self.assertEqual(rows[:2],
                         [term.banner_screen()[0], "Usage: velorin [--help | --version]".ljust(80)])


END_SIGNALS = [
    ("Ctrl-C", lambda term: term.send(CTRL_C), 128 + signal.SIGINT),
    ("SIGTERM", lambda term: term.kill(signal.SIGTERM), 128 + signal.SIGTERM),
    ("SIGHUP", lambda term: term.kill(signal.SIGHUP), 128 + signal.SIGHUP),
    ("SIGUSR1", lambda term: term.kill(signal.SIGUSR1), 128 + signal.SIGUSR1),
    ("SIGRTMIN", lambda term: term.kill(signal.SIGRTMIN), 128 + signal.SIGRTMIN),
    ("Ctrl-\\", lambda term: term.send(CTRL_BACKSLASH), 128 + signal.SIGQUIT),
    ("SIGPIPE", lambda term: term.kill(signal.SIGPIPE), 128 + signal.SIGPIPE),
    ("SIGXFSZ", lambda term: term.kill(signal.SIGXFSZ), 128 + signal.SIGXFSZ),
]


class Signals(TerminalTestCase):
    def end_with_each_signal(self, reach):
        for name, deliver, status in END_SIGNALS:
            with self.subTest(name):
                term = self.terminal()
                self.start_at_form(term)
                reach(term)
                deliver(term)
                self.assertEqual(term.exit_status(), status)
                self.assertEqual(term.stderr(), "")
                self.assertHandedBack(term)

    def test_end_signals_at_the_form(self):
        self.end_with_each_signal(lambda term: term.send("Ann"))

    def test_end_signals_during_a_pause(self):
        self.end_with_each_signal(self.go_to_first_pause)

    def test_end_signals_at_the_closing_prompt(self):
        self.end_with_each_signal(self.go_to_closing_prompt)

    def test_crash_signals_restore_the_terminal_and_die_of_the_signal(self):
        # In the sanitizer build the program hands SIGSEGV on to the
        # sanitizer's handler, which reports and ends with status 1.
        own_segv = {"ASAN_OPTIONS": "handle_segv=0"} if config()["sanitized"] else {}
        cases = [
            ("SIGABRT", lambda term: term.kill(signal.SIGABRT), 128 + signal.SIGABRT, {}),
            ("SIGSEGV", lambda term: term.kill(signal.SIGSEGV), 128 + signal.SIGSEGV, own_segv),
        ]
        for name, deliver, status, env in cases:
            with self.subTest(name):
                term = self.terminal()
                self.start_at_form(term, env=env)
                deliver(term)
                self.assertEqual(term.exit_status(), status)
                self.assertHandedBack(term)

    def test_an_ignored_quit_leaves_the_program_and_its_terminal_as_they_are(self):
        # As under sh -c 'trap "" QUIT; velorin': Ctrl-\ does nothing at all,
        # and the next key is typed into the form as ever.
        term = self.terminal()
        self.start_at_form(term, ignore_signals=("SIGQUIT",))
        term.send("Ann")
        self.assertScreen(term, form_screen(["Ann"], asking=1))
        term.send(CTRL_BACKSLASH)
        term.send("e")
        self.assertScreen(term, form_screen(["Anne"], asking=1))
        self.assertTrue(term.running())
        term.send(CTRL_C)
        self.assertEqual(term.exit_status(), 128 + signal.SIGINT)
        self.assertEqual(term.stderr(), "")
        self.assertHandedBack(term)

    def test_a_closed_terminal_ends_the_program_promptly(self):
        # Under nohup the hang-up signal is ignored: the dead terminal itself
        # must end the wait, not a read that fails again and again.
        for name, ignored in [("hang-up signal", ()), ("hang-up ignored", ("SIGHUP",))]:
            with self.subTest(name):
                term = self.terminal()
                self.start_at_form(term, ignore_signals=ignored)
                self.go_to_first_pause(term)
                term.close_terminal()
                result = term.result(timeout=2.0)
                self.assertEqual(result["status"], 128 + signal.SIGHUP)
                self.assertLess(result["cpu"], 0.5)


class HandingBack(TerminalTestCase):
    def test_every_way_out_leaves_a_larger_terminal_scrolling_all_its_rows(self):
        def answer_n(term):
            fill_form(term, PRINT_ANSWERS)  # print mode: the closing screen scrolls
            term.wait_for(at_closing_prompt)
            self.assertEqual(term.scroll_region(), (1, 40))
            term.send("n")

        def at_pause_then(deliver):
            def end(term):
                fill_form(term, SCREEN_ANSWERS)
                next_stop(term)
                deliver(term)
            return end

        cases = [
            ("n", "file", answer_n, 0),
            ("Ctrl-C", None, lambda term: term.send(CTRL_C), 128 + signal.SIGINT),
            ("SIGTERM", None, at_pause_then(lambda term: term.kill(signal.SIGTERM)),
             128 + signal.SIGTERM),
            ("SIGUSR1", None, at_pause_then(lambda term: term.kill(signal.SIGUSR1)),
             128 + signal.SIGUSR1),
            ("printer fault", "missing_folder", lambda term: fill_form(term, PRINT_ANSWERS), 1),
        ]
        for name, printer, end, status in cases:
            with self.subTest(name):
                term = self.terminal(100, 40)
                binary = config()["printers"][printer]["binary"] if printer else None
                term.start(binary)
                self.assertScreen(term, form_screen(width=100, height=40))
                self.assertEqual(term.scroll_region(), (1, 40))
                end(term)
                self.assertEqual(term.exit_status(), status)
                self.assertEqual(term.scroll_region(), (1, 40))
                self.assertHandedBack(term)

    def test_stale_lines_and_columns_give_way_to_the_terminals_size(self):
        # As a shell leaves them after a resize it missed.
        term = self.terminal(100, 40)
        term.start(config()["printers"]["file"]["binary"], env={"LINES": "24", "COLUMNS": "80"})
        self.assertScreen(term, form_screen(width=100, height=40))
        self.assertEqual(term.scroll_region(), (1, 40))
        fill_form(term, PRINT_ANSWERS)  # print mode: the closing screen scrolls
        term.wait_for(at_closing_prompt)
        self.assertEqual(term.scroll_region(), (1, 40))
        term.send("n")
        self.assertEqual(term.exit_status(), 0)
        self.assertEqual(term.scroll_region(), (1, 40))
        self.assertHandedBack(term)

    def test_the_closing_screen_leaves_the_scrollback_as_it_was(self):
        # A pane that keeps every row scrolled off its top, as some terminals
        # do even on the alternate screen: the listing's end is drawn over
        # the rows, not scrolled up from the bottom row.
        printer = config()["printers"]["file"]["binary"]
        reference = self.terminal()
        reference.start(printer)
        fill_form(reference, PRINT_ANSWERS)
        closing = reference.wait_for(at_closing_prompt)
        term = Terminal(options=("alternate-screen off", "scroll-on-clear off"))
        self.addCleanup(term.close)
        term.start(printer)
        self.assertScreen(term, form_screen())
        fill_form(term, PRINT_ANSWERS)
        self.assertEqual(term.wait_for(at_closing_prompt), closing)
        self.assertEqual(term.history_size(), 0)
        term.send("n")
        self.assertEqual(term.exit_status(), 0)

    def test_terminal_types_without_a_line_count_start_and_show_the_form(self):
        # linux and vt220 have no alternate screen: what was there before
        # cannot come back.
        cases = [("linux", False), ("linux-16color", False), ("putty", True),
                 ("putty-256color", True), ("cygwin", True), ("vt220", False)]
        for name, restores_screen in cases:
            with self.subTest(name):
                term = self.terminal(100, 40)
                term.start(env={"TERM": name})
                self.assertScreen(term, form_screen(width=100, height=40))
                self.assertEqual(term.cursor(), form_cursor())
                term.send("Anna", ENTER)
                self.assertScreen(term, form_screen(["Anna"], width=100, height=40))
                term.send(CTRL_C)
                self.assertEqual(term.exit_status(), 128 + signal.SIGINT)
                self.assertEqual(term.stderr(), "")
                self.assertEqual(term.scroll_region(), (1, 40))
                if restores_screen:
                    self.assertHandedBack(term)
                else:
                    self.assertHandedBackWithoutAlternateScreen(term)

    def test_without_an_alternate_screen_n_leaves_it_cleared_and_a_signal_the_last_screen(self):
        # (name, key at the closing prompt, status, whether the prompt's page stays)
        cases = [("n", "n", 0, False), ("Ctrl-C", CTRL_C, 128 + signal.SIGINT, True)]
        for name, key, status, page_stays in cases:
            with self.subTest(name):
                term = self.terminal()
                self.start_at_form(term, env={"TERM": "linux"})
                fill_form(term, SCREEN_ANSWERS)
                prompt = page_to_closing_prompt(term)[-1]
                term.send(key)
                self.assertEqual(term.exit_status(), status)
                self.assertScreen(term, prompt if page_stays else [" " * 80] * 25)
                self.assertHandedBackWithoutAlternateScreen(term)

    def test_keys_typed_ahead_never_reach_the_shell(self):
        # Typed while velorin is stopped, so it cannot have read them; the
        # launcher then reads from the terminal as the shell would.
        cases = [
            ("Ctrl-C", lambda term: term.send(CTRL_C), 128 + signal.SIGINT),
            ("SIGTERM", lambda term: term.kill(signal.SIGTERM), 128 + signal.SIGTERM),
            ("SIGUSR1", lambda term: term.kill(signal.SIGUSR1), 128 + signal.SIGUSR1),
            ("n", lambda term: term.send("n"), 0),
        ]
        for name, end, status in cases:
            with self.subTest(name):
                term = self.terminal()
                self.start_at_form(term)
                if name == "n":
                    self.go_to_closing_prompt(term)
                term.kill(signal.SIGSTOP)
                term.stty_stopped()
                end(term)
                term.send("echo typed ahead", ENTER)
                term.kill(signal.SIGCONT)
                self.assertEqual(term.exit_status(), status)
                term.send("echo afterwards", ENTER)
                deadline = time.monotonic() + 5
                while "afterwards" not in term.input_after() and time.monotonic() < deadline:
                    time.sleep(0.01)
                self.assertEqual(term.input_after(), "echo afterwards\n")

    def test_ctrl_s_does_not_freeze_the_screen(self):
        term = self.terminal()
        self.start_at_form(term)
        term.send(Key("C-s"), "Ann")
        self.assertScreen(term, form_screen(["Ann"], asking=1))
        term.send(Key("C-q"), "a", ENTER)
        self.assertScreen(term, form_screen(["Anna"]))
        term.send(CTRL_C)
        self.assertEqual(term.exit_status(), 128 + signal.SIGINT)
        self.assertHandedBack(term)  # flow control is back on


class Keys(TerminalTestCase):
    def test_sequences_the_terminal_type_lacks_are_one_key_each(self):
        # The Linux console's description lacks these; they come byte by byte.
        term = self.terminal()
        self.start_at_form(term, env={"TERM": "linux"})
        term.send_bytes(b"n")
        term.send_bytes(b"\x1b[1~")  # Home of rxvt and PuTTY
        term.send_bytes(b"A")
        term.send_bytes(b"\x1bx")  # Alt-x
        term.send_bytes(b"\x1b[1;5C")  # Ctrl-Right
        term.send_bytes(b"\x1b[4~")  # End
        term.send_bytes(b"n\x1b[I\x1b[<0;10;5M\x1b[<0;10;5m")  # focus and mouse reports
        term.send_bytes(b"\x1b[200~a\x1b[201~")  # pasted
        term.send_bytes(b"\x1bOM")  # keypad Enter
        self.assertScreen(term, form_screen(["Anna"]))
        term.send_bytes(b"\x1bOq\x1bOn\x1bOq\x1bOn\x1bOr\x1bOp\x1bOp\x1bOp\x1bOM")  # keypad
        self.assertScreen(term, form_screen(["Anna", "1.1.2000"]))
        term.send(CTRL_C)
        self.assertEqual(term.exit_status(), 128 + signal.SIGINT)
        self.assertHandedBackWithoutAlternateScreen(term)

    def test_one_key_at_a_pause_continues_exactly_one_pause(self):
        reference = self.terminal()
        self.start_at_form(reference, env={"TERM": "linux"})
        fill_form(reference, SCREEN_ANSWERS)
        expected = page_to_closing_prompt(reference)

        keys = [b"\x1b[1;5C", b"\x1b[1~", b"\x1bOM", b"\x1bx", b"\x1b[I\x1b[M !!z",
                b"\x1b[3;2~", b"\x1b[Z", b"\x1bO5A"]
        term = self.terminal()
        self.start_at_form(term, env={"TERM": "linux"})
        fill_form(term, SCREEN_ANSWERS)
        pages = [next_stop(term)]
        for key in keys[:len(expected) - 1]:
            term.send_bytes(key)
            pages.append(next_stop(term, after=pages[-1]))
        self.assertEqual(pages, expected)
        term.send_bytes(b"\x1bn")  # Alt-n is not n: a new form
        self.assertScreen(term, form_screen())
        term.send(CTRL_C)
        self.assertEqual(term.exit_status(), 128 + signal.SIGINT)

    def reference_pages(self):
        """The pauses and the closing prompt of SCREEN_ANSWERS, each page
        answered with a blank."""
        reference = self.terminal()
        self.start_at_form(reference)
        fill_form(reference, SCREEN_ANSWERS)
        return page_to_closing_prompt(reference)

    def test_the_keypad_types_its_characters_under_every_terminal_type(self):
        # tmux sends the application keypad's codes once velorin has asked
        # for keypad mode; each entry names them its own way, or not at all.
        name = ["n", "n", "a", Key("Home"), "A", Key("End"),
                Key("KP*"), Key("KP/"), Key("KP+"), Key("KP-"), Key("KP5"), Key("KPEnter")]
        date = [Key(f"KP{key}") for key in "1.1.2000"] + [Key("KPEnter")]
        time_of_birth = [Key(f"KP{key}") for key in "7.39"] + [Key("KPEnter")]
        for name_of_type in ("xterm", "xterm-256color", "putty", "putty-256color",
                             "tmux-256color", "screen", "linux", "vt220", "vt100",
                             "rxvt-unicode", "st-256color"):
            with self.subTest(name_of_type):
                term = self.terminal()
                self.start_at_form(term, env={"TERM": name_of_type})
                term.send(*name, *date, *time_of_birth)
                self.assertScreen(term, form_screen(["Anna*/+-5", "1.1.2000", "7.39"]))
                term.send(CTRL_C)
                self.assertEqual(term.exit_status(), 128 + signal.SIGINT)

    def test_a_sequence_split_by_a_pause_is_one_key(self):
        cases = [
            ("Left after ESC [", "xterm", b"Ana", b"\x1b[", b"D", b"n\r"),
            ("Left after ESC O", "xterm", b"Ana", b"\x1bO", b"D", b"n\r"),
            ("Home after ESC [ 1", "linux", b"nna", b"\x1b[1", b"~", b"A\r"),
            ("keypad Enter after ESC O", "xterm-256color", b"Anna", b"\x1bO", b"M", b""),
        ]
        for name, term_type, before, first, rest, after in cases:
            with self.subTest(name):
                term = self.terminal()
                self.start_at_form(term, env={"TERM": term_type})
                total = term.bytes_read() + len(before) + len(first)
                term.send_bytes(before + first)
                term.wait_until_key_wait(total)  # longer than the library waits
                term.send_bytes(rest + after)
                self.assertScreen(term, form_screen(["Anna"]))
                term.send(CTRL_C)
                self.assertEqual(term.exit_status(), 128 + signal.SIGINT)

    def test_strings_the_terminal_sends_are_no_keys(self):
        term = self.terminal()
        self.start_at_form(term, env={"TERM": "xterm-256color"})
        term.send_bytes(b"\x1b]11;rgb:0000/0000/0000\x07An\x1bP1$r0m\x1b\\na\r")
        self.assertScreen(term, form_screen(["Anna"]))
        term.send(CTRL_C)
        self.assertEqual(term.exit_status(), 128 + signal.SIGINT)

        pages = self.reference_pages()
        term = self.terminal()
        self.start_at_form(term, env={"TERM": "xterm-256color"})
        fill_form(term, SCREEN_ANSWERS)
        self.assertEqual(next_stop(term), pages[0])
        for first, rest in [(b"\x1b]11;rgb:0000/0000/0000\x1b\\", b""),  # whole
                            (b"\x1b]10;rgb:ff", b"ff/ffff/ffff\x07")]:   # split
            total = term.bytes_read() + len(first)
            term.send_bytes(first)
            term.wait_until_key_wait(total)
            total += len(rest)
            term.send_bytes(rest)
            term.wait_until_key_wait(total)
            self.assertEqual(term.screen(), pages[0])
        term.send(" ")
        self.assertEqual(next_stop(term, after=pages[0]), pages[1])
        term.send(CTRL_C)
        self.assertEqual(term.exit_status(), 128 + signal.SIGINT)

    def test_alt_bracket_and_alt_p_leave_the_keys_typed_after_them(self):
        # A terminal's string comes in one piece; Alt-] and Alt-P send the
        # same start alone, and each key after them comes in a read of its own.
        for name, alt in [("Alt-]", b"\x1b]"), ("Alt-P", b"\x1bP")]:
            with self.subTest(name):
                term = self.terminal()
                self.start_at_form(term)
                total = term.bytes_read()
                for typed in [b"Ada", alt, b"b", b"c", b"d"]:
                    total += len(typed)
                    term.send_bytes(typed)
                    term.wait_until_key_wait(total)
                term.send_bytes(b"e\r")
                self.assertScreen(term, form_screen(["Adabcde"]))
                term.send(CTRL_C)
                self.assertEqual(term.exit_status(), 128 + signal.SIGINT)

    def test_ctrl_l_repaints_the_form_and_the_pauses_and_is_no_key(self):
        pages = self.reference_pages()
        term = self.terminal()
        self.start_at_form(term)
        term.send("An")
        self.assertScreen(term, form_screen(["An"], asking=1))
        term.garble()
        term.send(Key("C-l"))
        self.assertScreen(term, form_screen(["An"], asking=1))
        self.assertEqual(term.cursor(), form_cursor("An"))
        term.send("na", ENTER)
        self.assertScreen(term, form_screen(["Anna"]))
        fill_form(term, SCREEN_ANSWERS[1:])
        self.assertEqual(next_stop(term), pages[0])
        cursor = term.cursor()
        term.garble()
        term.send(Key("C-l"))
        self.assertScreen(term, pages[0])
        self.assertEqual(term.cursor(), cursor)
        term.send(" ")
        self.assertEqual(next_stop(term, after=pages[0]), pages[1])
        term.send(CTRL_C)
        self.assertEqual(term.exit_status(), 128 + signal.SIGINT)


class Resizing(TerminalTestCase):
    def test_too_small_at_start_shows_the_notice_until_enlarged(self):
        term = self.terminal(80, 24)
        term.start()
        notice = notice_screen(NOTICE_80x24, 80, 24)
        self.assertScreen(term, notice)
        time.sleep(0.3)  # waiting for a larger terminal costs no processor time
        term.resize(80, 25)
        self.assertScreen(term, form_screen())
        self.assertEqual(term.cursor(), form_cursor())

        # Keys typed while too small are kept, and the form takes them once
        # it is large again: input goes on where it was.
        term.send("Ann")
        self.assertScreen(term, form_screen(["Ann"], asking=1))
        term.resize(80, 24)
        self.assertScreen(term, notice)
        typed_before = term.bytes_read()
        term.send("a", ENTER)
        term.wait_until_read(typed_before + 2)
        self.assertScreen(term, notice)
        term.resize(80, 25)
        self.assertScreen(term, form_screen(["Anna"]))
        self.assertEqual(term.cursor(), form_cursor(field=2))
        term.send(CTRL_C)
        self.assertEqual(term.exit_status(), 128 + signal.SIGINT)
        self.assertLess(term.cpu_seconds(), 0.25)
        self.assertHandedBack(term, compare=without_size)

    def test_the_notice_is_readable_on_a_narrow_terminal(self):
        cases = [(40, 20, "Too small: 80x25 needed, 40x20 found"),
                 (20, 10, ["Terminal too small:", "80x25 needed,", "20x10 found"]),
                 (20, 3, ["Terminal too small:", "80x25 needed,", "20x3 found"]),
                 (8, 5, ["80x25", "needed,", "8x5", "found"]), (3, 9, ["80x", "25", "3x9"])]
        for width, height, notice in cases:
            with self.subTest(f"{width}x{height}"):
                term = self.terminal(width, height)
                term.start()
                self.assertScreen(term, notice_screen(notice, width, height))
                term.send(CTRL_C)
                self.assertEqual(term.exit_status(), 128 + signal.SIGINT)

    def test_made_too_small_at_a_pause_then_larger_redraws_the_page(self):
        term = self.terminal()
        self.start_at_form(term)
        page = self.go_to_first_pause(term)
        term.resize(60, 30)
        self.assertScreen(term,
                          notice_screen("Terminal too small: 80x25 needed, 60x30 found", 60, 30))
        term.resize(100, 30)
        self.assertScreen(term, widened(page, 100, 30))
        self.assertEqual(term.cursor(), (16, 26, False))
        term.send(" ")
        self.assertTrue(at_pause(next_stop(term, after=widened(page, 100, 30))))
        term.send(CTRL_C)
        self.assertEqual(term.exit_status(), 128 + signal.SIGINT)
        self.assertHandedBack(term, compare=without_size)

    def test_every_repaint_hides_the_cursor_on_the_report_pages_again(self):
        # Some terminals show their cursor again of their own accord when
        # their window changes: the repaint sends the cursor's state anew.
        term = self.terminal()
        self.start_at_form(term)
        page = widened(self.go_to_first_pause(term), 100, 30)
        self.assertFalse(term.cursor()[2])
        for name, repaint in [("resize", lambda: term.resize(100, 30)),
                              ("Ctrl-L", lambda: term.send(Key("C-l")))]:
            with self.subTest(name):
                term.behind_its_back(b"\x1b[?25h")
                term.wait_for(lambda rows: term.cursor()[2])
                repaint()
                self.assertScreen(term, page)
                term.wait_for(lambda rows: not term.cursor()[2])
                self.assertEqual(term.cursor(), (16, 26, False))
        term.send(CTRL_C)
        self.assertEqual(term.exit_status(), 128 + signal.SIGINT)
        self.assertHandedBack(term, compare=without_size)


class Suspending(TerminalTestCase):
    def test_ctrl_z_hands_the_terminal_back_until_continued(self):
        term = self.terminal()
        self.start_at_form(term)
        term.send("Ann")
        typed = form_screen(["Ann"], asking=1)
        self.assertScreen(term, typed)
        term.send(CTRL_Z)
        self.assertEqual(term.stty_stopped(), term.stty_before())
        self.assertScreen(term, term.banner_screen())
        self.assertEqual(term.cursor(), (2, 1, True))
        term.kill(signal.SIGCONT)  # what fg does once the terminal is the job's again
        self.assertScreen(term, typed)
        self.assertEqual(term.cursor(), (4, 29, True))
        term.send("a", ENTER)
        self.assertScreen(term, form_screen(["Anna"]))
        term.send(CTRL_C)
        self.assertEqual(term.exit_status(), 128 + signal.SIGINT)
        self.assertHandedBack(term)

    def test_ctrl_z_and_fg_from_a_script_resume_every_time(self):
        # sh -c has no job control: it stops along with velorin, and the
        # shell may take the terminal back before velorin has handed it over;
        # then its prompt shows over velorin's screen.
        def prompt_at_cursor(rows):
            row, column, _ = term.cursor()
            return (rows[row - 1].startswith("$ ") and column == 3 and
                    any("Stopped" in shown for shown in rows))

        term = self.terminal()
        term.start_shell()
        term.send_line(f"sh -c '{config()['binary']}; echo done'")
        self.assertScreen(term, form_screen())
        term.send("Ann")
        typed = form_screen(["Ann"], asking=1)
        self.assertScreen(term, typed)
        for round in range(1, 6):
            with self.subTest(round=round):
                term.send(CTRL_Z)
                term.wait_for(prompt_at_cursor)
                term.send_line("fg")
                self.assertScreen(term, typed)
                self.assertEqual(term.cursor(), (4, 29, True))
        term.send("a", ENTER)
        self.assertScreen(term, form_screen(["Anna"]))
        term.send(CTRL_C)
        term.wait_for(lambda rows: any(row.rstrip() == "$" for row in rows))

    def test_ctrl_z_and_fg_in_a_shell(self):
        term = self.terminal()
        term.start_shell()
        term.send_line(config()["binary"])
        self.assertScreen(term, form_screen())
        term.send(CTRL_Z)
        stopped = term.wait_for("Stopped")
        self.assertFalse(any("V E L O R I N" in row for row in stopped))
        term.send_line("fg")
        self.assertScreen(term, form_screen())
        self.assertEqual(term.cursor(), form_cursor())
        term.send(CTRL_C)
        term.wait_for(lambda rows: any(row.rstrip() == "$" for row in rows))
        term.send_line("echo status=$?")
        term.wait_for(lambda rows: any(row.rstrip() == "status=130" for row in rows))


class NotUsable(TerminalTestCase):
    def test_standard_input_or_output_that_is_not_a_terminal(self):
        cases = [
            ("input", "stdin", "velorin: standard input is not a terminal\n"),
            ("output", "stdout", "velorin: standard output is not a terminal\n"),
        ]
        for name, stream, message in cases:
            with self.subTest(name):
                term = self.terminal()
                target = "/dev/null" if stream == "stdin" else term.path("drawn")
                term.start(**{stream: target})
                self.assertEqual(term.exit_status(), 2)
                self.assertEqual(term.stderr(), message)
                self.assertHandedBack(term)
                if stream == "stdout":
                    with open(target, "rb") as drawn:
                        self.assertEqual(drawn.read(), b"")

    def test_terminal_type_unset_or_unknown(self):
        cases = [
            ("unset", {"unset": ["TERM"]},
             "velorin: TERM is not set; it must name the type of this terminal\n"),
            ("unknown", {"env": {"TERM": "no-such-terminal"}},
             'velorin: unknown or unsuitable terminal type "no-such-terminal" (TERM)\n'),
            ("dumb", {"env": {"TERM": "dumb"}},
             'velorin: unknown or unsuitable terminal type "dumb" (TERM)\n'),
            # Shown, never acted on: no clearing of the screen, no C1 sequence.
            ("controls", {"env": {"TERM": "\x1b[2J\u009b1mx"}},
             'velorin: unknown or unsuitable terminal type "?[2J?1mx" (TERM)\n'),
            ("long", {"env": {"TERM": "x" * 5000}},
             'velorin: unknown or unsuitable terminal type "' + "x" * 160 + '..." (TERM)\n'),
        ]
        for name, options, message in cases:
            with self.subTest(name):
                term = self.terminal()
                term.start(**options)
                self.assertEqual(term.exit_status(), 2)
                self.assertEqual(term.stderr(), message)
                self.assertHandedBack(term)

    def test_a_locale_that_is_not_utf8_draws_the_rules_with_the_terminals_lines(self):
        # A terminal description without line drawing: the rules fall back to "=".
        terminfo = self.terminal().path("terminfo")
        os.makedirs(terminfo)
        source = os.path.join(terminfo, "plain.src")
        with open(source, "w", encoding="ascii") as out:
            out.write("velorin-plain|screen without line drawing,\n"
                      "\tacsc@, enacs@, smacs@, rmacs@, use=screen,\n")
        subprocess.run(["tic", "-o", terminfo, source], check=True, capture_output=True)
        cases = [
            ("line drawing", {}, "─"),
            ("no line drawing", {"TERM": "velorin-plain", "TERMINFO": terminfo}, "="),
        ]
        for name, env, line in cases:
            with self.subTest(name):
                term = self.terminal()
                term.start(env={"LANG": "C", "LC_ALL": "C", **env})
                expected = [row.replace("═", line) for row in form_screen()]
                self.assertScreen(term, expected)
                term.send("Zürich", ENTER)  # letters this locale cannot show
                self.assertScreen(term, [row.replace("═", line) for row in form_screen(["Z?rich"])])
                term.send(CTRL_C)
                self.assertEqual(term.exit_status(), 128 + signal.SIGINT)
                self.assertHandedBack(term)


class Memory(TerminalTestCase):
    def test_a_session_with_a_restart_runs_clean_under_valgrind(self):
        if config()["sanitized"]:
            self.skipTest("the sanitizer build cannot run under valgrind")
        if shutil.which("valgrind") is None:
            self.skipTest("valgrind is not installed (scripts/setup installs it)")
        term = self.terminal()
        log = term.path("valgrind.log")
        term.start(config()["printers"]["file"]["binary"],
                   wrapper=["valgrind", "-q", "--error-exitcode=99", "--leak-check=full",
                            "--errors-for-leak-kinds=definite", f"--log-file={log}"])
        term.wait_for(lambda rows: rows == form_screen(), timeout=30)
        fill_form(term, SCREEN_ANSWERS[:9] + ["p", ""])  # print mode: no pauses
        term.wait_for(at_closing_prompt, timeout=30)
        term.send("y")
        term.wait_for(lambda rows: rows == form_screen(), timeout=30)
        fill_form(term, SCREEN_ANSWERS)
        page_to_closing_prompt(term, timeout=30)
        term.send("n")
        status = term.exit_status(timeout=30)
        with open(log, encoding="utf-8") as report:
            self.assertEqual(report.read(), "")
        self.assertEqual(status, 0)
        self.assertHandedBack(term)


if __name__ == "__main__":
    needs_tmux()
    unittest.main()
