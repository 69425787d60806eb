#!/usr/bin/env python3
"""The unit lengths, the seconds of an hour, a day and a GPS week, pi and its
parts, the GPS facts (the almanac's pi, the earth's constants of the orbits,
the GPS and SBAS satellite numbers), the whole degrees' cosines and the meridian
arc's coefficients are written once, in their homes: a program source
(comments aside) that spells one of them elsewhere fails. So does a number
whose value is that of a constant of the homes of the units, the times, the
angles and the earth (VALUE_HOMES; a value of four significant digits or
more), however it is written and whatever it is named (kMetresPerRadian =
6371000 is kEarthMeanRadius again). The check also runs on a planted copy
of each spelling and each value and fails unless it finds every one, and
on planted look-alikes that it must pass.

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


# The homes whose constants' values are written nowhere else, and the few
# places that may hold one of them as data ({path: names}): the datum
# table's WGS 84 rows are the ellipsoid's published figures among the
# others'.
VALUE_HOMES = (UNITS, TIME, WEEK, ANGLES, ORBITS)
VALUE_DATA = {"geodesy/datums/datum_table.cpp": ("kWgs84A", "kWgs84InverseFlattening")}
# A value of fewer significant digits (3600, 0.5) is no one constant's.
VALUE_DIGITS = 4
CONSTANT = re.compile(r"\bconstexpr\b[^;=]*?\b(k\w+)\s*(?:=|\{)\s*([\d.][\d.'eE+-]*)[fFlLuU]*\s*[;}]")
NUMBER = re.compile(r"(?<![\w.'])((?:\d[\d']*\.?[\d']*|\.\d[\d']*)(?:[eE][-+]?\d+)?)[fFlLuU]*(?![\w.'])")
STRING = re.compile(r'"(?:\\.|[^"\\])*"')
# Planted values that must be caught, and look-alikes that must pass.
VALUE_PLANTS = ["constexpr double kMetresPerRadian = 6371000;", "constexpr double kA = 6378137.0;",
                "double r = d / 6.371e6;", "constexpr float kF = 1.0f / 298.257223563f;",
                "constexpr double kMetres = 6'371'000.0;", "double feet = m / 0.3048006096;"]
VALUE_LOOKALIKES = ["constexpr double kSphere = 6371001.0;", "constexpr int kPerMinute = 60;", "double half = 0.5;",
                    "const char* kName = \"6371000\";", "int hex = 0x6371000;", "double v = 16371000.0;"]


def significant_digits(literal):
    mantissa = re.match(r"[\d'.]+", literal).group(0).replace("'", "")
    digits = mantissa.replace(".", "").lstrip("0")
    return len(digits if "." in mantissa else digits.rstrip("0"))


def home_values(root):
    """{value: (name, home)} of the homes' constants written as a literal
    of VALUE_DIGITS significant digits or more."""
    values = {}
    for home in VALUE_HOMES:
        path = root / home
        if not path.is_file():
            continue
        for match in CONSTANT.finditer(strip_comments(path.read_text(errors="replace"))):
            literal = match.group(2)
            if significant_digits(literal) >= VALUE_DIGITS:
                values.setdefault(float(literal.replace("'", "")), (match.group(1), home))
    return values


def value_copies(relative, lines, values):
    """The lines of a source that write a home constant's value again."""
    found = []
    for number, line in enumerate(lines, 1):
        for match in NUMBER.finditer(STRING.sub('""', line)):
            literal = match.group(1)
            try:
                value = float(literal.replace("'", ""))
            except ValueError:
                continue
            if value not in values or significant_digits(literal) < VALUE_DIGITS:
                continue
            name, home = values[value]
            if relative == home or name in VALUE_DATA.get(relative, ()):
                continue
            found.append(f"{relative}:{number}: the value of {name} belongs in {home} (write {name}): "
                         f"{line.strip()}")
    return found


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def violations(root, values):
    found = []
    for folder in PROGRAM_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            relative = path.relative_to(root).as_posix()
            lines = strip_comments(path.read_text(errors="replace")).split("\n")
            found += value_copies(relative, lines, values)
            for name, pattern, homes, _ in RULES:
                if relative in homes:
                    continue
                for number, line in enumerate(lines, 1):
                    if re.search(pattern, line):
                        found.append(f"{relative}:{number}: {name} belongs in {homes[0]}: {line.strip()}")
    return found


def planted_cases_are_caught(values):
    with tempfile.TemporaryDirectory() as directory:
        root = pathlib.Path(directory)
        (root / "navigation").mkdir()
        planted = []
        cases = [(name, line) for name, _, _, lines in RULES for line in lines]
        cases += [("a home constant's value", line) for line in VALUE_PLANTS]
        for i, (name, line) in enumerate(cases):
            path = f"navigation/planted_{i}.cpp"
            (root / path).write_text(f"// {line} in a comment is fine\n/* and {line}\n   in a block */\n{line}\n")
            planted.append((name, path))
        for i, line in enumerate(VALUE_LOOKALIKES):
            (root / f"navigation/lookalike_{i}.cpp").write_text(f"{line}\n")
        found = violations(root, values)
        missed = [f"{name} ({path})" for name, path in planted
                  if not any(hit.startswith(f"{path}:4:") for hit in found)]
        stray = [hit for hit in found if not re.match(r"[^:]+/planted_\d+\.cpp:4:", hit)]
        return missed, stray


def main():
    root = pathlib.Path(sys.argv[1])
    values = home_values(root)
    if len(values) < 20:
        print(f"the homes' constants were not read: {values}")
        return 1
    missed, stray = planted_cases_are_caught(values)
    if missed or stray:
        print("the check misses planted cases:", missed, "or finds comments or look-alikes:", stray)
        return 1
    found = violations(root, values)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
