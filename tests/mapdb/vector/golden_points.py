#!/usr/bin/env python3
"""The golden layer of two point records, built from the layer file format
with struct alone, checked against golden_points.hex (which the C++ test
checks LayerWriter against). With --write the hex file is written anew."""
import struct
import sys
from pathlib import Path

HEX = Path(__file__).with_name("golden_points.hex")

SCALE = 1.0 / 4096
EXTENT = (-737280, -368640, 737280, 368640)  # min x, min y, max x, max y


def record(box_flag, box_values, payload):
    # u16 L = 2 + 16 + payload, the compressed box, the payload
    return struct.pack("<HB", 18 + len(payload), box_flag) + box_values + payload


def layer():
    # Point at map (0, -45): layer integers (0, -184320), relative to the
    # origin of node 1 (the extent's lower-left corner) (737280, 184320):
    # both minima as i32, both maxima equal to them (flag 0xF0).
    a = record(0xF0, struct.pack("<ii", 737280, 184320),
               bytes([7, 3]) + struct.pack("<I", 0x123))
    # Point at the cell origin (flag 0xFF) with a label extension of flags
    # 3 (table byte 250): identifier 2, level range 2..6.
    b = record(0xFF, b"", bytes([250, 5]) + struct.pack("<I", 2) + bytes([2, 6]))
    block = struct.pack("<HH", 2, 0) + a + b
    header = struct.pack(
        "<4sIH4fHIddff4iBxIII2x",
        b"MHGO", 1, 7,
        -180.0, 180.0, -90.0, 90.0,   # map extent: min x, max x, min y, max y
        0, 2,                         # depth, content count
        SCALE, SCALE, 0.0, 0.0,       # scale x, y, offset x, y
        *EXTENT,
        11,                           # point layer
        len(block), 1, 1)             # largest block, first and last node
    assert len(header) == 88
    lay = header + block
    clt = struct.pack("<III", 1, 88, len(block))
    return lay, clt


def main():
    lay, clt = layer()
    text = lay.hex() + "\n" + clt.hex() + "\n"
    if "--write" in sys.argv:
        HEX.write_text(text)
        return 0
    if HEX.read_text() != text:
        print("golden_points.hex differs from the layer built with struct")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
