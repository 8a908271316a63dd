#!/usr/bin/python3
"""Zone files that cannot be read give no reading, and the program goes on;
without the zone database no name is known, neither zone nor place.

usage: damaged_zones.py ZONE_PROBE

Runs the zone probe in a mount namespace of its own, on a copy of the system's
zone folder in which some files are damaged, on copies whose folder itself is
damaged, and on an empty zone folder: nothing waits, nothing stops the probe,
and what the database says of itself names what is damaged. Skipped (77)
where no mount namespace can be made.
"""

import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile

SYSTEM_ZONES = "/usr/share/zoneinfo"
# a probe that takes longer than this waits on something it should not
PATIENCE_SECONDS = 20


def rewrite(change):
    """A damage that rewrites the file's bytes."""
    def damage(path):
        with open(path, "rb") as file:
            data = file.read()
        os.remove(path)
        with open(path, "wb") as file:
            file.write(change(data))
    return damage


def second_header(data):
    """Where a zone file's second header starts."""
    counts = struct.unpack(">6L", data[20:44])
    isut, isstd, leap, times, types, chars = counts
    return 44 + times * 5 + types * 6 + chars + leap * 8 + isstd + isut


def other_version(data):
    """The second header names another version than the first."""
    data = bytearray(data)
    at = second_header(data)
    data[at + 4] = ord("3") if data[4] != ord("3") else ord("2")
    return bytes(data)


def wild_offsets(data):
    """Every type of the data read has an offset of -2^31 seconds."""
    data = bytearray(data)
    at = second_header(data)
    isut, isstd, leap, times, types, chars = struct.unpack(">6L", data[at + 20:at + 44])
    first_type = at + 44 + times * 9
    for number in range(types):
        data[first_type + number * 6:first_type + number * 6 + 4] = struct.pack(">l", -2**31)
    return bytes(data)


def closing_rule(rule):
    """The file's last line states another rule."""
    def change(data):
        footer = data.rindex(b"\n", 0, len(data) - 1)
        return data[:footer + 1] + rule + b"\n"
    return change


def replaced(make):
    def damage(path):
        os.remove(path)
        make(path)
    return damage


# zone, the local time read, what is done to its file
DAMAGES = [
    ("Europe/Berlin", "2021 7 1 12 0", rewrite(lambda data: b"garbage\n")),  # no header
    ("Europe/Paris", "2021 7 1 12 0", rewrite(lambda data: data[:100])),  # cut in the table
    ("Europe/Rome", "2021 7 1 12 0", rewrite(lambda data: data[:1000])),  # cut in the second table
    ("Europe/Oslo", "2021 7 1 12 0", rewrite(lambda data: b"")),  # empty
    ("Europe/Madrid", "2021 7 1 12 0", rewrite(lambda data: data[:44])),  # the header alone
    ("Europe/Vienna", "2021 7 1 12 0", rewrite(lambda data: b"TZif")),  # the magic alone
    ("Europe/Prague", "2021 7 1 12 0",
     rewrite(lambda data: b"TZif2" + b"\0" * 15 + b"\xff" * 24 + data[44:])),  # wild counts
    ("Europe/Lisbon", "2021 7 1 12 0", rewrite(other_version)),  # date/tz asserts v == v2
    ("Europe/Warsaw", "2021 7 1 12 0", rewrite(wild_offsets)),  # offsets of -2^31 s
    ("Europe/Tallinn", "2040 7 1 12 0",
     rewrite(closing_rule(b"CET-1CEST+167,M3.5.0,M10.5.0/3"))),  # summer time of -167 h
    ("Europe/Riga", "2040 7 1 12 0",
     rewrite(closing_rule(b"CET+17CEST,M3.5.0,M10.5.0/3"))),  # standard time of -17 h
    ("Europe/Vilnius", "2040 7 1 12 0",
     rewrite(closing_rule(b"CET-1CEST-5,M3.5.0,M10.5.0/3"))),  # a summer time of 4 h
    ("Europe/Dublin", "2021 7 1 12 0", replaced(os.mkfifo)),  # a FIFO
    ("Europe/Athens", "2021 7 1 12 0", None),  # a link to a FIFO (made in check)
    ("Europe/Brussels", "2021 7 1 12 0",
     replaced(lambda path: os.symlink("/dev/tty", path))),  # a link to the terminal
    ("Europe/Sofia", "2021 7 1 12 0", replaced(os.mkdir)),  # a folder
]
HEALTHY = "Europe/London 1941 7 1 12 0"
HEALTHY_ANSWER = "-14991240 120 ordinary BDST"


def folder_links(zones):
    os.symlink(".", os.path.join(zones, "l1"))
    os.symlink(".", os.path.join(zones, "l2"))


def leap_garbage(zones):
    with open(os.path.join(zones, "leapseconds"), "a", encoding="ascii") as file:
        file.write("this is no leap second\n")


# what is done to the folder, and what the database then says of itself:
# no name can be used
FOLDER_DAMAGES = [
    ("folder links l1 -> ., l2 -> .", folder_links,
     f"damaged: {SYSTEM_ZONES}/l[12] is a link to a folder; no name can be used"),
    ("a FIFO as leapseconds", lambda zones: replaced(os.mkfifo)(os.path.join(zones, "leapseconds")),
     f"damaged: {SYSTEM_ZONES}/leapseconds is no regular file; no name can be used"),
    ("a line of no leap second", leap_garbage,
     f"damaged: {SYSTEM_ZONES}/leapseconds holds lines of no leap second; no name can be used"),
    ("a FIFO as +VERSION", lambda zones: os.mkfifo(os.path.join(zones, "+VERSION")),
     f"damaged: {SYSTEM_ZONES}/\\+VERSION is no regular file; no name can be used"),
]


