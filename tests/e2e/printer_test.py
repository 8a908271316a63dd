#!/usr/bin/python3
"""Print mode on the real binary, with the printer settings of the test
builds and with VELORIN_PRINTER: a file and a command as the printer, screen
mode leaving the printer alone, printer faults, which stop the program only
after the terminal is handed back, and printers that take nothing, which never
keep the program from ending on a signal or from Ctrl-Z.
"""

import fcntl
import os
import pwd
import shutil
import signal
import subprocess
import sys
import threading
import time
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean

from velorin_session import (PRINT_ANSWERS, SCREEN_ANSWERS, at_closing_prompt, fill_form,
                             form_screen, page_to_closing_prompt)
from velorin_tmux import CTRL_BACKSLASH, CTRL_C, CTRL_Z, Terminal, config, needs_tmux

PAGE_LINES = 72
NOTICE = "Waiting for the printer ... (Ctrl-C ends)"
F_SETPIPE_SZ = 1031  # fcntl: the capacity of a pipe
SMALLEST_PIPE = 4096  # far less than a report

# A printer command that says who it is, takes the report and then holds on
# (without starting other processes) until the test writes a line to go.fifo.
HOLDING_COMMAND = "|echo $$ > command.pid; cat > printer.txt; read line < go.fifo"
# A printer command that never reads and never ends.
STUCK_COMMAND = "|echo $$ > command.pid; exec sleep 1000"

END_SIGNALS = [
    ("Ctrl-C", lambda term: term.send(CTRL_C), 128 + signal.SIGINT),
    ("SIGTERM", lambda term: term.kill(signal.SIGTERM), 128 + signal.SIGTERM),
    ("SIGHUP", lambda term: term.kill(signal.SIGHUP), 128 + signal.SIGHUP),
    ("Ctrl-\\", lambda term: term.send(CTRL_BACKSLASH), 128 + signal.SIGQUIT),
    ("SIGPIPE", lambda term: term.kill(signal.SIGPIPE), 128 + signal.SIGPIPE),
    # A crash cannot unwind: its handler ends the command's group itself.
    # (SIGABRT: the sanitizer build leaves it to the program, unlike SIGSEGV.)
    ("SIGABRT", lambda term: term.kill(signal.SIGABRT), 128 + signal.SIGABRT),
    ("terminal gone", lambda term: term.close_terminal(), 128 + signal.SIGHUP),
]
# Under nohup the dead terminal itself must end the wait.
HANG_UP_IGNORED = "terminal gone, hang-up ignored"
END_SIGNALS.append((HANG_UP_IGNORED, END_SIGNALS[-1][1], 128 + signal.SIGHUP))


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


