#!/usr/bin/env python3
"""Decodes a database written by the attribute fixture writers with nothing but
the file formats, and checks it against the writers' own descriptions.

Usage: pin_attribute_writers.py FOLDER DATABASE
FOLDER holds DATABASE.dbd, the plain record files, streams.json (what the
record stream writer wrote) and addresses.json (what the address table writer
wrote). Exits 0 when every record agrees, 1 with the differences otherwise.

Formats: the dictionary is "V3.00\\x1a", the page size and seven counts (i16
little-endian), 60-byte file entries (name in 48 bytes, type at 51, slots per
page, slot size and page size at 52, 54, 56), then 12-byte record entries
(file, length, data offset, first field, field count, flags). A plain record
file is a header page and then its pages; slot s lies in page (s-1) / slots
per page + 1, after a 4-byte page header. A slot starts with its record type
(i16) and its own address (u32: file << 24 | slot). A stream is the 248-byte
data of the slots of its type in slot order; a position is slot | offset << 24.
"""
import json
import os
import struct
import sys

RECORD_BYTES = 248
errors = []


def check(condition, what):
    if not condition:
        errors.append(what)


def read_dictionary(folder, name):
    data = open(os.path.join(folder, name + ".dbd"), "rb").read()
    assert data[:6] == b"V3.00\x1a", "dictionary version"
    page_size, files, records = struct.unpack_from("<hhh", data, 6)
    file_entries = []
    for i in range(files):
        entry = data[22 + 60 * i:22 + 60 * (i + 1)]
        file_name = entry[:48].split(b"\0")[0].decode()
        kind = chr(entry[51])
        spp, slot_size, page = struct.unpack_from("<hhh", entry, 52)
        file_entries.append((file_name, kind, spp, slot_size, page))
    record_entries = []
    offset = 22 + 60 * files
    for i in range(records):
        record_entries.append(struct.unpack_from("<hhhhhh", data, offset + 12 * i))
    return file_entries, record_entries


class RecordFile:
    def __init__(self, folder, files, index):
        self.index = index
        self.name, _, self.spp, self.slot_size, self.page = files[index]
        self.data = open(os.path.join(folder, self.name), "rb").read()
        self.limit = struct.unpack_from("<I", self.data, 4)[0]

    def slot(self, s):
        page = (s - 1) // self.spp + 1
        at = page * self.page + 4 + ((s - 1) % self.spp) * self.slot_size
        raw = self.data[at:at + self.slot_size]
        record_type, address = struct.unpack_from("<hI", raw, 0)
        check(address == (self.index << 24 | s), "%s slot %d: own address %#x" % (self.name, s, address))
        return record_type, raw


def record_data(folder, files, records, type_id, file_index):
    index = type_id - 10000
    check(records[index][0] == file_index, "record type %d lies in file %d" % (type_id, records[index][0]))
    _, length, data_offset = records[index][:3]
    f = RecordFile(folder, files, file_index)
    out = []
    for s in range(1, f.limit):
        record_type, raw = f.slot(s)
        check(record_type == index, "%s slot %d: type %d" % (f.name, s, record_type))
        out.append(raw[data_offset:length])
    return out


def stream_of(records_data):
    for r in records_data:
        check(len(r) == RECORD_BYTES, "stream record of %d bytes" % len(r))
    return b"".join(records_data)


def at(stream, position, count):
    index = (position & 0xFFFFFF) - 1
    offset = position >> 24
    check(index >= 0 and offset < RECORD_BYTES, "position %#x" % position)
    start = index * RECORD_BYTES + offset
    return stream[start:start + count]


def pin_streams(folder, files, records, d):
    values = stream_of(record_data(folder, files, records, d["value_type"], d["value_file"]))
    texts = stream_of(record_data(folder, files, records, d["text_type"], d["text_file"]))
    definitions = record_data(folder, files, records, d["definition_type"], d["definition_file"])
    check(len(definitions) == len(d["fields"]), "%d definition records" % len(definitions))
    for n, (stored, field) in enumerate(zip(definitions, d["fields"])):
        position = struct.unpack_from("<I", stored, 0)[0]
        code = struct.unpack_from(">H", stored, 4)[0]
        check(position == field["position"] and code == field["code"], "definition %d" % n)
        expected = bytes.fromhex(field["name"])
        if not expected and not field["items"]:
            continue
        texts_after = [expected] + [bytes.fromhex(i) for i in field["items"]]
        blob = b"".join(t + b"\0" for t in texts_after)
        check(at(texts, position, len(blob)) == blob, "field %d name and items" % n)
    for record in d["records"]:
        expected = bytes.fromhex(record["bytes"])
        check(expected.endswith(b"\xff"), "value sequence ends with 0xFF")
        check(at(values, record["position"], len(expected)) == expected, "values at %#x" % record["position"])


def pin_addresses(folder, files, records, d):
    stored = record_data(folder, files, records, d["address_type"], d["address_file"])
    check(len(stored) == len(d["addresses"]), "%d address records" % len(stored))
    for n, (raw, words) in enumerate(zip(stored, d["addresses"])):
        check(list(struct.unpack_from("<4I", raw, 0)) == words, "address record %d" % (n + 1))
    names = stream_of(record_data(folder, files, records, d["name_type"], d["name_file"]))
    for name in d["names"]:
        expected = bytes.fromhex(name["text"]) + b"\0"
        check(at(names, name["id"], len(expected)) == expected, "name at %#x" % name["id"])


def main():
    folder, database = sys.argv[1], sys.argv[2]
    files, records = read_dictionary(folder, database)
    pin_streams(folder, files, records, json.load(open(os.path.join(folder, "streams.json"))))
    pin_addresses(folder, files, records, json.load(open(os.path.join(folder, "addresses.json"))))
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
