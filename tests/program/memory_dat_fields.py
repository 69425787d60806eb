#!/usr/bin/env python3
"""Reads i32 settings fields from a MEMORY.DAT with struct. Arguments: the
file, then OFFSET:COUNT pairs (byte offset of the field inside the settings
block, number of i32 values). Prints one line per pair, the values separated
by blanks. The settings block is block 5 of 1240 bytes, found through the
header's directory as the fix reader finds its block; little-endian.

Its numbers of the file (block ids, sizes, offsets) are its own copy of
tests/support/memory_dat_layout.h, which a Python reader cannot include:
a change of the layout changes both."""
import struct
import sys

from memory_dat_fix import find_block

SETTINGS_BLOCK = 5
SETTINGS_SIZE = 1240


def main():
    data = open(sys.argv[1], "rb").read()
    block = find_block(data, SETTINGS_BLOCK, SETTINGS_SIZE)
    for pair in sys.argv[2:]:
        offset, count = (int(part) for part in pair.split(":"))
        values = struct.unpack_from("<%di" % count, data, block + offset)
        print(" ".join(str(v) for v in values))


if __name__ == "__main__":
    main()
