#!/usr/bin/env python3
"""Writes an OpenStreetMap extract of a grid of small towns, for measuring
the map builder on more than a test's town.

Each town is laid out like the map builder tests' town (Riverton): a 7 x 7
grid of named streets 200 m apart cut at the centre lines, a primary and a
secondary road, a motorway, a footpath, an accented, an umlauted and a
Cyrillic street, houses with numbers on both sides of one street, a
building "12A", an interpolation way, a point of interest of every
category, a town, a village and a hamlet, a river, a railway, a lake with
an island (a multipolygon), a park, a forest, farmland, the built-up area
and an airfield. The towns stand 2.6 km apart around 46.5 N, 14.5 E; their
names and their streets' names are drawn from word lists with a seeded
generator, so the same arguments always give the same bytes.

    osm_towns.py [--towns N] [--seed S] [--xml-only] OUT.osm.pbf

writes OUT.osm (XML) and converts it to OUT.osm.pbf with `osmium cat`
(--xml-only: the XML alone, at OUT). The default of 100 towns is 100 times
the test town.
"""
import argparse
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
from xml.sax.saxutils import quoteattr

CENTRE_LON, CENTRE_LAT = 14.5, 46.5
METRES_PER_DEGREE_LAT = 111132.0
TOWN_SPACING = 2600.0

NORTH_SOUTH = ["Birch", "Oak", "Cedar", "Main", "Elm", "Pine", "Ash", "Maple", "Walnut", "Willow",
               "Spruce", "Hickory", "Poplar", "Laurel", "Chestnut", "Hazel", "Linden", "Alder"]
EAST_WEST = ["River", "Church", "Park", "Station", "School", "Mill", "Market", "Bridge", "Castle",
             "Garden", "Harbor", "Meadow", "Orchard", "Valley", "Forest", "Spring", "Quarry", "Lake"]
EAST_WEST_TYPES = ["Rd", "Ln", "Ave", "Rd", "Ln", "Rd", "Ave"]
SYLLABLES = ["ri", "ver", "ton", "ash", "ford", "bur", "ly", "wick", "ham", "dale", "mor", "ston",
             "brook", "field", "lin", "co", "mar", "ket", "wood", "by"]
FOOD = ["Cafe", "Diner", "Bistro", "Grill", "Tavern"]


class Extract:
    """The extract's nodes, ways and relations, numbered from 1 in the order
    they are added and written in OSM's order (nodes, ways, relations). Each
    kind goes to a temporary file of its own as it is added, so that a
    country of towns is written in little memory."""

    def __init__(self):
        self.parts = [tempfile.TemporaryFile("w+", encoding="utf-8") for _ in range(3)]
        self.counts = [0, 0, 0]
        self.min_x = self.min_y = self.max_x = self.max_y = 0.0

    def add(self, kind, text):
        self.parts[kind].write(text)
        self.counts[kind] += 1
        return self.counts[kind]

    @staticmethod
    def lon_lat(x, y):
        lon = CENTRE_LON + x / (METRES_PER_DEGREE_LAT * math.cos(math.radians(CENTRE_LAT)))
        return lon, CENTRE_LAT + y / METRES_PER_DEGREE_LAT

    @staticmethod
    def tag_lines(tags):
        return "".join("    <tag k=%s v=%s/>\n" % (quoteattr(k), quoteattr(v)) for k, v in tags)

    def node(self, x, y, tags=()):
        self.min_x, self.max_x = min(self.min_x, x), max(self.max_x, x)
        self.min_y, self.max_y = min(self.min_y, y), max(self.max_y, y)
        lon, lat = self.lon_lat(x, y)
        head = '  <node id="%d" version="1" lat="%.7f" lon="%.7f"' % (self.counts[0] + 1, lat, lon)
        return self.add(0, head + ("/>\n" if not tags else ">\n" + self.tag_lines(tags) + "  </node>\n"))

    def way(self, refs, tags):
        text = '  <way id="%d" version="1">\n' % (self.counts[1] + 1)
        text += "".join('    <nd ref="%d"/>\n' % r for r in refs)
        return self.add(1, text + self.tag_lines(tags) + "  </way>\n")

    def relation(self, members, tags):
        text = '  <relation id="%d" version="1">\n' % (self.counts[2] + 1)
        text += "".join('    <member type="way" ref="%d" role="%s"/>\n' % m for m in members)
        return self.add(2, text + self.tag_lines(tags) + "  </relation>\n")

    def rectangle(self, x0, y0, x1, y1, tags):
        a, b, c, d = self.node(x0, y0), self.node(x1, y0), self.node(x1, y1), self.node(x0, y1)
        return self.way([a, b, c, d, a], tags)

    def write(self, out):
        sw = self.lon_lat(self.min_x - 100, self.min_y - 100)
        ne = self.lon_lat(self.max_x + 100, self.max_y + 100)
        out.write("<?xml version='1.0' encoding='UTF-8'?>\n")
        out.write('<osm version="0.6" generator="ostrel osm_towns">\n')
        out.write('  <bounds minlat="%.7f" minlon="%.7f" maxlat="%.7f" maxlon="%.7f"/>\n' % (sw[1], sw[0], ne[1], ne[0]))
        for part in self.parts:
            part.seek(0)
            shutil.copyfileobj(part, out)
        out.write("</osm>\n")