def process_state(pid):
    """The state letter of a process ("S", "T", ...), or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError):
        return None


def select_readable(fd):
    """Whether the descriptor has something to read now."""
    import select
    return bool(select.select([fd], [], [], 0)[0])


def wait_until(condition, timeout=5.0):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"waited {timeout} s in vain")
        time.sleep(0.01)


def group_members(group):
    """The processes of a process group that still run (or are stopped)."""
    members = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat", encoding="utf-8") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except (FileNotFoundError, ProcessLookupError):
            continue
        if int(fields[2]) == group and fields[0] not in ("Z", "X"):
            members.append(int(name))
    return members


def notice_shown(rows):
    return rows[-1] == NOTICE.ljust(80)


_reference = {}


def reference():
    """What the test build "file" prints for PRINT_ANSWERS, and the closing
    prompt screen it shows then."""
    if not _reference:
        term = Terminal()
        try:
            term.start(printer("file")["binary"])
            term.wait_for(lambda rows: rows == form_screen())
            fill_form(term, PRINT_ANSWERS)
            _reference["closing"] = term.wait_for(at_closing_prompt)
            with open(term.path("printer.txt"), "rb") as paper:
                _reference["paper"] = paper.read()
        finally:
            term.close()
    return _reference


def reference_paper():
    return reference()["paper"]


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
                self.assertLessEqual(len(line.decode("utf-8")), 79)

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

    def test_letters_beyond_ascii_print_in_utf8_in_any_locale(self):
        # The screen of the C locale shows them as "?"; the paper is the same.
        answers = ["Łódź Zürich"] + PRINT_ANSWERS[1:]
        papers = []
        for locale in ["C.UTF-8", "C"]:
            with self.subTest(locale):
                term = self.terminal()
                term.start(printer("file")["binary"], env={"LANG": locale, "LC_ALL": locale})
                term.wait_for("Data correct")
                fill_form(term, answers)
                # the rule above the prompt is drawn otherwise outside UTF-8
                term.wait_for("Another horoscope (y/n)?")
                papers.append(self.printed(term))
                term.send("n")
                self.assertEqual(term.exit_status(), 0)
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
            # Its status says more than the write it made fail.
            ("command_stops_reading", ["the command ended with status 3"]),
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


    def test_a_printer_that_drops_what_it_was_given_is_a_fault(self):
        # The report fits in the pipe, so every write succeeds: the lines the
        # command never read are what tells.
        for chosen in ["|sleep 0.3", "|head -c 100 >/dev/null"]:
            with self.subTest(chosen):
                term = self.terminal()
                term.start(env={"VELORIN_PRINTER": chosen})
                term.wait_for(lambda rows: rows == form_screen())
                fill_form(term, PRINT_ANSWERS)
                self.assertEqual(term.exit_status(), 1)
                self.assertEqual(term.stderr(),
                                 f"velorin: printer {chosen}: the command stopped reading its input\n")
                self.assertHandedBack(term)

    def test_without_proc_a_command_that_reads_nothing_is_still_a_fault(self):
        # A mount namespace of its own, with an empty file system over /proc.
        hide_proc = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                     'mount -t tmpfs velorin-no-proc /proc && exec "$@"', "sh"]
        if shutil.which("unshare") is None:
            self.skipTest("no unshare (util-linux): the check without /proc is not run")
        if config()["sanitized"]:
            self.skipTest("the sanitizers' runtime reads /proc: the check without /proc runs "
                          "in the plain build")
        probe = subprocess.run(hide_proc + ["true"], capture_output=True, text=True, check=False)
        if probe.returncode != 0:
            self.skipTest("no mount namespace with an empty /proc can be made here "
                          f"({probe.stderr.strip()}): the check without /proc is not run")
        term = self.terminal()
        term.start(env={"VELORIN_PRINTER": "|true"}, wrapper=hide_proc)
        term.wait_for(lambda rows: rows == form_screen())
        fill_form(term, PRINT_ANSWERS)
        self.assertEqual(term.exit_status(), 1)
        self.assertEqual(term.stderr(),
                         "velorin: printer |true: the command stopped reading its input\n")
        self.assertHandedBack(term)

    def test_a_fifo_whose_reader_leaves_without_reading_is_a_fault(self):
        term = self.terminal()
        fifo = term.path("printer.fifo")
        os.mkfifo(fifo, 0o600)
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)  # room for the whole report
        term.start(env={"VELORIN_PRINTER": "printer.fifo"})
        term.wait_for(lambda rows: rows == form_screen())
        fill_form(term, PRINT_ANSWERS)
        term.wait_for(notice_shown)  # every line written, none taken
        os.close(reader)
        self.assertEqual(term.exit_status(), 1)
        self.assertEqual(term.stderr(),
                         "velorin: printer printer.fifo: Broken pipe (its reader has gone)\n")
        self.assertHandedBack(term)

    def test_printing_into_a_shared_folder_takes_no_one_elses_name(self):
        try:
            nobody = pwd.getpwnam("nobody")
        except KeyError:
            self.skipTest("no user nobody")
        if os.geteuid() != 0:
            self.skipTest("needs root to make files of another user")
        term = self.terminal()
        shared = term.path("shared")
        os.mkdir(shared)
        os.chmod(shared, 0o1777)
        secret = term.path("secret")
        with open(secret, "w", encoding="utf-8") as out:
            out.write("root only\n")
        planted = {
            "link": lambda path: os.symlink(secret, path),
            "device-link": lambda path: os.symlink("/dev/tty1", path),
            "file": lambda path: open(path, "w", encoding="utf-8").close(),
            "fifo": lambda path: os.mkfifo(path, 0o666),
        }
        for name, plant in planted.items():
            plant(os.path.join(shared, name))
            os.lchown(os.path.join(shared, name), nobody.pw_uid, nobody.pw_gid)
        fifo_reader = os.open(os.path.join(shared, "fifo"), os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, fifo_reader)
        # A link to a folder only root may enter, and a folder of another
        # user's own with a file anyone may write to.
        root_only = term.path("root-only")
        os.mkdir(root_only, 0o700)
        with open(os.path.join(root_only, "report.txt"), "w", encoding="utf-8") as out:
            out.write("root only\n")
        os.symlink(root_only, os.path.join(shared, "evil"))
        theirs = os.path.join(shared, "theirs")
        os.mkdir(theirs, 0o755)
        open_file = os.path.join(theirs, "open.txt")
        open(open_file, "w", encoding="utf-8").close()
        os.chmod(open_file, 0o666)
        for made in (os.path.join(shared, "evil"), theirs, open_file):
            os.lchown(made, nobody.pw_uid, nobody.pw_gid)
        link = "a symbolic link (links are followed only under /dev/)"
        cases = [
            ("link", link),
            ("device-link", link),
            ("file", "another user's file in a shared folder"),
            ("fifo", "another user's FIFO in a shared folder"),
            ("evil/report.txt", f"a symbolic link as a folder ({shared}/evil; "
                                "links are followed only under /dev/)"),
            ("theirs/open.txt", f"another user's folder in a shared folder ({theirs})"),
        ]
        for name, reason in cases:
            with self.subTest(name):
                run = self.terminal()
                chosen = os.path.join(shared, name)
                run.start(env={"VELORIN_PRINTER": chosen})
                run.wait_for(lambda rows: rows == form_screen())
                fill_form(run, PRINT_ANSWERS)
                self.assertEqual(run.exit_status(), 1)
                self.assertEqual(run.stderr(), f"velorin: printer {chosen}: {reason}\n")
                self.assertHandedBack(run)
        with open(secret, encoding="utf-8") as kept:
            self.assertEqual(kept.read(), "root only\n")
        self.assertEqual(os.path.getsize(os.path.join(shared, "file")), 0)
        with open(os.path.join(root_only, "report.txt"), encoding="utf-8") as kept:
            self.assertEqual(kept.read(), "root only\n")
        self.assertEqual(os.listdir(root_only), ["report.txt"])
        self.assertEqual(os.path.getsize(open_file), 0)
        self.assertEqual(select_readable(fifo_reader), False)

        # A name no one has taken yet is made there as the user's own file.
        own = os.path.join(shared, "report.txt")
        run = self.terminal()
        run.start(env={"VELORIN_PRINTER": own})
        run.wait_for(lambda rows: rows == form_screen())
        fill_form(run, PRINT_ANSWERS)
        run.wait_for(at_closing_prompt)
        run.send("n")
        self.assertEqual(run.exit_status(), 0)
        with open(own, "rb") as paper:
            self.assertEqual(paper.read(), reference_paper())
        self.assertEqual(os.stat(own).st_uid, os.geteuid())

    def test_the_programs_own_terminal_is_no_printer(self):
        term = self.terminal()
        term.start(env={"VELORIN_PRINTER": "/dev/tty"})
        term.wait_for(lambda rows: rows == form_screen())
        fill_form(term, PRINT_ANSWERS)
        self.assertEqual(term.exit_status(), 1)
        self.assertEqual(term.stderr(),
                         "velorin: printer /dev/tty: the terminal this program runs in\n")
        self.assertHandedBack(term)

    def test_a_file_over_its_size_limit_is_a_fault_not_a_silent_death(self):
        prlimit = shutil.which("prlimit")
        if prlimit is None:
            self.skipTest("prlimit is not installed (util-linux)")
        term = self.terminal()
        term.start(env={"VELORIN_PRINTER": "printer.txt"}, wrapper=[prlimit, "--fsize=2000"])
        term.wait_for(lambda rows: rows == form_screen())
        fill_form(term, PRINT_ANSWERS)
        self.assertEqual(term.exit_status(), 1)
        self.assertEqual(term.stderr(), "velorin: printer printer.txt: File too large\n")
        self.assertEqual(os.path.getsize(term.path("printer.txt")), 2000)
        self.assertHandedBack(term)


class ChosenAtRunTime(PrinterTestCase):
    def test_velorin_printer_wins_over_the_build_setting(self):
        # (test build, VELORIN_PRINTER, where the report must go)
        cases = [
            (None, "chosen.txt", "chosen.txt"),
            ("file", "chosen.txt", "chosen.txt"),
            ("file", "|cat > chosen.txt", "chosen.txt"),
            ("command", "", "printer.txt"),
        ]
        for build, chosen, paper in cases:
            with self.subTest(build=build, chosen=chosen):
                term = self.terminal()
                binary = printer(build)["binary"] if build else None
                term.start(binary, env={"VELORIN_PRINTER": chosen})
                term.wait_for(lambda rows: rows == form_screen())
                fill_form(term, PRINT_ANSWERS)
                term.wait_for(at_closing_prompt)
                term.send("n")
                self.assertEqual(term.exit_status(), 0)
                self.assertEqual(term.stderr(), "")
                with open(term.path(paper), "rb") as printed:
                    self.assertEqual(printed.read(), reference_paper())
                self.assertEqual(sorted(name for name in os.listdir(term.dir)
                                        if name.endswith(".txt")), [paper])

    def test_a_value_that_cannot_be_used_is_a_fault_at_the_first_printed_line(self):
        cases = [
            ("|", "velorin: printer |: names no command\n"),
            ("lp\x01", "velorin: printer lp?: contains a control character\n"),
            ("|lp \u009b2J", "velorin: printer |lp ?2J: contains a control character\n"),
            ("   ", "velorin: printer    : names no printer\n"),
            ("\u00a0", "velorin: printer \u00a0: names no printer\n"),
            ("|\u3000 ", "velorin: printer |\u3000 : names no command\n"),
            ("|" + "x" * 5000 + "\x01",
             "velorin: printer |" + "x" * 159 + "...: contains a control character\n"),
        ]
        for chosen, message in cases:
            with self.subTest(chosen=chosen[:40]):
                term = self.terminal()
                term.start(env={"VELORIN_PRINTER": chosen})
                term.wait_for(lambda rows: rows == form_screen())
                fill_form(term, SCREEN_ANSWERS)  # screen mode never asks the printer
                page_to_closing_prompt(term)
                term.send("y")
                term.wait_for(lambda rows: rows == form_screen())
                fill_form(term, PRINT_ANSWERS)
                self.assertEqual(term.exit_status(), 1)
                self.assertEqual(term.stderr(), message)
                self.assertHandedBack(term)
                self.assertFalse(os.path.lexists(term.path(chosen.strip() or chosen)))

    def test_the_default_build_never_creates_its_device(self):
        device = "/dev/lp0"
        if os.path.exists(device):
            self.skipTest(f"{device} exists on this machine")
        term = self.terminal()
        term.start(unset=["VELORIN_PRINTER"])
        term.wait_for(lambda rows: rows == form_screen())
        fill_form(term, PRINT_ANSWERS)
        self.assertEqual(term.exit_status(), 1)
        self.assertEqual(term.stderr(),
                         f"velorin: printer {device}: No such device (no printer is attached there)\n")
        self.assertFalse(os.path.lexists(device))
        self.assertHandedBack(term)


class PrinterThatTakesNothing(PrinterTestCase):
    def stuck_fifo(self, term):
        """A FIFO with a reader that never reads and room for a few lines only;
        returns the reader's descriptor."""
        fifo = term.path("printer.fifo")
        os.mkfifo(fifo, 0o600)
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        fcntl.fcntl(reader, F_SETPIPE_SZ, SMALLEST_PIPE)
        return reader

    def start_printing(self, term, chosen, ignore_signals=()):
        term.start(env={"VELORIN_PRINTER": chosen}, ignore_signals=ignore_signals)
        term.wait_for(lambda rows: rows == form_screen())
        fill_form(term, PRINT_ANSWERS)
        return term.wait_for(notice_shown)

    def command_pid(self, term):
        wait_until(lambda: os.path.exists(term.path("command.pid")))
        with open(term.path("command.pid"), encoding="utf-8") as source:
            return int(source.read())

    def end_stuck_with_each_signal(self, stick):
        for name, deliver, status in END_SIGNALS:
            with self.subTest(name):
                term = self.terminal()
                command = stick(term, ("SIGHUP",) if name == HANG_UP_IGNORED else ())
                start = time.monotonic()
                deliver(term)
                result = term.result(timeout=5.0)
                self.assertLess(time.monotonic() - start, 1.0)
                self.assertEqual(result["status"], status)
                if command is not None:
                    self.assertIsNone(process_state(command), "the command is left")
                    wait_until(lambda: group_members(command) == [])
                if not name.startswith("terminal gone"):
                    self.assertEqual(term.stderr(), "")
                    self.assertHandedBack(term)

    def test_a_stuck_write_ends_at_once_on_a_signal(self):
        def stick(term, ignored):
            self.stuck_fifo(term)
            self.start_printing(term, "printer.fifo", ignored)
            return None
        self.end_stuck_with_each_signal(stick)

    def test_a_command_that_never_ends_ends_at_once_on_a_signal(self):
        def stick(term, ignored):
            self.start_printing(term, STUCK_COMMAND, ignored)
            return self.command_pid(term)
        self.end_stuck_with_each_signal(stick)

    def test_nothing_of_a_printer_command_outlives_it(self):
        # A job that ignores SIGTERM gets SIGKILL a moment later.
        for job in ["(sleep 30 &);", '(trap "" TERM; exec sleep 30) &']:
            with self.subTest(job):
                term = self.terminal()
                term.start(env={"VELORIN_PRINTER":
                                f"|echo $$ > command.pid; {job} cat > printer.txt"})
                term.wait_for(lambda rows: rows == form_screen())
                fill_form(term, PRINT_ANSWERS)
                term.wait_for(at_closing_prompt)
                group = self.command_pid(term)
                wait_until(lambda: group_members(group) == [])
                term.send("n")
                self.assertEqual(term.exit_status(), 0)
                self.assertEqual(term.stderr(), "")
                self.assertEqual(self.printed(term), reference_paper())

    def test_the_notice_goes_away_when_the_printer_goes_on(self):
        term = self.terminal()
        reader = self.stuck_fifo(term)
        stuck = self.start_printing(term, "printer.fifo")
        self.assertEqual(stuck[-1], NOTICE.ljust(80))
        paper = bytearray()

        def read_all():
            os.set_blocking(reader, True)
            while True:
                chunk = os.read(reader, 65536)
                if not chunk:
                    return
                paper.extend(chunk)

        drain = threading.Thread(target=read_all)
        drain.start()
        closing = reference()["closing"]  # the notice gone, the rows as they were
        self.assertEqual(term.wait_for(lambda rows: rows == closing), closing)
        term.send("n")
        self.assertEqual(term.exit_status(), 0)
        drain.join(timeout=5)  # velorin has closed its end
        self.assertEqual(bytes(paper), reference_paper())

    def test_ctrl_z_stops_the_printer_command_too_and_fg_continues_both(self):
        term = self.terminal()
        os.mkfifo(term.path("go.fifo"), 0o600)
        waiting = self.start_printing(term, HOLDING_COMMAND)
        command = self.command_pid(term)
        self.assertEqual(process_state(command), "S")
        term.send(CTRL_Z)
        self.assertEqual(term.stty_stopped(), term.stty_before())
        term.wait_for(lambda rows: rows == term.banner_screen())
        wait_until(lambda: process_state(command) == "T")
        term.kill(signal.SIGCONT)  # what fg does once the terminal is the job's again
        # The same screen again, the notice still on its last row.
        self.assertEqual(term.wait_for(lambda rows: rows == waiting), waiting)
        wait_until(lambda: process_state(command) == "S")
        with open(term.path("go.fifo"), "w", encoding="utf-8") as go:
            go.write("go\n")
        closing = reference()["closing"]  # the notice gone, the rows as they were
        self.assertEqual(term.wait_for(lambda rows: rows == closing), closing)
        term.send("n")
        self.assertEqual(term.exit_status(), 0)
        self.assertEqual(term.stderr(), "")
        self.assertEqual(self.printed(term), reference_paper())
        self.assertIsNone(process_state(command))
        self.assertHandedBack(term)

    def test_ctrl_z_and_fg_in_a_shell_during_a_printer_command(self):
        term = self.terminal()
        os.mkfifo(term.path("go.fifo"), 0o600)
        term.start_shell()
        term.send_line(f"cd {term.dir}")
        term.send_line(f"VELORIN_PRINTER='{HOLDING_COMMAND}' {config()['binary']}")
        term.wait_for(lambda rows: rows == form_screen())
        fill_form(term, PRINT_ANSWERS)
        term.wait_for(notice_shown)
        command = self.command_pid(term)
        term.send(CTRL_Z)
        term.wait_for("Stopped")
        wait_until(lambda: process_state(command) == "T")
        term.send_line("fg")
        term.wait_for(notice_shown)
        wait_until(lambda: process_state(command) == "S")
        with open(term.path("go.fifo"), "w", encoding="utf-8") as go:
            go.write("go\n")
        term.wait_for(at_closing_prompt)
        term.send("n")
        term.wait_for(lambda rows: any(row.rstrip() == "$" for row in rows))
        term.send_line("echo status=$?")
        term.wait_for(lambda rows: any(row.rstrip() == "status=0" for row in rows))
        self.assertEqual(self.printed(term), reference_paper())
        self.assertIsNone(process_state(command))


if __name__ == "__main__":
    needs_tmux()
    unittest.main()
