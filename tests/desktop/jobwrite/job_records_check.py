#!/usr/bin/env python3
"""Job-file records made with Python's struct module, one framed record a
line in hex: u8 type, u8 0, u16 0, the big-endian payload, u16 payload sum.
The job-file tests compare the C++ fixture writer's bytes with these."""
import struct


def text(s):
    data = s.encode("latin-1")
    return struct.pack(">H", len(data)) + data


def record(code, payload):
    return struct.pack(">BBH", code, 0, 0) + payload + struct.pack(">H", sum(payload) & 0xFFFF)


def vertices(points):
    return b"".join(struct.pack(">ii", x, y) for x, y in points)


records = [
    record(25, struct.pack(">H", 1)),
    record(6, struct.pack(">HH", 2, 1)),
    record(20, struct.pack(">ii", 1, -1)),
    record(1, text("Str Light") + struct.pack(">6H", 0, 19, 0, 1, 1, 3)),
    record(2, text("Condition") + struct.pack(">HH", 0, 3)
           + text("Good") + text("Needs repair") + text("Needs paint") + struct.pack(">H", 0xFFFF)),
    record(4, text("# of bulbs") + struct.pack(">HHddd", 0, 0, 0.0, 4.0, 1.0)),
    record(5, text("Closest Ad") + struct.pack(">HH", 0x0101, 20) + text("Unknown")),
    record(21, struct.pack(">Hd", 3, 12.5) + vertices([(1, 2), (-3, 4), (2147483647, -2147483648)])),
    record(22, struct.pack(">Hd", 3, 3.0) + vertices([(0, 0), (10, 0), (10, 10)]) + struct.pack(">d", 50.0)),
    record(10, struct.pack(">Hdddd", 2250, 345600.5, -2694000.25, -4293000.5, 3857000.75)
           + struct.pack(">ffHHHHH", 1.5, 0.25, 3, 0x2008, 180, 2500, 4100)),
    record(23, text("Soil dpth") + struct.pack(">6H", 4, 0, 0, 1, 1, 3) + struct.pack(">HHdd", 8, 12, 20.0, 45.0)),
    record(19, struct.pack(">H", 7) + text("Site A") + text("") + struct.pack(">H", 9)),
]
for r in records:
    print(r.hex())
