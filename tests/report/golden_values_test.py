#!/usr/bin/python3
"""The numbers of every expected report in tests/report/golden/ against an
independent computation from the report's own Input section: textbook
formulas for the mean sidereal time, the Midheaven and the Ascendant, the
Sun, the Moon and its node (series truncated to their largest terms), the
Koch, Placidus, Porphyry and equal cusps, and the arithmetic of the Pars, the
aspects and the houses. The planets are left to the reference charts of the
ephemeris tests.

    golden_values_test.py [golden-dir]
"""

import math
import os
import re
import sys
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean

GOLDEN_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden")

SIGNS = ["Aries", "Taurus", "Gemini", "Cancer", "Leo", "Virgo", "Libra", "Scorpio",
         "Sagittarius", "Capricorn", "Aquarius", "Pisces"]
ASPECT_ANGLES = {"conjunction": 0, "semisextile": 30, "semisquare": 45, "sextile": 60,
                 "square": 90, "trine": 120, "sesquiquadr": 135, "quincunx": 150,
                 "opposition": 180}

# Largest distance, in minutes of arc, of the computation here from the
# program's values on the reference charts (tests/data/charts.csv), with margin;
# a printed angle is cut to the minute, one more.
SUN_MINUTES = 2 + 1
MOON_MINUTES = 12 + 1
NODE_MINUTES = 1 + 1
ANGLE_MINUTES = 1 + 1          # Midheaven, Ascendant, Koch, Porphyry and equal cusps
PLACIDUS_MINUTES = 3 + 1       # ten iterations stop short below 50 degrees by less
ARITHMETIC_MINUTES = 2 + 1     # sums and differences of printed values


def sind(x):
    return math.sin(math.radians(x))


def difference(a, b):
    """a - b in degrees, brought into [-180, 180)."""
    return (a - b + 180.0) % 360.0 - 180.0


def hhmm(text):
    """A typed hh.mm or dd.mm ("-7.30", "1.3", "12", "-") as hours or degrees."""
    if text == "-":
        return 0.0
    negative = text.startswith("-")
    whole, _, minutes = text.lstrip("-").partition(".")
    value = int(whole) + int((minutes + "00")[:2]) / 60.0
    return -value if negative else value


def shown_angle(text):
    """ "dd.mm Sign" as degrees of longitude, or "dd.mm" as degrees."""
    parts = text.split()
    degrees, _, minutes = parts[0].partition(".")
    value = int(degrees) + int(minutes) / 60.0
    return value + 30.0 * SIGNS.index(parts[1]) if len(parts) > 1 else value


def shown_hours(text):
    hours, _, minutes = text.partition(".")
    return int(hours) + int(minutes) / 60.0


# -- the independent computation --------------------------------------------

