#!/usr/bin/env python3
"""Reference values for the map view's navigation on a north-up view.

The transform of the view fixture (image 0..383 on map 8..12 x -48..-44,
METRICINFO 1000000) is moved by the navigation operations, written here
from their formulas in Python's doubles: fitting a rectangle (mode 1),
showing view corners, showing a map rectangle with its margin, zooming to
a scale-list index and one step in or out, with the view-scale clamp, the
re-centring, the latitude correction, the return to the list scale and the
settled matrix. Prints one line per scenario:
  name a e d f viewscale index
with the map-to-image matrix (image x = a x + e, image y = d y + f)."""
import math

LO, HI = 10.0, 20000000.0
UNIT_X, UNIT_Y, METRIC = 35.99280143971205, 38.76908165737824, 1000000.0
SCALES = [0, 15, 50, 100, 200, 500, 1000, 3000, 5000, 10000, 20000, 30000,
          60000, 120000, 250000, 500000, 1000000, 2000000]
IMAGE = (0, 0, 383, 383)
COS = [round(math.cos(math.radians(m)), 10) for m in range(91)]
EPS = 1e-15


def trunc_int(v):
    return int(math.trunc(v))


def nearest(v):
    return trunc_int(v + 0.5) if v >= 0 else trunc_int(v - 0.5)


def cosine_of_degrees(y):
    m = abs(nearest(y)) % 180
    return max(COS[m if m <= 90 else 180 - m], COS[87])


class View:
    """A north-up transform with its inverse, scale list index and view scale."""

    def __init__(self):
        self.index = 13
        # Two control points: image (0, 0) on (8, -48), (383, 383) on (12, -44).
        s, m = (0, 0, 383, 383), (8.0, -48.0, 12.0, -44.0)
        dsx, dsy = float(s[2]) - s[0], float(s[3]) - s[1]
        dmx, dmy = m[2] - m[0], m[3] - m[1]
        r = 1.0 / (dmy * dmy + dmx * dmx)
        p = (dmy * dsy + dmx * dsx) * r
        self.forward(p, s[0] - (p * m[0] - 0.0 * m[1]), p, s[1] - (p * m[1] + 0.0 * m[0]))

    # The matrix and its inverse.
    def forward(self, a, e, d, f):
        self.a, self.e, self.d, self.f = a, e, d, f
        self.ia, self.id = 1.0 / a, 1.0 / d
        self.ie, self.if_ = -(e / a), -(f / d)
        self.update_view_scale()

    def inverse(self, ia, ie, id_, if_):
        self.ia, self.ie, self.id, self.if_ = ia, ie, id_, if_
        self.a, self.d = 1.0 / ia, 1.0 / id_
        self.e, self.f = -(ie / ia), -(if_ / id_)
        self.update_view_scale()

    def update_view_scale(self):
        vx = (METRIC * UNIT_X) * abs(self.ia)
        vy = (METRIC * UNIT_Y) * abs(self.id)
        self.v = (vy + vx) * 0.5

    def to_map(self, sx, sy):
        return (sx * self.ia + self.ie, sy * self.id + self.if_)

    def to_screen(self, x, y):
        return (self.a * x + self.e, self.d * y + self.f)

    def add_offset(self, dx, dy):
        self.inverse(self.ia, self.ie + dx, self.id, self.if_ + dy)

    def scale_by(self, k):
        self.forward(self.a * k, self.e * k, self.d * k, self.f * k)

    def three_points(self, s, m):
        # Image (l, t), (r, t), (l, b) onto the map points of a north-up view.
        a = (s[2] - s[0]) / (m[2] - m[0])
        d = (s[5] - s[1]) / (m[5] - m[1])
        self.forward(a, s[0] - a * m[0], d, s[1] - d * m[1])

    def corners(self, rect=IMAGE):
        l, t, r, b = rect
        return [self.to_map(l, t), self.to_map(r, t), self.to_map(l, b)]

    def map_rect(self, rect=IMAGE):
        pts = [self.to_map(rect[0], rect[1]), self.to_map(rect[2], rect[3])]
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        return min(xs), max(xs), min(ys), max(ys)

    def correct_latitude(self, sx=191, sy=191):
        px, py = self.to_map(sx, sy)
        ry = trunc_int(sy - (sy * py) / 90.0)
        k = abs(cosine_of_degrees(self.to_map(sx, ry)[1]))
        h = (abs(self.d) * abs(self.a)) / (abs(self.d) + abs(self.a))
        d = math.copysign(abs(((k + 1) / k) * h), self.d)
        a = math.copysign(abs(k * abs(d)), self.a)
        self.forward(a, sx - a * px, d, sy - d * py)

    def scale(self, i):
        return SCALES[i] if 0 <= i < len(SCALES) else SCALES[-1]


