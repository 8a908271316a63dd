#!/usr/bin/python3
"""Compares the summer time of the resolver's zone readings with the database's
source text (tzdata.zi), read here on its own: the Zone, Rule and Link lines,
with the rules applied the way the database's compiler applies them. For every
zone and link of the database, local times around every change from 1850 to
2099 (the compiled files' changes and the source's, line ends included).

usage: zone_source_oracle.py ZONE_PROBE [SOURCE]

For every local time the universal instant read is the one the resolver
reads (the earlier of a repeated time, the one before the change for a skipped
time), and there the source's standard offset plus its summer time must be
zoneinfo's offset, and the resolver's summer minutes the offset less the
standard offset, each to the minute. Before standard time (LMT) no summer
time is read.
"""

import bisect
import datetime as dt
import subprocess
import sys
import zoneinfo

FIRST_YEAR, LAST_YEAR = 1850, 2099
UTC = dt.timezone.utc
LOW = dt.datetime(FIRST_YEAR, 1, 2, tzinfo=UTC).timestamp()
HIGH = dt.datetime(LAST_YEAR, 12, 30, tzinfo=UTC).timestamp()
MONTHS = ["january", "february", "march", "april", "may", "june", "july", "august",
          "september", "october", "november", "december"]
WEEKDAYS = ["monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"]
EPOCH_ORDINAL = dt.date(1970, 1, 1).toordinal()
NEVER = float("-inf")


def unique_prefix(word, names):
    found = [i for i, name in enumerate(names) if name.startswith(word.lower())]
    if len(found) != 1:
        raise ValueError(f"not one name for {word!r}")
    return found[0]


def seconds_of(text):
    """A signed h[:mm[:ss]] in seconds, and the letter after it ('' if none)."""
    letter = ""
    if text and text[-1].isalpha():
        text, letter = text[:-1], text[-1]
    sign = -1 if text.startswith("-") else 1
    parts = [int(p) for p in text.lstrip("-").split(":")]
    value = sum(p * f for p, f in zip(parts, (3600, 60, 1)))
    return sign * value, letter


def day_ordinal(year, month, on):
    """The proleptic ordinal of a rule's or an until's day: 5, lastSun,
    Sun>=8, Sun<=25."""
    if on.startswith("last"):
        weekday = unique_prefix(on[4:], WEEKDAYS)
        following = dt.date(year + (month == 12), month % 12 + 1, 1).toordinal()
        day = following - 1
        while dt.date.fromordinal(day).weekday() != weekday:
            day -= 1
        return day
    for sign, step in ((">=", 1), ("<=", -1)):
        if sign in on:
            name, number = on.split(sign)
            weekday = unique_prefix(name, WEEKDAYS)
            day = dt.date(year, month, int(number)).toordinal()
            while dt.date.fromordinal(day).weekday() != weekday:
                day += step
            return day
    return dt.date(year, month, int(on)).toordinal()


def local_seconds(year, month, on, at):
    return (day_ordinal(year, month, on) - EPOCH_ORDINAL) * 86400 + at


class Rule:
    def __init__(self, fields):
        low, high = fields[2], fields[3]
        self.low = -10**6 if low.startswith("mi") else int(low)
        if high in ("o", "only"):
            self.high = self.low
        elif high.startswith("ma"):
            self.high = 10**6
        else:
            self.high = int(high)
        self.month = unique_prefix(fields[5], MONTHS) + 1
        self.on = fields[6]
        self.at, letter = seconds_of(fields[7])
        self.at_clock = {"": "w", "w": "w", "s": "s", "u": "u", "g": "u", "z": "u"}[letter]
        self.save = seconds_of(fields[8])[0]

    def local_in(self, year):
        return local_seconds(year, self.month, self.on, self.at)