def julian_day(day, month, year, hours):
    if month <= 2:
        year -= 1
        month += 12
    century = year // 100
    return (int(365.25 * (year + 4716)) + int(30.6001 * (month + 1)) + day +
            2 - century + century // 4 - 1524.5 + hours / 24.0)


def mean_sidereal_degrees(jd):
    days = jd - 2451545.0
    t = days / 36525.0
    return (280.46061837 + 360.98564736629 * days + 0.000387933 * t * t) % 360.0


def obliquity(t):
    return 23.439291 - 0.0130042 * t


def midheaven(ramc, eps):
    return math.degrees(math.atan2(sind(ramc), math.cos(math.radians(ramc)) *
                                   math.cos(math.radians(eps)))) % 360.0


def ascendant(ramc, lat, eps):
    r, p, e = math.radians(ramc), math.radians(lat), math.radians(eps)
    return math.degrees(math.atan2(math.cos(r), -(math.sin(r) * math.cos(e) +
                                                  math.tan(p) * math.sin(e)))) % 360.0


def opposite_cusps(cusps):
    for k in range(4, 10):
        cusps[k] = (cusps[(k + 6 - 1) % 12 + 1] + 180.0) % 360.0
    return cusps


def koch_cusps(ramc, lat, eps):
    mc = midheaven(ramc, eps)
    declination = math.asin(sind(eps) * sind(mc))
    difference_mc = math.degrees(math.asin(math.tan(math.radians(lat)) * math.tan(declination)))
    step = (90.0 + difference_mc) / 3.0
    cusps = {10: mc}
    for cusp, steps in ((11, 1), (12, 2), (1, 3), (2, 4), (3, 5)):
        cusps[cusp] = ascendant(ramc - difference_mc + steps * step - 90.0, lat, eps)
    return opposite_cusps(cusps)


def placidus_cusps(ramc, lat, eps):
    cusps = {10: midheaven(ramc, eps), 1: ascendant(ramc, lat, eps)}
    for cusp, part, above in ((11, 1 / 3, True), (12, 2 / 3, True), (2, 2 / 3, False),
                              (3, 1 / 3, False)):
        longitude = cusps[10]
        for _ in range(60):
            declination = math.asin(sind(eps) * sind(longitude))
            ascensional = math.degrees(math.asin(math.tan(math.radians(lat)) *
                                                 math.tan(declination)))
            ra = (ramc + part * (90.0 + ascensional) if above else
                  ramc + 180.0 - part * (90.0 - ascensional))
            longitude = math.degrees(math.atan2(sind(ra), math.cos(math.radians(ra)) *
                                                math.cos(math.radians(eps)))) % 360.0
        cusps[cusp] = longitude
    return opposite_cusps(cusps)


def porphyry_cusps(asc, mc):
    upper = difference(asc, mc) % 360.0
    lower = 180.0 - upper
    cusps = {10: mc, 11: mc + upper / 3, 12: mc + 2 * upper / 3, 1: asc,
             2: asc + lower / 3, 3: asc + 2 * lower / 3}
    return opposite_cusps({k: v % 360.0 for k, v in cusps.items()})


def sun_longitude(t):
    mean = 280.46646 + 36000.76983 * t + 0.0003032 * t * t
    anomaly = 357.52911 + 35999.05029 * t - 0.0001537 * t * t
    centre = ((1.914602 - 0.004817 * t) * sind(anomaly) + (0.019993 - 0.000101 * t) *
              sind(2 * anomaly) + 0.000289 * sind(3 * anomaly))
    return (mean + centre - 0.00569 - 0.00478 * sind(125.04 - 1934.136 * t)) % 360.0


def moon_arguments(t):
    elongation = 297.8501921 + 445267.1114034 * t - 0.0018819 * t * t
    sun_anomaly = 357.5291092 + 35999.0502909 * t - 0.0001536 * t * t
    anomaly = 134.9633964 + 477198.8675055 * t + 0.0087414 * t * t
    latitude_argument = 93.2720950 + 483202.0175233 * t - 0.0036539 * t * t
    return elongation, sun_anomaly, anomaly, latitude_argument


# (coefficient, multiples of D, M, M', F) of the largest terms in longitude
MOON_TERMS = [
    (6.288774, 0, 0, 1, 0), (1.274027, 2, 0, -1, 0), (0.658314, 2, 0, 0, 0),
    (0.213618, 0, 0, 2, 0), (-0.185116, 0, 1, 0, 0), (-0.114332, 0, 0, 0, 2),
    (0.058793, 2, 0, -2, 0), (0.057066, 2, -1, -1, 0), (0.053322, 2, 0, 1, 0),
    (0.045758, 2, -1, 0, 0), (-0.040923, 0, 1, -1, 0), (-0.034720, 1, 0, 0, 0),
    (-0.030383, 0, 1, 1, 0), (0.015327, 2, 0, 0, -2), (-0.012528, 0, 0, 1, 2),
    (0.010980, 0, 0, 1, -2), (0.010675, 4, 0, -1, 0), (0.010034, 0, 0, 3, 0),
    (0.008548, 4, 0, -2, 0), (-0.007888, 2, 1, -1, 0), (-0.006766, 2, 1, 0, 0),
    (-0.005163, 1, 0, -1, 0),
]


def moon_longitude(t):
    d, m, mp, f = moon_arguments(t)
    eccentricity = 1 - 0.002516 * t
    total = 218.3164477 + 481267.88123421 * t - 0.0015786 * t * t
    for coefficient, a, b, c, e in MOON_TERMS:
        total += coefficient * eccentricity ** abs(b) * sind(a * d + b * m + c * mp + e * f)
    return (total - 0.00478 * sind(125.04 - 1934.136 * t)) % 360.0


def node_longitude(t):
    d, m, mp, f = moon_arguments(t)
    mean = 125.0445479 - 1934.1362891 * t + 0.0020754 * t * t
    return (mean - 1.4979 * sind(2 * (d - f)) - 0.1500 * sind(m) - 0.1226 * sind(2 * d) +
            0.1176 * sind(2 * f) - 0.0801 * sind(2 * (mp - f))) % 360.0


# -- the report --------------------------------------------------------------

def labelled(lines, label, width=30):
    for line in lines:
        if line.startswith(label) and len(line) > width and line[:width].strip() == label:
            return line[width:].rstrip()
    raise AssertionError(f"no row {label!r}")


def body_rows(lines):
    """name -> (longitude text, house) of the planets table."""
    rows = {}
    pattern = re.compile(r"^(.{14})(\d\d\.\d\d [A-Za-z]+) .* house (\d\d)$")
    for line in lines:
        match = pattern.match(line)
        if match:
            rows[match.group(1).strip()] = (match.group(2), int(match.group(3)))
    return rows


def cusp_rows(lines):
    cusps = {}
    for line in lines:
        match = re.match(r"^Cusp of house (\d\d)     (\d\d\.\d\d [A-Za-z]+)", line)
        if match:
            cusps[int(match.group(1))] = shown_angle(match.group(2))
    return cusps


def aspect_rows(lines):
    pattern = re.compile(r"^(.{10}) and (.{13}) ([a-z]+) +(\d+\.\d\d) +(\d+\.\d\d)$")
    return [match.groups() for match in map(pattern.match, lines) if match]


def house_of(longitude, cusps):
    for house in range(1, 13):
        start, end = cusps[house], cusps[house % 12 + 1]
        if difference(longitude, start) % 360.0 < difference(end, start) % 360.0:
            return house
    return None


class GoldenValues(unittest.TestCase):
    def assertWithin(self, shown, computed, minutes, what):
        self.assertLessEqual(abs(difference(shown, computed)) * 60.0, minutes,
                             f"{what}: shown {shown:.4f}, computed {computed:.4f}")

    def assertClock(self, shown, hours, what):
        minutes = abs(((shown_hours(shown) - hours) * 60.0 + 720.0) % 1440.0 - 720.0)
        self.assertLessEqual(minutes, 1.0, f"{what}: shown {shown}, computed {hours % 24:.4f} h")

    def check_report(self, lines):
        day, month, year = map(int, labelled(lines, "Date of birth").split("."))
        time = hhmm(labelled(lines, "Time of birth"))
        zone = hhmm(labelled(lines, "Timezone east"))
        saving = hhmm(labelled(lines, "Daylight saving"))
        lon = hhmm(labelled(lines, "Longitude east"))
        lat = hhmm(labelled(lines, "Latitude north"))
        system = labelled(lines, "House system")

        universal = time - zone - saving
        jd = julian_day(day, month, year, universal)
        t = (jd - 2451545.0) / 36525.0
        eps = obliquity(t)
        ramc = (mean_sidereal_degrees(jd) + lon) % 360.0
        self.assertClock(labelled(lines, "Greenwich time"), universal, "Greenwich time")
        self.assertClock(labelled(lines, "Real local time"), universal + lon / 15.0,
                         "real local time")
        self.assertClock(labelled(lines, "Sidereal time"),
                         ramc / 15.0 + (12.0 if lat < 0 else 0.0), "sidereal time")

        mc = midheaven(ramc, eps)
        asc = ascendant(ramc, lat, eps)
        if difference(asc, mc) % 360.0 > 180.0:  # beyond the polar circle: the eastern one
            asc = (asc + 180.0) % 360.0
        if system == "Koch":
            cusps, tolerance = koch_cusps(ramc, lat, eps), ANGLE_MINUTES
        elif system == "Placidus":
            cusps, tolerance = placidus_cusps(ramc, lat, eps), PLACIDUS_MINUTES
        elif system == "Equal houses":
            cusps = {k: (asc + 30.0 * (k - 1)) % 360.0 for k in range(1, 13)}
            tolerance = ANGLE_MINUTES
            mc = cusps[10]  # the report names cusp 10 the Midheaven
        else:
            self.assertTrue(system.startswith("Porphyry ("), system)
            cusps, tolerance = porphyry_cusps(asc, mc), ANGLE_MINUTES
        self.assertWithin(shown_angle(labelled(lines, "Ascendant")), asc, ANGLE_MINUTES,
                          "Ascendant")
        self.assertWithin(shown_angle(labelled(lines, "Midheaven")), mc, ANGLE_MINUTES,
                          "Midheaven")
        shown_cusps = cusp_rows(lines)
        self.assertEqual(sorted(shown_cusps), list(range(1, 13)))
        for k in range(1, 13):
            self.assertWithin(shown_cusps[k], cusps[k], tolerance, f"cusp {k}")

        bodies = body_rows(lines)
        longitude = {name: shown_angle(text) for name, (text, _) in bodies.items()}
        self.assertWithin(longitude["Sun"], sun_longitude(t), SUN_MINUTES, "Sun")
        self.assertWithin(longitude["Moon"], moon_longitude(t), MOON_MINUTES, "Moon")
        self.assertWithin(longitude["Lunar node"], node_longitude(t), NODE_MINUTES, "Lunar node")
        self.assertWithin(longitude["Pars"],
                          longitude["Moon"] - longitude["Sun"] + shown_angle(
                              labelled(lines, "Ascendant")),
                          ARITHMETIC_MINUTES, "Pars")
        self.assertEqual(len(bodies), 12)
        for name, (_, house) in bodies.items():
            near_a_cusp = any(abs(difference(longitude[name], c)) * 60.0 <= ARITHMETIC_MINUTES
                              for c in shown_cusps.values())
            if not near_a_cusp:
                self.assertEqual(house, house_of(longitude[name], shown_cusps), name)

        points = dict(longitude, Ascendant=shown_angle(labelled(lines, "Ascendant")),
                      Midheaven=shown_cusps[10])
        aspects = aspect_rows(lines)
        self.assertGreater(len(aspects), 0)
        for first, second, aspect, angle, orb in aspects:
            what = f"{first.strip()} and {second.strip()}"
            separation = abs(difference(points[first.strip()], points[second.strip()]))
            self.assertWithin(shown_angle(angle), separation, ARITHMETIC_MINUTES, what)
            self.assertWithin(shown_angle(orb), abs(shown_angle(angle) - ASPECT_ANGLES[aspect]),
                              1 + 1e-9, what + " orb")

    def test_every_expected_report(self):
        reports = sorted(name for name in os.listdir(GOLDEN_DIR) if name.endswith(".printer.txt"))
        self.assertTrue(reports, f"no reports in {GOLDEN_DIR}")
        for name in reports:
            with self.subTest(name):
                with open(os.path.join(GOLDEN_DIR, name), encoding="utf-8", newline="") as paper:
                    lines = paper.read().split("\r\n")
                self.check_report(lines)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        GOLDEN_DIR = sys.argv.pop(1)
    unittest.main()