def centre(c):
    return ((c[1][0] + c[2][0]) * 0.5, (c[1][1] + c[2][1]) * 0.5)


def scale_corners(c, k):
    cx, cy = centre(c)
    return [((x - cx) * k + cx, (y - cy) * k + cy) for x, y in c]


def sq(p, q):
    return (p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2


def show_corners(view, t):
    c = view.corners()
    # Both are squares of the image's aspect here: MatchViewAspect keeps t.
    k = math.sqrt(sq(c[0], c[2]) / sq(t[0], t[2]))
    res = view.v / k
    s = LO / res if res < LO else (HI / res if res > HI else None)
    if s is not None:
        t = scale_corners(t, s)
        k = math.sqrt(sq(c[0], c[2]) / sq(t[0], t[2]))
    view.add_offset(-(c[0][0] - t[0][0]), -(c[0][1] - t[0][1]))
    view.scale_by(k)


def fit_rect(view, x0, x1, y0, y1):
    cx, cy = (x1 + x0) * 0.5, (y1 + y0) * 0.5
    r = view.map_rect()
    w0, h0 = r[1] - r[0], r[3] - r[2]
    wt, ht = x1 - x0, y1 - y0
    if ht * w0 > wt * h0:
        half = (ht * w0) / (h0 * 2)
        x0, x1 = cx - half, half + cx
    else:
        half = (wt * h0) / (w0 * 2)
        y0, y1 = cy - half, half + cy
    k = abs(h0) / abs(y1 - y0)
    res = view.v / k
    h = (abs(h0) * LO) / view.v if res < LO else ((abs(h0) * HI) / view.v if res > HI else None)
    if h is not None:
        half = ((x1 - x0) * h) / ((y1 - y0) * 2)
        x0, x1, y0, y1 = cx - half, cx + half, cy - h * 0.5, cy + h * 0.5
        k = abs(h0) / abs(y1 - y0)
    view.add_offset(-(r[0] - x0), -(r[2] - y0))
    view.scale_by(k)


SETTLED_BITS = 32
SETTLED_CENTRE = 191.5 + 2.0 ** -10


def round_to_settled_bits(v):
    """v to SETTLED_BITS significant bits, ties to even."""
    if v == 0:
        return v
    _, exponent = math.frexp(v)
    unit = math.ldexp(1.0, exponent - SETTLED_BITS)
    return round(v / unit) * unit


def settle(view, q, along_x, along_y):
    """The settled north-up view: the axis lengths rounded, q on the
    settled centre."""
    a = math.copysign(round_to_settled_bits(along_x), view.a)
    d = math.copysign(round_to_settled_bits(along_y), view.d)
    view.forward(a, SETTLED_CENTRE - (0.0 * q[1] + a * q[0]), d, SETTLED_CENTRE - (d * q[1] + 0.0 * q[0]))


def finish(view, q, scale):
    """At a list scale (none when 0): square pixels at it; the latitude
    correction; the return to the scale; the settled view about q."""
    if scale > 0:
        per_unit = ((METRIC * UNIT_Y) + (METRIC * UNIT_X)) * 0.5
        settle(view, q, per_unit / scale, per_unit / scale)
    view.correct_latitude()
    if scale > 0:
        now = ((METRIC * UNIT_Y) / abs(view.d) + (METRIC * UNIT_X) / abs(view.a)) * 0.5
        view.scale_by(now / scale)
    settle(view, q, abs(view.a), abs(view.d))


def show_map_rect(view, x0, x1, y0, y1):
    q = ((x0 + x1) * 0.5, (y0 + y1) * 0.5)
    mx, my = (x1 - x0) * 0.05, (y1 - y0) * 0.05
    x0, x1, y0, y1 = x0 - mx, x1 + mx, y0 - my, y1 + my
    c = view.corners()
    fx, fy = centre(c)
    c = [(x + ((x0 + x1) * 0.5 - fx), y + ((y0 + y1) * 0.5 - fy)) for x, y in c]
    ew, eh = (x1 - x0) * abs(view.a), (y1 - y0) * abs(view.d)
    k = max(ew / 383.0, eh / 383.0)
    step = math.log(1.1)
    if ew < 383 and eh < 383:
        k = math.exp(-step * math.floor(-(math.log(k) / step)))
    else:
        k = math.exp(math.ceil(math.log(k) / step) * step)
    show_corners(view, scale_corners(c, k))
    finish(view, q, 0)


def zoom_to_index(view, i):
    c = view.corners()
    q = view.to_map(SETTLED_CENTRE, SETTLED_CENTRE)
    i = 1 if i == 0 else min(i, len(SCALES) - 1)
    t = scale_corners(c, view.scale(i) / view.v)
    view.three_points((0, 0, 383, 0, 0, 383), (t[0][0], t[0][1], t[1][0], t[1][1], t[2][0], t[2][1]))
    mx, my = view.to_map(SETTLED_CENTRE, SETTLED_CENTRE)
    view.add_offset(q[0] - mx, q[1] - my)
    finish(view, q, view.scale(i))
    view.index = i


def zoom_step(view, step):
    qx, qy = view.to_map(191, 191)
    c = view.corners()
    cx, cy = centre(c)
    n = view.index + step
    stepped = (step < 0 and view.index >= 2) or (step > 0 and view.index < len(SCALES) - 1)
    if stepped:
        c = scale_corners(c, view.scale(n) / view.v)
        view.index = n
    show_corners(view, c)
    view.add_offset(qx - cx, qy - cy)
    finish(view, (qx, qy), view.scale(n) if stepped else 0)


SCENARIOS = [
    ("show_map_rect", lambda v: show_map_rect(v, 10.0, 11.0, -50.0, -49.0)),
    ("fit_rect_below_range", lambda v: fit_rect(v, 10.0, 10.00005, -46.0, -45.99995)),
    ("fit_rect_above_range", lambda v: fit_rect(v, -170.0, 190.0, -90.0, 90.0)),
    ("fit_rect_wide", lambda v: fit_rect(v, 9.0, 11.0, -46.5, -46.0)),
    ("zoom_to_index_0", lambda v: zoom_to_index(v, 0)),
    ("zoom_to_index_200", lambda v: zoom_to_index(v, 200)),
    ("zoom_to_index_9", lambda v: zoom_to_index(v, 9)),
    ("zoom_in_at_1", lambda v: (zoom_to_index(v, 1), zoom_step(v, -1))),
    ("zoom_out_at_last", lambda v: (zoom_to_index(v, 17), zoom_step(v, 1))),
    ("zoom_in_from_13", lambda v: zoom_step(v, -1)),
]


def main():
    for name, run in SCENARIOS:
        view = View()
        run(view)
        print(name, *(repr(x) for x in (view.a, view.e, view.d, view.f, view.v)), view.index)


if __name__ == "__main__":
    main()
