#!/usr/bin/env python3
"""Reads the current fix from a MEMORY.DAT with struct and, for a UTC date
and time given as arguments, the GPS week and seconds of week that datetime
gives (GPS epoch 1980-01-06, 18 leap seconds). Prints one line:
latitude longitude height week seconds fixmode expected_week expected_seconds
(angles in radians, height in metres).

Its numbers of the file (block ids, sizes, offsets) are its own copy of
tests/support/memory_dat_layout.h, which a Python reader cannot include:
a change of the layout changes both. Its GPS calendar (the epoch, the
seconds of a week, the leap seconds) is its own too."""
import datetime
import struct
import sys

CURRENT_FIX_BLOCK = 6
CURRENT_FIX_SIZE = 128
FIX_OFFSET = 24  # behind the ECEF header of three doubles
LEAP_SECONDS = 18
SECONDS_PER_WEEK = 604800


def find_block(data, block_id, size):
    header_size = struct.unpack_from("<I", data, 8)[0]
    for at in range(12, header_size - 11, 12):
        ident, offset, length = struct.unpack_from("<III", data, at)
        if ident & 0xFF == block_id and length == size:
            return offset
    raise SystemExit("no block %d of %d bytes" % (block_id, size))


def gps_time(text):
    utc = datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S")
    elapsed = utc - datetime.datetime(1980, 1, 6) + datetime.timedelta(seconds=LEAP_SECONDS)
    seconds = int(elapsed.total_seconds())
    return seconds // SECONDS_PER_WEEK, seconds % SECONDS_PER_WEEK


def main():
    data = open(sys.argv[1], "rb").read()
    fix = find_block(data, CURRENT_FIX_BLOCK, CURRENT_FIX_SIZE) + FIX_OFFSET
    latitude, longitude, seconds, height = struct.unpack_from("<dddf", data, fix)
    week = struct.unpack_from("<h", data, fix + 40)[0]
    fix_mode = struct.unpack_from("<I", data, fix + 64)[0]
    expected_week, expected_seconds = gps_time(sys.argv[2])
    print("%.12f %.12f %.4f %d %.3f %d %d %d" % (latitude, longitude, height, week, seconds, fix_mode,
                                                 expected_week, expected_seconds))


if __name__ == "__main__":
    main()