def town_name(rng):
    return "".join(rng.choice(SYLLABLES) for _ in range(rng.randint(2, 3))).capitalize()


def add_town(osm, rng, index, cx, cy):
    """One town centred at (cx, cy) metres; its names drawn from rng."""
    def at(x, y, tags=()):
        return osm.node(cx + x, cy + y, tags)

    name = town_name(rng) + (" %d" % index if index else "")
    postcode = "%04d" % (1000 + 10 * index)
    north_south = rng.sample(NORTH_SOUTH, 7)
    east_west = rng.sample(EAST_WEST, 7)
    grid = [[at(-600 + 200 * i, -600 + 200 * j) for j in range(7)] for i in range(7)]
    for i in range(7):
        highway = "primary" if i == 3 else "residential"
        base = north_south[i] + (" Ave" if i == 3 else " St")
        x = -600 + 200 * i
        south = [at(x, -700)] + [grid[i][j] for j in range(4)]
        north = [grid[i][j] for j in range(3, 7)] + [at(x, 700)]
        osm.way(south, [("highway", highway), ("name", "S " + base)])
        osm.way(north, [("highway", highway), ("name", "N " + base)])
    for j in range(7):
        highway = "secondary" if j == 3 else "residential"
        base = east_west[j] + " " + EAST_WEST_TYPES[j]
        y = -600 + 200 * j
        west = [at(-700, y)] + [grid[i][j] for i in range(4)]
        east = [grid[i][j] for i in range(3, 7)] + [at(700, y)]
        osm.way(west, [("highway", highway), ("name", "W " + base)])
        osm.way(east, [("highway", highway), ("name", "E " + base)])
    osm.way([at(-900, 900), at(0, 950), at(900, 900)], [("highway", "motorway"), ("ref", "A1")])
    osm.way([grid[6][5], at(650, 450), at(700, 500)], [("highway", "residential"), ("name", "Čopova ulica")])
    osm.way([grid[6][1], at(650, -350), at(700, -300)], [("highway", "residential"), ("name", "Zürich Ln")])
    osm.way([at(-280, -280), at(-200, -200), at(-120, -120)], [("highway", "footway"), ("name", "Park Path")])
    osm.way([at(-700, -100), at(-900, -100)], [("highway", "residential"), ("name", "Улица Мира"), ("name:en", "Peace St")])
    at(-800, -85, [("addr:housenumber", "1"), ("addr:street", "Улица Мира")])

    # Houses on the second north-south street's north half: even east, odd west.
    street = "N %s St" % north_south[1]
    for k in range(1, 10):
        for number, x in ((2 * k, -385), (2 * k - 1, -415)):
            at(x, 20.0 * k, [("addr:housenumber", str(number)), ("addr:street", street),
                             ("addr:postcode", postcode), ("addr:city", name)])
    osm.rectangle(cx + 215, cy + 300, cx + 235, cy + 320,
                  [("building", "house"), ("addr:housenumber", "12A"),
                   ("addr:street", "N %s St" % north_south[4]), ("addr:postcode", postcode)])
    mill = "E %s %s" % (east_west[5], EAST_WEST_TYPES[5])
    first = at(50, 420, [("addr:housenumber", "2"), ("addr:street", mill), ("addr:postcode", postcode)])
    last = at(190, 420, [("addr:housenumber", "16"), ("addr:street", mill), ("addr:postcode", postcode)])
    osm.way([first, last], [("addr:interpolation", "even")])

    def jitter():
        return rng.uniform(-40, 40)

    pois = [
        (-300, 300, [("amenity", "restaurant"), ("name", "Кафе Пушкин"), ("name:en", "Cafe Pushkin")]),
        (-100, 100, [("amenity", "cafe"), ("name", "%s %s" % (rng.choice(FOOD), name))]),
        (300, 100, [("amenity", "fuel"), ("name", name + " Fuel")]),
        (100, -100, [("tourism", "hotel"), ("name", "Hotel " + name)]),
        (100, 300, [("tourism", "museum"), ("name", east_west[5] + " Museum")]),
        (-300, -500, [("amenity", "pharmacy"), ("name", "Central Pharmacy")]),
        (20, 20, [("amenity", "atm"), ("name", "ATM Square")]),
        (500, 500, [("amenity", "atm")]),
        (0, 810, [("railway", "station"), ("name", name + " Station")]),
        (300, -300, [("shop", "bakery"), ("name", "Corner Bakery")]),
    ]
    for x, y, tags in pois:
        at(x + jitter(), y + jitter(), tags)
    at(0, 0, [("place", "town"), ("name", name), ("population", str(rng.randint(1000, 9000)))])
    at(-1000, 1000, [("place", "village"), ("name", "Αθήνα %d" % index)])
    at(1000, 1000, [("place", "hamlet"), ("name", "北村 %d" % index)])

    osm.way([at(-1000, -900), at(0, -950), at(1000, -900)], [("waterway", "river"), ("name", "Green River")])
    osm.way([at(-1000, 800), at(1000, 800)], [("railway", "rail"), ("name", "North Railway")])
    lake = osm.rectangle(cx + 400, cy - 800, cx + 800, cy - 650, [])
    island = osm.rectangle(cx + 550, cy - 760, cx + 650, cy - 700, [])
    osm.relation([(lake, "outer"), (island, "inner")],
                 [("type", "multipolygon"), ("natural", "water"), ("name", "Lake " + name)])
    osm.rectangle(cx - 300, cy - 300, cx - 100, cy - 100, [("leisure", "park"), ("name", "Central Park")])
    osm.rectangle(cx - 1000, cy - 600, cx - 800, cy + 600, [("landuse", "forest"), ("name", name + " Forest")])
    osm.rectangle(cx + 800, cy - 600, cx + 1000, cy + 600, [("landuse", "farmland")])
    osm.rectangle(cx - 700, cy - 700, cx + 700, cy + 700, [("landuse", "residential"), ("name", name)])
    osm.rectangle(cx - 1000, cy + 1100, cx + 1000, cy + 1200, [("aeroway", "aerodrome"), ("name", name + " Airfield")])


