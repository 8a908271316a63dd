#!/usr/bin/python3
"""Zone files that cannot be read give no reading, and the program goes on;
without the zone database no name is known, neither zone nor place.

usage: damaged_zones.py ZONE_PROBE

Runs the zone probe in a mount namespace of its own, on a copy of the system's
zone folder in which some files are damaged, and on an empty zone folder.
Skipped (77) where no mount namespace can be made.
"""

import os
import shutil
import subprocess
import sys
import tempfile

SYSTEM_ZONES = "/usr/share/zoneinfo"

# zone: what is done to its file
DAMAGES = {
    "Europe/Berlin": lambda data: b"garbage\n",          # no header
    "Europe/Paris": lambda data: data[:100],             # cut in the table
    "Europe/Rome": lambda data: data[:1000],             # cut in the second table
    "Europe/Oslo": lambda data: b"",                     # empty
    "Europe/Madrid": lambda data: data[:44],             # the header alone
    "Europe/Vienna": lambda data: b"TZif",               # the magic alone
    "Europe/Prague": lambda data: b"TZif2" + b"\0" * 15 + b"\xff" * 24 + data[44:],  # wild counts
}
HEALTHY = "Europe/London 1941 7 1 12 0"
HEALTHY_ANSWER = "-14991240 120 ordinary BDST"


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
    """The probe's output lines and exit status, with `zones` mounted as the
    system's zone folder."""
    script = f'mount --bind "{zones}" {SYSTEM_ZONES} && exec "{probe}" {arguments}'
    run = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c", script],
                         input="".join(line + "\n" for line in lines), capture_output=True,
                         text=True)
    if run.returncode != 0 and run.stderr.startswith(("unshare:", "mount:")):
        raise NoNamespace(run.stderr.strip())
    return run.stdout.splitlines(), run.returncode, run.stderr


def compare(title, lines, expected, got, status, stderr):
    if status == 0 and got == expected:
        return True
    print(f"damaged_zones: {title}: exit status {status}, stderr {stderr!r}")
    for line, want, answer in zip(lines, expected, got + [""] * len(expected)):
        print(f"  {line}: {answer!r}, expected {want!r}")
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


def check(probe):
    ok = True
    with tempfile.TemporaryDirectory() as folder:
        zones = os.path.join(folder, "zoneinfo")
        shutil.copytree(SYSTEM_ZONES, zones, symlinks=True,
                        ignore=shutil.ignore_patterns("posix", "right"))
        for zone, damage in DAMAGES.items():
            path = os.path.join(zones, zone)
            with open(path, "rb") as file:
                data = file.read()
            os.remove(path)
            with open(path, "wb") as file:
                file.write(damage(data))
        lines = [HEALTHY] + [f"{zone} 2021 7 1 12 0" for zone in DAMAGES] + [HEALTHY]
        expected = [HEALTHY_ANSWER] + ["none"] * len(DAMAGES) + [HEALTHY_ANSWER]
        ok &= compare("damaged files", lines, expected, *probe_on(zones, probe, "", lines))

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
    if not ok:
        return 1
    print(f"damaged_zones: {len(DAMAGES)} damaged zone files refused, the others read; "
          "no name known without the database")
    return 0


if __name__ == "__main__":
    sys.exit(main())