# answers: what the probe's --names makes of them with the database, and
# without it
NAMES = {
    "London": "Europe/London | London, United Kingdom",
    "Europe/London": "Europe/London | none",
    "zürich": "Europe/Zurich | Zurich, Switzerland",
    "Londn": "none | none",
}


class NoNamespace(Exception):
    pass


def probe_on(zones, probe, arguments, lines):
    """The probe's output lines, exit status and standard error, with `zones`
    mounted as the system's zone folder."""
    script = f'mount --bind "{zones}" {SYSTEM_ZONES} && exec "{probe}" {arguments}'
    try:
        run = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c", script],
                             input="".join(line + "\n" for line in lines), capture_output=True,
                             text=True, timeout=PATIENCE_SECONDS)
    except subprocess.TimeoutExpired:
        return [], f"no end within {PATIENCE_SECONDS} s", ""
    if run.returncode != 0 and run.stderr.startswith(("unshare:", "mount:")):
        raise NoNamespace(run.stderr.strip())
    return run.stdout.splitlines(), run.returncode, run.stderr


def compare(title, lines, expected, got, status, stderr):
    if status == 0 and got == expected and stderr == "":
        return True
    print(f"damaged_zones: {title}: exit status {status}, stderr {stderr!r}")
    for line, want, answer in zip(lines, expected, got + [""] * len(expected)):
        print(f"  {line}: {answer!r}, expected {want!r}")
    return False


def compare_facts(title, pattern, got, status, stderr):
    if status == 0 and len(got) == 1 and re.fullmatch(pattern, got[0]) and stderr == "":
        return True
    print(f"damaged_zones: {title}: exit status {status}, stderr {stderr!r}")
    print(f"  facts {got!r}, expected {pattern!r}")
    return False


def main():
    probe = sys.argv[1]
    if shutil.which("unshare") is None:
        print("damaged_zones: no unshare; skipped")
        return 77
    try:
        return check(probe)
    except NoNamespace as error:
        print(f"damaged_zones: no mount namespace ({error}); skipped")
        return 77


def zone_copy(folder, name):
    zones = os.path.join(folder, name)
    shutil.copytree(SYSTEM_ZONES, zones, symlinks=True,
                    ignore=shutil.ignore_patterns("posix", "right"))
    return zones


def version_of(zones):
    with open(os.path.join(zones, "tzdata.zi"), encoding="utf-8") as source:
        return source.readline().split()[-1]


def refused_names(zones, damaged):
    """The zone names of the folder that are the damaged files or links to
    them, sorted; a damaged file that became a folder is no name at all."""
    targets = {os.path.realpath(os.path.join(zones, zone)) for zone in damaged}
    names = []
    for top, folders, files in os.walk(zones):
        folders[:] = [name for name in folders if name not in ("posix", "right")]
        for name in files + folders:
            path = os.path.join(top, name)
            if os.path.realpath(path) in targets and not os.path.isdir(path):
                names.append(os.path.relpath(path, zones))
    return sorted(names)


def check(probe):
    ok = True
    with tempfile.TemporaryDirectory() as folder:
        zones = zone_copy(folder, "zoneinfo")
        fifo = os.path.join(folder, "fifo")
        os.mkfifo(fifo)
        for zone, _, damage in DAMAGES:
            path = os.path.join(zones, zone)
            if damage is None:
                os.remove(path)
                os.symlink(fifo, path)
            else:
                damage(path)
        lines = [HEALTHY] + [f"{zone} {when}" for zone, when, _ in DAMAGES] + [HEALTHY]
        expected = [HEALTHY_ANSWER] + ["none"] * len(DAMAGES) + [HEALTHY_ANSWER]
        ok &= compare("damaged files", lines, expected, *probe_on(zones, probe, "", lines))
        damaged = refused_names(zones, [zone for zone, _, _ in DAMAGES])
        ok &= compare_facts(
            "what the database says of damaged files",
            re.escape(f"tzdata {version_of(zones)}, ") + r"\d+" +
            re.escape(f" zones in {SYSTEM_ZONES}; {len(damaged)} damaged and refused: "
                      + ", ".join(damaged[:3]) + ", ..."),
            *probe_on(zones, probe, "--facts", []))

        # the names, on the copy and on an empty folder
        names = list(NAMES)
        ok &= compare("names", names, list(NAMES.values()),
                      *probe_on(zones, probe, "--names", names))
        empty = os.path.join(folder, "empty")
        os.mkdir(empty)
        ok &= compare("names without the database", names, ["none | none"] * len(names),
                      *probe_on(empty, probe, "--names", names))
        ok &= compare("zones without the database", [HEALTHY], ["none"],
                      *probe_on(empty, probe, "", [HEALTHY]))
        ok &= compare_facts("what an empty folder says",
                            re.escape(f"missing: no zone files in {SYSTEM_ZONES}; "
                                      "no name can be used"),
                            *probe_on(empty, probe, "--facts", []))

        # a damaged folder: no name, and the damage named
        for number, (what, damage, facts) in enumerate(FOLDER_DAMAGES):
            copy = zone_copy(folder, f"folder{number}")
            damage(copy)
            ok &= compare(what, [HEALTHY], ["none"], *probe_on(copy, probe, "", [HEALTHY]))
            ok &= compare_facts(what, facts, *probe_on(copy, probe, "--facts", []))
    if not ok:
        return 1
    print(f"damaged_zones: {len(DAMAGES)} damaged zone files refused, the others read; "
          f"{len(FOLDER_DAMAGES)} damaged folders refused; no name known without the database")
    return 0


if __name__ == "__main__":
    sys.exit(main())
