#!/usr/bin/python3
"""Compares the resolver's zone readings with Python's zoneinfo on the same
tzdata: random local times from 1900 to 2099 in every zone of the database,
and the half hours around the changes of the clocks.

usage: zone_oracle.py ZONE_PROBE [RANDOM_PER_ZONE AROUND_CHANGES]

For every pair, universal time must be zoneinfo's to the minute (fold=0: the
earlier reading of a repeated time, the offset before the change for a skipped
one), summer time must be in force exactly where zoneinfo's dst() is not zero,
the abbreviation must be zoneinfo's, and a time is skipped or repeated exactly
where it is for zoneinfo. Before standard time the reading must be the local
mean time.
"""

import random
import subprocess
import sys
import zoneinfo
from datetime import datetime, timedelta, timezone
from zoneinfo import _common

FIRST_YEAR, LAST_YEAR = 1900, 2099
UTC = timezone.utc
LOW = datetime(FIRST_YEAR, 1, 2, tzinfo=UTC).timestamp()
HIGH = datetime(LAST_YEAR, 12, 30, tzinfo=UTC).timestamp()
SEED = 22


def open_zone(zone):
    for folder in zoneinfo.TZPATH:
        try:
            return open(f"{folder}/{zone}", "rb")
        except OSError:
            continue
    raise FileNotFoundError(zone)


def offset_at(zone_info, instant):
    return datetime.fromtimestamp(instant, zone_info).utcoffset().total_seconds()


def changes(zone, zone_info, rng):
    """The universal instants of the zone's changes: from its file's table,
    and in a dozen random years after the table's end, where zoneinfo's offset
    changes (by the file's closing rule), found month by month and narrowed to
    the second."""
    with open_zone(zone) as file:
        _, table, _, _, _, rule = _common.load_data(file)
    found = [t for t in table if LOW <= t < HIGH]
    if b"," not in rule:
        return found
    after = datetime.fromtimestamp(max([LOW] + list(table)), UTC).year + 1
    years = range(after, LAST_YEAR + 1)
    for year in rng.sample(years, min(12, len(years))):
        months = [datetime(year, month, 1, tzinfo=UTC).timestamp() for month in range(1, 13)]
        months.append(datetime(year + 1, 1, 1, tzinfo=UTC).timestamp())
        for low, high in zip(months, months[1:]):
            before = offset_at(zone_info, low)
            if offset_at(zone_info, high) == before:
                continue
            low, high = int(low), int(high)
            while high - low > 1:
                middle = (low + high) // 2
                if offset_at(zone_info, middle) == before:
                    low = middle
                else:
                    high = middle
            found.append(high)
    return found


def around(zone_info, instant, k):
    """A local time, to the minute, from two hours before the change's wall
    time (k = -4) to two hours after (k = 4)."""
    wall = datetime.fromtimestamp(instant - 1, zone_info).replace(tzinfo=None)
    return wall.replace(second=0, microsecond=0) + timedelta(minutes=30 * k)


def random_local(rng):
    start = datetime(FIRST_YEAR, 1, 1)
    span = (datetime(LAST_YEAR + 1, 1, 1) - start).total_seconds() // 60
    return start + timedelta(minutes=rng.randrange(int(span)))


def expectation(zone_info, local):
    """What zoneinfo says of a local time: universal time in seconds from
    1970, summer time in force, abbreviation, and "skipped", "repeated" or
    "ordinary"."""
    earlier = local.replace(tzinfo=zone_info, fold=0)
    later = local.replace(tzinfo=zone_info, fold=1)
    case = "ordinary"
    if earlier.utcoffset() != later.utcoffset():
        back = earlier.astimezone(UTC).astimezone(zone_info).replace(tzinfo=None)
        case = "repeated" if back == local else "skipped"
    return earlier.timestamp(), earlier.dst() != timedelta(0), earlier.tzname(), case


def main():
    probe = sys.argv[1]
    per_zone = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    around_changes = int(sys.argv[3]) if len(sys.argv) > 3 else 20000
    rng = random.Random(SEED)
    zones = subprocess.run([probe, "--zones"], capture_output=True, text=True,
                           check=True).stdout.split()
    if len(zones) < 300:
        print(f"zone_oracle: only {len(zones)} zones in the database")
        return 1
    infos = {zone: zoneinfo.ZoneInfo(zone) for zone in zones}
    pairs = [(zone, random_local(rng)) for zone in zones for _ in range(per_zone)]
    near = [(zone, instant) for zone in zones for instant in changes(zone, infos[zone], rng)]
    steps = range(-4, 5)
    for pick in rng.sample(range(len(near) * len(steps)), min(around_changes, len(near) * len(steps))):
        zone, instant = near[pick // len(steps)]
        local = around(infos[zone], instant, steps[pick % len(steps)])
        if FIRST_YEAR <= local.year <= LAST_YEAR:
            pairs.append((zone, local))

    lines = "".join(f"{zone} {t.year} {t.month} {t.day} {t.hour} {t.minute}\n" for zone, t in pairs)
    answers = subprocess.run([probe], input=lines, capture_output=True, text=True,
                             check=True).stdout.splitlines()
    if len(answers) != len(pairs):
        print(f"zone_oracle: {len(answers)} answers for {len(pairs)} pairs")
        return 1

    faults = []
    cases = {"ordinary": 0, "skipped": 0, "repeated": 0, "lmt": 0}
    for (zone, local), answer in zip(pairs, answers):
        universal, summer, abbreviation, case = expectation(infos[zone], local)
        fields = answer.split(" ")
        if len(fields) != 4:
            faults.append(f"{zone} {local}: {answer!r}")
            continue
        got_minutes, got_summer, got_case, got_abbreviation = fields
        cases[got_case] = cases.get(got_case, 0) + 1
        wrong = []
        if abs(int(got_minutes) * 60 - universal) > 30:
            wrong.append(f"UT {int(got_minutes) * 60 - universal:+.0f} s")
        if (int(got_summer) != 0) != summer:
            wrong.append(f"summer {got_summer} for dst {summer}")
        if got_abbreviation != abbreviation:
            wrong.append(f"abbreviation {got_abbreviation} for {abbreviation}")
        if got_case == "lmt":
            if abbreviation != "LMT":
                wrong.append(f"local mean time for {abbreviation}")
        elif got_case != case:
            wrong.append(f"{got_case} for {case}")
        if wrong:
            faults.append(f"{zone} {local:%Y-%m-%d %H:%M}: {', '.join(wrong)} ({answer})")

    print(f"zone_oracle: {len(pairs)} pairs in {len(zones)} zones, "
          + ", ".join(f"{count} {name}" for name, count in cases.items()))
    for fault in faults[:30]:
        print("  " + fault)
    if faults:
        print(f"zone_oracle: {len(faults)} pairs differ from zoneinfo")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
