#!/usr/bin/env python3
"""Writes unit_factor_table.inc: the factor from one attribute unit to another
(1 of the first in the second), as GNU units computes it. The nautical mile
and the knot are left out: the map's nautical mile is 1853 m, not the
international 1852 m that GNU units knows."""
import subprocess

# Our unit numbers and GNU units' names for them.
LENGTH = [(0, "mm"), (1, "cm"), (2, "m"), (3, "km"), (4, "inch"), (5, "ft"), (6, "mile")]
SPEED = [(8, "km/hr"), (9, "mile/hr")]
TIME = [(12, "s"), (13, "min"), (14, "hr")]
ANGLE = [(15, "arcsec"), (16, "arcmin"), (17, "degree")]


def factor(a, b):
    out = subprocess.run(["units", "-t", "-d", "15", "1 " + a, b], check=True, capture_output=True, text=True)
    return out.stdout.strip()


lines = ["// Written by make_unit_factor_table.py with GNU units " +
         subprocess.run(["units", "--version"], capture_output=True, text=True).stdout.split("\n")[0].split()[-1] +
         ": {from unit, to unit, factor}."]
for group in (LENGTH, SPEED, TIME, ANGLE):
    for a, an in group:
        for b, bn in group:
            lines.append("{%d, %d, %s}," % (a, b, factor(an, bn)))
open("unit_factor_table.inc", "w").write("\n".join(lines) + "\n")
