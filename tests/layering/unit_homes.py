#!/usr/bin/env python3
"""The unit lengths, the seconds of a day, the whole degrees' cosines and the
meridian arc's coefficients are written once, in their homes: a program source (comments aside) that
spells one of them elsewhere fails. The check also runs on a planted copy
of each spelling and fails unless it finds every one.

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

# What is written once, where, and a spelling of it that must be caught.
RULES = [
    ("the foot", r"(?<![\d.])0\.3048(?!\d{4})", UNITS, "0.3048f"),
    ("the survey foot", r"(?<![\d.])(0\.3048006|3\.280833|3937(?:\.0)?f?\b)", UNITS, "3937.0 / 1200.0"),
    ("feet per metre", r"(?<![\d.])(3\.280839|3\.28084)", UNITS, "3.2808399f"),
    ("the yard", r"(?<![\d.])0\.9144", UNITS, "0.9144"),
    ("the statute mile", r"(?<![\d.])(1609\.344|1\.609344|5280(?:\.0)?f?\b|0\.000621371)", UNITS, "1609.344f"),
    ("the nautical mile", r"(?<![\d.])(1852|1853)(?:\.0)?f?\b|(?<![\d.])0\.000539957", UNITS, "1852.0"),
    ("the seconds of a day", r"(?<![\d.])86400(?:\.0)?\b|24u? \* 3600", TIME, "% 86400"),
    ("the whole degrees' cosines", r"(?<![\d.])(0\.70710678|0\.86602540|0\.9998476951)", DEGREES, "0.7071067812"),
    ("the meridian arc's coefficients", r"(?<![\d.])(0\.046875|0\.01953125)\b", ARC, "0.01953125 * e6"),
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
            for name, pattern, home, _ in RULES:
                if relative == home:
                    continue
                for number, line in enumerate(lines, 1):
                    if re.search(pattern, line):
                        found.append(f"{relative}:{number}: {name} belongs in {home}: {line.strip()}")
    return found


def planted_cases_are_caught():
    with tempfile.TemporaryDirectory() as directory:
        root = pathlib.Path(directory)
        (root / "navigation").mkdir()
        for i, (name, _, _, spelling) in enumerate(RULES):
            (root / "navigation" / f"planted_{i}.cpp").write_text(f"// {spelling} in a comment is fine\n"
                                                                  f"double v = {spelling};\n")
        found = violations(root)
        missed = [name for i, (name, _, _, _) in enumerate(RULES)
                  if not any(f"planted_{i}.cpp:2:" in line for line in found)]
        stray = [line for line in found if ":1:" in line]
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
