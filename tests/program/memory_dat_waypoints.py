#!/usr/bin/env python3
"""Reads the user waypoints (slots 0..999) of a MEMORY.DAT with struct and
prints one line per waypoint in use:
slot name icon latitude longitude height time status
(name with its trailing NULs and blanks removed, angles in radians, height in
metres above the ellipsoid, time as GPS week x 604800 + seconds).

Its numbers of the file (block ids, sizes, offsets) are its own copy of
tests/support/memory_dat_layout.h, which a Python reader cannot include:
a change of the layout changes both."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from memory_dat_fix import find_block  # noqa: E402

WAYPOINT_BLOCK = 3
WAYPOINT_BLOCK_SIZE = 48392
WAYPOINT_SIZE = 48
USER_SLOTS = 1000


def main():
    data = open(sys.argv[1], "rb").read()
    block = find_block(data, WAYPOINT_BLOCK, WAYPOINT_BLOCK_SIZE)
    for slot in range(USER_SLOTS):
        at = block + slot * WAYPOINT_SIZE
        name, icon = struct.unpack_from("<8sB", data, at)
        latitude, longitude, time, height, status = struct.unpack_from("<ddIfB", data, at + 16)
        if status == 0:
            continue
        text = name.rstrip(b"\0 ").decode("latin-1")
        print("%d %s %d %.12f %.12f %.3f %d %d" % (slot, text, icon, latitude, longitude, height, time, status))


if __name__ == "__main__":
    main()
