#!/usr/bin/env python3
"""The unit lengths, the seconds of an hour, a day and a GPS week, pi and its
parts, the GPS facts (the almanac's pi, the earth's constants of the orbits,
the GPS and SBAS satellite numbers), the whole degrees' cosines and the meridian
arc's coefficients are written once, in their homes: a program source
(comments aside) that spells one of them elsewhere fails. The check also
runs on a planted copy of each spelling and fails unless it finds every one.

usage: unit_homes.py <source root>
"""
import pathlib
import re
import sys
import tempfile

PROGRAM_FOLDERS = ("platform", "frame", "geodesy", "navigation", "comm", "mapdb", "mapview", "gis", "ui",
                   "screens", "app", "tools", "bench", "desktop", "installer")
UNITS = "frame/base/unit_lengths.h"
TIME = "frame/base/time_units.h"
ARC = "geodesy/projections/projection_support.cpp"
DEGREES = "geodesy/earth/degree_tables.h"
WEEK = "frame/base/gps_time.h"
ANGLES = "geodesy/datums/geodesy_constants.h"
ORBITS = "navigation/almanac/gps_orbit_constants.h"
PRNS = "navigation/almanac/gps_prn.h"

# What is written once, its homes (the files that may spell it) and planted
# lines that must be caught.
RULES = [
    ("the foot", r"(?<![\d.])0\.3048(?!\d{4})", (UNITS,), ["double v = 0.3048f;"]),
    ("the survey foot", r"(?<![\d.])(0\.3048006|3\.280833|3937(?:\.0)?f?\b)", (UNITS,), ["double v = 3937.0 / 1200.0;"]),
    ("feet per metre", r"(?<![\d.])(3\.280839|3\.28084)", (UNITS,), ["double v = 3.2808399f;"]),
    ("the yard", r"(?<![\d.])0\.9144", (UNITS,), ["double v = 0.9144;"]),
    ("the statute mile", r"(?<![\d.])(1609\.344|1\.609344|5280(?:\.0)?f?\b|0\.000621371)", (UNITS,),
     ["double v = 1609.344f;"]),
    ("the nautical mile", r"(?<![\d.])(1852|1853)(?:\.0)?f?\b|(?<![\d.])0\.000539957", (UNITS,), ["double v = 1852.0;"]),
    # 3600 is also the seconds of arc of a degree, named beside the angle units.
    ("the seconds of an hour", r"(?<![\d.])3600(?:\.0)?f?\b", (TIME, ANGLES),
     ["double v = hours * 3600.0;", "constexpr int32_t kStep = 3600;"]),
    ("the seconds of a day", r"(?<![\d.])86400(?:\.0)?\b|24u? \* 3600", (TIME,), ["int v = t % 86400;"]),
    ("the seconds of a GPS week", r"(?<![\d.])(604800|30240[01])(?:\.0)?\b|\b7 \* (86400|kSecondsPerDay)\b", (WEEK,),
     ["constexpr double kWeekSeconds = 604800.0;", "int half = 302400;", "int v = 7 * kSecondsPerDay;"]),
    ("pi and its parts",
     r"std::numbers::(inv_)?pi|\bM_PI(_2|_4)?\b|(?<![\d.])(3\.14159(?!26535898(?!\d))|6\.28318|1\.5707963|0\.78539816|"
     r"0\.01745329|57\.2957795)", (ANGLES,),
     ["constexpr double kPi = std::numbers::pi;", "double r = lat * M_PI / 180.0;",
      "double r = lat * 3.14159265358979323846 / 180;", "float half = 1.5707963f;"]),
    ("the GPS almanac's pi", r"(?<![\d.])3\.1415926535898(?!\d)", (ANGLES,),
     ["constexpr double kSemicircle = 3.1415926535898;"]),
    ("the GPS earth constants", r"(?<![\d.])(7\.2921151467|3\.98600(4418|5)e\+?14)", (ORBITS,),
     ["constexpr double kGpsGravity = 3.986005e14;", "double w = 7.2921151467e-5;"]),
    ("the satellite numbers", r"(?i:prn|sbas)\w*\s*(=|==|<=?|>=?)\s*(32|33|64|87|120|158)\b|(?i:prn)\s*-\s*87\b", (PRNS,),
     ["inline constexpr int kLastPrn = 32;", "if (prn > 32) return;", "constexpr int kSbasPrnOffset = 87;",
      "constexpr int kFirstSbasPrn = 33;", "if (prn >= 120) return prn - 87;"]),
    ("the whole degrees' cosines", r"(?<![\d.])(0\.70710678|0\.86602540|0\.9998476951)", (DEGREES,),
     ["double v = 0.7071067812;"]),
    ("the meridian arc's coefficients", r"(?<![\d.])(0\.046875|0\.01953125)\b", (ARC,), ["double v = 0.01953125 * e6;"]),
]


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def violations(root):
    found = []
    for folder in PROGRAM_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            relative = path.relative_to(root).as_posix()
            lines = strip_comments(path.read_text(errors="replace")).split("\n")
            for name, pattern, homes, _ in RULES:
                if relative in homes:
                    continue
                for number, line in enumerate(lines, 1):
                    if re.search(pattern, line):
                        found.append(f"{relative}:{number}: {name} belongs in {homes[0]}: {line.strip()}")
    return found


def planted_cases_are_caught():
    with tempfile.TemporaryDirectory() as directory:
        root = pathlib.Path(directory)
        (root / "navigation").mkdir()
        planted = []
        for i, (name, _, _, lines) in enumerate(RULES):
            for j, line in enumerate(lines):
                path = f"navigation/planted_{i}_{j}.cpp"
                (root / path).write_text(f"// {line} in a comment is fine\n/* and {line}\n   in a block */\n{line}\n")
                planted.append((name, path))
        found = violations(root)
        missed = [f"{name} ({path})" for name, path in planted
                  if not any(hit.startswith(f"{path}:4:") for hit in found)]
        stray = [hit for hit in found if not re.match(r"[^:]+:4:", hit)]
        return missed, stray


def main():
    root = pathlib.Path(sys.argv[1])
    missed, stray = planted_cases_are_caught()
    if missed or stray:
        print("the check misses planted cases:", missed, "or reads comments:", stray)
        return 1
    found = violations(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
