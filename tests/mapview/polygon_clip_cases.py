#!/usr/bin/python3
# Writes polygon_clip_cases.inc: polygons, a clip rectangle, and the area and
# perimeter of their intersection as Shapely computes it. The polygon clip
# test compares the area of our clipper's output with these.
#
# Run from this folder with Debian's python3-shapely:  /usr/bin/python3 polygon_clip_cases.py
import math
from shapely.geometry import Polygon, box

RECT = (0, 239, 0, 319)  # left, right, top, bottom (inclusive pixel coordinates)

def star(cx, cy, r1, r2, n):
    pts = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r2
        a = math.pi * i / n
        pts.append((round(cx + r * math.cos(a)), round(cy + r * math.sin(a))))
    return pts

CASES = [
    ("square inside", [(10, 10), (100, 10), (100, 100), (10, 100)]),
    ("square over the top-left corner", [(-50, -50), (50, -50), (50, 50), (-50, 50)]),
    ("square over the bottom-right corner", [(200, 280), (300, 280), (300, 400), (200, 400)]),
    ("enclosing the rectangle", [(-100, -100), (400, -100), (400, 500), (-100, 500)]),
    ("diamond around the rectangle's corners", [(120, -200), (500, 160), (120, 520), (-260, 160)]),
    ("wholly outside", [(300, 10), (400, 10), (400, 100), (300, 100)]),
    ("band across", [(-20, 100), (260, 110), (260, 150), (-20, 140)]),
    ("triangle through two edges", [(-60, 200), (150, 380), (300, 100)]),
    ("concave U across the top", [(20, -80), (80, -80), (80, 60), (160, 60), (160, -80), (220, -80),
                                  (220, 120), (20, 120)]),
    ("L shape over the right edge", [(150, 50), (300, 50), (300, 90), (190, 90), (190, 200), (150, 200)]),
    ("star on the left edge", star(0, 160, 90, 35, 7)),
    ("star in the middle", star(120, 160, 100, 40, 9)),
    ("clockwise square over the bottom edge", [(50, 300), (50, 350), (150, 350), (150, 300)]),
    ("vertices on the edges", [(0, 0), (239, 0), (239, 319), (0, 319)]),
    ("thin sliver crossing", [(-30, 10), (270, 300), (268, 302), (-32, 12)]),
]

def main():
    l, r, t, b = RECT
    clip = box(l, t, r, b)
    out = ["// Written by polygon_clip_cases.py from Shapely's intersections; do not edit.",
           f"constexpr SurfaceRect kClipCaseRect{{{l}, {r}, {t}, {b}}};"]
    out.append("const PolygonClipCase kPolygonClipCases[] = {")
    for name, pts in CASES:
        inter = Polygon(pts).intersection(clip)
        verts = ", ".join(f"{{{x}, {y}}}" for x, y in pts)
        out.append(f'    {{"{name}", {{{verts}}}, {inter.area:.3f}, {inter.length:.3f}}},')
    out.append("};")
    with open("polygon_clip_cases.inc", "w") as f:
        f.write("\n".join(out) + "\n")

main()
