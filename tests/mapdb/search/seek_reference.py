#!/usr/bin/env python3
"""The name search of a plain table, worked out independently: the table's
names are sorted by their upper-case form in code page 1252 (Python's codec;
the device leaves z-caron, 0x9E, as it is), at most 41 characters of a name up
to its first 0 byte, and each query (upper-cased, at most 63 characters) is
placed with a binary search over all of them: status 1 on an equal name, 2 on
the first greater one, 3 on the last name when every name sorts before it.

Usage: seek_reference.py FOLDER. FOLDER holds names.txt and queries.txt (one
hex-coded byte string a line, names in the order they were added); writes
expected.txt: "status record" a query, records numbered from 1 in sorted
order."""
import bisect
import pathlib
import sys

DEVICE_KEEPS = {0x9E}


def upper_byte(b):
    if b in DEVICE_KEEPS:
        return b
    try:
        up = bytes([b]).decode("cp1252").upper().encode("cp1252")
    except (UnicodeDecodeError, UnicodeEncodeError):
        return b
    return up[0] if len(up) == 1 else b


UPPER = bytes(upper_byte(b) for b in range(256))


def key(text, limit):
    text = text.split(b"\0", 1)[0][:limit]
    return text.translate(UPPER)


def main():
    folder = pathlib.Path(sys.argv[1])
    names = [bytes.fromhex(line) for line in (folder / "names.txt").read_text().split()]
    queries = [bytes.fromhex(line) if line != "-" else b"" for line in (folder / "queries.txt").read_text().splitlines()]
    keys = sorted(key(n, 41) for n in names)
    out = []
    for q in queries:
        k = key(q, 63)
        i = bisect.bisect_left(keys, k)
        if i < len(keys) and keys[i] == k:
            out.append("1 %d" % (i + 1))
        elif i < len(keys):
            out.append("2 %d" % (i + 1))
        else:
            out.append("3 %d" % len(keys))
    (folder / "expected.txt").write_text("\n".join(out) + "\n")


main()