class Line:
    def __init__(self, fields):
        self.stdoff = seconds_of(fields[0])[0]
        self.rules = fields[1]
        until = fields[3:]
        self.until = None
        if until:
            year = int(until[0])
            month = unique_prefix(until[1], MONTHS) + 1 if len(until) > 1 else 1
            on = until[2] if len(until) > 2 else "1"
            at, letter = seconds_of(until[3]) if len(until) > 3 else (0, "")
            self.until = local_seconds(year, month, on, at)
            self.until_year = year
            self.until_clock = {"": "w", "w": "w", "s": "s", "u": "u", "g": "u", "z": "u"}[letter]


def read_source(path):
    rules, zones, links = {}, {}, {}
    current = None
    with open(path, encoding="utf-8") as text:
        for raw in text:
            fields = raw.split("#", 1)[0].split()
            if not fields:
                continue
            if current is not None:
                line = Line(fields)
            elif fields[0] in ("R", "Rule"):
                rules.setdefault(fields[1], []).append(Rule(fields))
                continue
            elif fields[0] in ("L", "Link"):
                links[fields[2]] = fields[1]
                continue
            elif fields[0] in ("Z", "Zone"):
                current = zones.setdefault(fields[1], [])
                line = Line(fields[2:])
            else:
                raise ValueError(f"unknown line {raw!r}")
            current.append(line)
            if line.until is None:
                current = None
    return rules, zones, links


def transition(rule, year, stdoff, save):
    """A rule's change in a year in universal seconds, its wall clock read
    with the summer time in force before it."""
    shift = 0 if rule.at_clock == "u" else stdoff
    if rule.at_clock == "w":
        shift += save
    return rule.local_in(year) - shift


def until_of(line, save):
    shift = 0 if line.until_clock == "u" else line.stdoff
    if line.until_clock == "w":
        shift += save
    return line.until - shift


def timeline(lines, rules):
    """The zone's changes in universal seconds, each with the standard offset
    and the summer time from then on, in order. A line starts with the summer
    time of the last change of its rules before its start (none if there is
    none); its changes end where the line ends."""
    changes = []
    start = NEVER
    for line in lines:
        stdoff = line.stdoff
        if line.rules == "-":
            save = 0
            changes.append((start, stdoff, save))
        elif line.rules[0].isdigit() or line.rules[0] == "-":
            save = seconds_of(line.rules)[0]
            changes.append((start, stdoff, save))
        else:
            own = rules[line.rules]
            save, start_save, mine = 0, 0, []
            last = line.until_year if line.until is not None else LAST_YEAR + 1
            ended = False
            for year in range(max(min(r.low for r in own), 1800), last + 1):
                todo = [r for r in own if r.low <= year <= r.high]
                while todo and not ended:
                    rule = min(todo, key=lambda r: transition(r, year, stdoff, save))
                    todo.remove(rule)
                    instant = transition(rule, year, stdoff, save)
                    if line.until is not None and instant >= until_of(line, save):
                        ended = True
                        break
                    save = rule.save
                    if instant <= start:
                        start_save = save
                    else:
                        mine.append((instant, stdoff, save))
                if ended:
                    break
            changes.append((start, stdoff, start_save))
            changes.extend(mine)
        if line.until is None:
            break
        start = until_of(line, save)
    return changes


def merged(changes):
    """The changes as the compiler writes them: a change whose wall clock,
    read with the offset before it, does not pass the wall clock of the
    change before, gives its values to that change and is dropped."""
    kept = []
    for change in changes:
        if len(kept) >= 2:
            before, last = kept[-2], kept[-1]
            if change[0] + last[1] + last[2] <= last[0] + before[1] + before[2]:
                kept[-1] = (last[0], change[1], change[2])
                continue
        kept.append(change)
    return kept


def read_instant(zone_info, local):
    """The universal instant the resolver reads for a local time: of two, the
    earlier one (a repeated time's summer reading, a skipped time's reading
    before the change)."""
    earlier = local.replace(tzinfo=zone_info, fold=0).timestamp()
    later = local.replace(tzinfo=zone_info, fold=1).timestamp()
    return int(min(earlier, later))