def build(towns, seed):
    rng = random.Random(seed)
    osm = Extract()
    columns = math.ceil(math.sqrt(towns))
    rows = math.ceil(towns / columns)
    for index in range(towns):
        column, row = index % columns, index // columns
        add_town(osm, rng, index, (column - (columns - 1) / 2) * TOWN_SPACING, (row - (rows - 1) / 2) * TOWN_SPACING)
    # A wood whose way lies outside the extract, as at an extract's edge.
    osm.relation([(osm.counts[1] + 1000000, "outer")], [("type", "multipolygon"), ("natural", "wood"), ("name", "Far Wood")])
    return osm


def main():
    parser = argparse.ArgumentParser(description="Writes an OSM extract of a grid of small towns.")
    parser.add_argument("--towns", type=int, default=100, help="how many towns (default 100)")
    parser.add_argument("--seed", type=int, default=1, help="the names' seed (default 1)")
    parser.add_argument("--xml-only", action="store_true", help="write OSM XML to OUT, no PBF")
    parser.add_argument("out", help="the .osm.pbf to write (OUT.osm beside it holds the XML)")
    args = parser.parse_args()
    if args.towns < 1:
        parser.error("--towns must be at least 1")
    osm = build(args.towns, args.seed)
    xml = args.out if args.xml_only else args.out + ".osm"
    if not args.xml_only and args.out.endswith(".osm.pbf"):
        xml = args.out[:-len(".pbf")]
    temporary = xml + ".part"
    with open(temporary, "w", encoding="utf-8") as out:
        osm.write(out)
    os.replace(temporary, xml)
    if args.xml_only:
        return 0
    pbf_part = args.out + ".part"
    # osmium picks the format from the name; the temporary name needs it said.
    result = subprocess.run(["osmium", "cat", "--no-progress", "--overwrite", "-f", "pbf", "-o", pbf_part, xml],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.stderr.write("osm_towns: osmium cat failed: %s" % result.stderr)
        return 1
    os.replace(pbf_part, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
