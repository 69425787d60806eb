#!/usr/bin/env python3
"""Reads the routes of a MEMORY.DAT with struct and prints one line per
route in use:
route legs reversed active_leg points: kind:waypoint ... legs: length,bearing,back ...
(the route's stored order; lengths in metres, bearings in radians as the
single-precision values stored).

Its numbers of the file (block ids, sizes, offsets) are its own copy of
tests/support/memory_dat_layout.h, which a Python reader cannot include:
a change of the layout changes both."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from memory_dat_fix import find_block  # noqa: E402

ROUTE_BLOCK = 4
ROUTE_BLOCK_SIZE = 9840
ROUTE_SIZE = 492
ROUTES = 20
POINTS = 31
LEGS = 30


def main():
    data = open(sys.argv[1], "rb").read()
    block = find_block(data, ROUTE_BLOCK, ROUTE_BLOCK_SIZE)
    for route in range(ROUTES):
        at = block + route * ROUTE_SIZE
        legs, active, reversed_, in_use = struct.unpack_from("<hhBB", data, at + 484)
        if not in_use:
            continue
        points = [struct.unpack_from("<Hh", data, at + 4 * k) for k in range(legs + 1)]
        leg_values = [struct.unpack_from("<fff", data, at + 124 + 12 * j) for j in range(legs)]
        print("%d %d %d %d points: %s legs: %s" % (
            route, legs, reversed_, active,
            " ".join("%d:%d" % p for p in points),
            " ".join("%.9g,%.9g,%.9g" % v for v in leg_values)))


if __name__ == "__main__":
    main()
