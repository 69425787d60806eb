#!/usr/bin/env python3
"""Geometry cases for the map objects with Shapely's answers: even-odd
point-in-area (areas of one or more rings, holes included), segments
against windows (map units) and rectangles (layer integers), and nearest
points on polylines with x differences weighted by cos^2 of the latitude.

Coordinates are layer integers on a grid of 1/1024 map units per integer
(map y is -latitude in degrees). The table is generated once with a fixed
seed and committed as geometry_oracle.txt; --check generates it again and
compares (exit 77 when Shapely is missing), --write replaces it.

Lines of the table:
  area R n1 x y ... nR x y ... | P  ix iy inside ... (P integer test points)
  window x0 y0 x1 y1 | minx maxx miny maxy | hit      (window in map units)
  rect x0 y0 x1 y1 | minx miny maxx maxy | hit        (layer integers)
  nearest N x y ... | px py | ox oy                   (P and the answer in map units)
"""
import math
import random
import sys
from pathlib import Path

TABLE = Path(__file__).with_name("geometry_oracle.txt")
SCALE = 1.0 / 1024
SEED = 20240522


def star(rng, cx, cy, r_min, r_max, n):
    """A simple polygon: n vertices at increasing angles around (cx, cy)."""
    angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(n))
    pts = []
    for a in angles:
        r = rng.uniform(r_min, r_max)
        p = (int(round(cx + r * math.cos(a))), int(round(cy + r * math.sin(a))))
        if not pts or p != pts[-1]:
            pts.append(p)
    return pts


def round_half_away(v):
    return math.floor(v + 0.5) if v >= 0 else math.ceil(v - 0.5)


def latitude_index(y):
    lat = abs(round_half_away(y)) % 180
    return 180 - lat if lat > 90 else lat


def areas(rng, shapely):
    from shapely.geometry import Point, Polygon, MultiPolygon
    lines = []
    while len(lines) < 40:
        kind = len(lines) % 3
        cx, cy = rng.randint(-40000, 40000), rng.randint(-50000, 50000)
        outer = star(rng, cx, cy, 3000, 9000, rng.randint(3, 12))
        rings = [outer]
        if kind >= 1:
            rings.append(star(rng, cx, cy, 500, 2500, rng.randint(3, 8)))  # a hole
        if kind == 2:
            ox = cx + 25000 if cx < 0 else cx - 25000
            rings.append(star(rng, ox, cy, 2000, 6000, rng.randint(3, 9)))  # a second part
        polys = [Polygon(r) for r in rings]
        if not all(p.is_valid and len(r) >= 3 for p, r in zip(polys, rings)):
            continue
        if kind >= 1 and not polys[0].contains(polys[1]):
            continue
        geom = Polygon(rings[0], [rings[1]]) if kind >= 1 else polys[0]
        if kind == 2:
            if not geom.disjoint(polys[2]):
                continue
            geom = MultiPolygon([geom, polys[2]])
        points = []
        minx, miny, maxx, maxy = geom.bounds
        while len(points) < 8:
            p = (rng.randint(int(minx) - 500, int(maxx) + 500), rng.randint(int(miny) - 500, int(maxy) + 500))
            if geom.boundary.distance(Point(p)) < 2:
                continue  # no point on or next to an edge
            points.append((p, 1 if geom.contains(Point(p)) else 0))
        ring_text = " ".join(f"{len(r)} " + " ".join(f"{x} {y}" for x, y in r) for r in rings)
        point_text = " ".join(f"{x} {y} {inside}" for (x, y), inside in points)
        lines.append(f"area {len(rings)} {ring_text} | {len(points)} {point_text}")
    return lines


def segments(rng, shapely):
    from shapely.geometry import LineString, box
    lines = []
    for i in range(160):
        x0, y0 = rng.randint(-3000, 3000), rng.randint(-3000, 3000)
        if i % 8 == 0:
            x1, y1 = x0, rng.randint(-3000, 3000)  # vertical
        elif i % 8 == 1:
            x1, y1 = rng.randint(-3000, 3000), y0  # horizontal
        else:
            x1, y1 = rng.randint(-3000, 3000), rng.randint(-3000, 3000)
        seg = LineString([(x0, y0), (x1, y1)])
        # A window in map units: corners at half integers never touch exactly.
        wx = sorted(rng.randint(-3500, 3500) + 0.5 for _ in range(2))
        wy = sorted(rng.randint(-3500, 3500) + 0.5 for _ in range(2))
        hit = seg.intersects(box(wx[0], wy[0], wx[1], wy[1]))
        lines.append(f"window {x0} {y0} {x1} {y1} | {wx[0] * SCALE!r} {wx[1] * SCALE!r} "
                     f"{wy[0] * SCALE!r} {wy[1] * SCALE!r} | {int(hit)}")
        # A rectangle in layer integers, touching allowed.
        rx = sorted(rng.randint(-3500, 3500) for _ in range(2))
        ry = sorted(rng.randint(-3500, 3500) for _ in range(2))
        if i % 5 == 0:  # touch an end exactly
            rx[0] = min(max(rx[0], -4000), x1)
            rx[1] = max(rx[0], x1)
            ry[0] = y1
            ry[1] = y1 + 100
        hit = seg.intersects(box(rx[0], ry[0], rx[1], ry[1]))
        lines.append(f"rect {x0} {y0} {x1} {y1} | {rx[0]} {ry[0]} {rx[1]} {ry[1]} | {int(hit)}")
    return lines


def nearest(rng, shapely):
    from shapely.geometry import LineString, Point
    from shapely.ops import nearest_points
    lines = []
    while len(lines) < 80:
        n = rng.randint(2, 9)
        x, y = rng.randint(-50000, 50000), rng.randint(-60000, 60000)
        pts = [(x, y)]
        for _ in range(n - 1):
            x += rng.randint(-3000, 3000)
            y += rng.randint(-3000, 3000)
            pts.append((x, y))
        if len(set(pts)) < len(pts):
            continue
        px, py = rng.randint(x - 6000, x + 6000), rng.randint(y - 6000, y + 6000)
        lat = latitude_index(py * SCALE)
        c = math.cos(math.radians(lat))
        if c < 0.2:
            continue
        # Distances with x weighted: a plain metric after scaling x by cos.
        scaled = LineString([(a * c, b) for a, b in pts])
        p = Point(px * c, py)
        dists = sorted(LineString([(pts[i][0] * c, pts[i][1]), (pts[i + 1][0] * c, pts[i + 1][1])]).distance(p)
                       for i in range(n - 1))
        if len(dists) > 1 and dists[1] - dists[0] < max(0.02 * dists[0], 20):
            continue  # no near tie between two segments
        q = nearest_points(scaled, p)[0]
        ox, oy = q.x / c * SCALE, q.y * SCALE
        pt_text = " ".join(f"{a} {b}" for a, b in pts)
        lines.append(f"nearest {n} {pt_text} | {px * SCALE!r} {py * SCALE!r} | {ox!r} {oy!r}")
    return lines


def table():
    import shapely  # noqa: F401
    rng = random.Random(SEED)
    return "\n".join(areas(rng, shapely) + segments(rng, shapely) + nearest(rng, shapely)) + "\n"


def main():
    try:
        text = table()
    except ImportError:
        print("Shapely is not installed (Debian python3-shapely): not checked")
        return 77
    if "--write" in sys.argv:
        TABLE.write_text(text)
        return 0
    if TABLE.read_text() != text:
        print("geometry_oracle.txt differs from what Shapely gives now")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