def minutes(value):
    return int(value / 60 + (0.5 if value >= 0 else -0.5))


def main():
    probe = sys.argv[1]
    source = sys.argv[2] if len(sys.argv) > 2 else None
    if source is None:
        for folder in zoneinfo.TZPATH:
            try:
                open(f"{folder}/tzdata.zi").close()
                source = f"{folder}/tzdata.zi"
                break
            except OSError:
                continue
    if source is None:
        print("zone_source_oracle: no tzdata.zi")
        return 1
    rules, zones, links = read_source(source)
    names = subprocess.run([probe, "--zones"], capture_output=True, text=True,
                           check=True).stdout.split()
    if len(names) < 300:
        print(f"zone_source_oracle: only {len(names)} zones in the database")
        return 1
    lines = {}
    pairs = []
    for name in names:
        zone = name
        while zone not in zones and zone in links:
            zone = links[zone]
        if zone not in zones:
            print(f"zone_source_oracle: {name} is not in the source")
            return 1
        if zone not in lines:
            lines[zone] = merged(timeline(zones[zone], rules))
        changes = lines[zone]
        zone_info = zoneinfo.ZoneInfo(name)
        instants = sorted({c[0] for c in changes if c[0] != NEVER and LOW <= c[0] < HIGH})
        for instant in instants:
            wall = dt.datetime.fromtimestamp(instant - 1, zone_info).replace(tzinfo=None)
            wall = wall.replace(second=0, microsecond=0)
            for step in (-90, -30, 0, 30, 90):
                local = wall + dt.timedelta(minutes=step)
                if FIRST_YEAR <= local.year <= LAST_YEAR:
                    pairs.append((name, zone, zone_info, local))

    text = "".join(f"{n} {t.year} {t.month} {t.day} {t.hour} {t.minute}\n"
                   for n, _, _, t in pairs)
    answers = subprocess.run([probe], input=text, capture_output=True, text=True,
                             check=True).stdout.splitlines()
    if len(answers) != len(pairs):
        print(f"zone_source_oracle: {len(answers)} answers for {len(pairs)} pairs")
        return 1
    faults, source_faults, summers = [], [], 0
    for (name, zone, zone_info, local), answer in zip(pairs, answers):
        fields = answer.split(" ")
        if len(fields) != 4:
            faults.append(f"{name} {local}: {answer!r}")
            continue
        _, got_summer, got_case, _ = fields
        changes = lines[zone]
        instant = read_instant(zone_info, local)
        at = bisect.bisect_right(changes, (instant, float("inf"), float("inf"))) - 1
        _, stdoff, save = changes[at]
        offset = dt.datetime.fromtimestamp(instant, zone_info).utcoffset().total_seconds()
        if stdoff + save != offset:
            source_faults.append(f"{name} {local:%Y-%m-%d %H:%M}: the source gives "
                                 f"{stdoff + save} s, zoneinfo {offset:.0f} s")
            continue
        expected = 0 if got_case == "lmt" else minutes(offset) - minutes(stdoff)
        summers += expected != 0
        if int(got_summer) != expected:
            faults.append(f"{name} {local:%Y-%m-%d %H:%M}: summer {got_summer} min, the source "
                          f"{expected} min ({answer})")
    print(f"zone_source_oracle: {len(pairs)} readings in {len(names)} zones and links, "
          f"{summers} of them in summer time")
    for fault in (source_faults + faults)[:30]:
        print("  " + fault)
    if source_faults:
        print(f"zone_source_oracle: the source read here differs from zoneinfo "
              f"at {len(source_faults)} readings")
    if faults:
        print(f"zone_source_oracle: {len(faults)} readings differ from the source")
    return 1 if faults or source_faults else 0


if __name__ == "__main__":
    sys.exit(main())
