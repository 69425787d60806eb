#!/usr/bin/env python3
"""Reference values for the map transform's control-point setters.

Reads the control point sets (a count, then per point image x, y and map
x, y) and prints one line per set:
  replay: the setter's formula in IEEE doubles, operand for operand;
  exact:  for 2 and 3 points the exact solution (fractions) rounded to
          doubles, with 1 where it is exactly a double; for 4 or more the
          least-squares solution of numpy.linalg.lstsq.
Numbers are hexadecimal doubles in the order a b e c d f."""
import sys
from fractions import Fraction as Fr

import numpy as np

EPS = 1e-15


def two_points(s, m):
    dsx, dsy = float(s[2]) - s[0], float(s[3]) - s[1]
    dmx, dmy = m[2] - m[0], m[3] - m[1]
    r = 1.0 / (dmy * dmy + dmx * dmx)
    p = (dmy * dsy + dmx * dsx) * r
    q = (dmx * dsy - dmy * dsx) * r
    return [p, -q, s[0] - (p * m[0] - q * m[1]), q, p, s[1] - (p * m[1] + q * m[0])]


def two_points_exact(s, m):
    S, M = [Fr(v) for v in s], [Fr(v) for v in m]
    dsx, dsy, dmx, dmy = S[2] - S[0], S[3] - S[1], M[2] - M[0], M[3] - M[1]
    n = dmx * dmx + dmy * dmy
    p, q = (dmy * dsy + dmx * dsx) / n, (dmx * dsy - dmy * dsx) / n
    return [p, -q, S[0] - p * M[0] + q * M[1], q, p, S[1] - p * M[1] - q * M[0]]


def three_points(s, m):
    u1, w1, u2, w2 = m[2] - m[0], m[3] - m[1], m[4] - m[0], m[5] - m[1]
    r = 1.0 / (w2 * u1 - u2 * w1)
    dx2, dx3 = float(s[2]) - s[0], float(s[4]) - s[0]
    dy2, dy3 = float(s[3]) - s[1], float(s[5]) - s[1]
    a, b = (dx2 * w2 - dx3 * w1) * r, (dx3 * u1 - dx2 * u2) * r
    c, d = (dy2 * w2 - dy3 * w1) * r, (dy3 * u1 - dy2 * u2) * r
    return [a, b, (s[0] - a * m[0]) - b * m[1], c, d, (s[1] - c * m[0]) - d * m[1]]


def three_points_exact(s, m):
    S, M = [Fr(v) for v in s], [Fr(v) for v in m]
    rows = [[M[2 * i], M[2 * i + 1], Fr(1)] for i in range(3)]
    out = []
    for axis in (0, 1):
        rhs = [S[2 * i + axis] for i in range(3)]
        out += solve3(rows, rhs)
    return out


def solve3(rows, rhs):
    # Cramer's rule on the 3 x 3 system rows . (a, b, e) = rhs.
    def det(m):
        return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
                - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))
    d = det(rows)
    out = []
    for k in range(3):
        m = [list(r) for r in rows]
        for i in range(3):
            m[i][k] = rhs[i]
        out.append(det(m) / d)
    return out


def many_points(s, m, n):
    sx = sy = sxx = syy = sxy = sux = suy = svx = svy = su = sv = 0.0
    for i in range(n):
        x, y, u, v = m[2 * i], m[2 * i + 1], float(s[2 * i]), float(s[2 * i + 1])
        sx += x; sy += y; sxx += x * x; syy += y * y; sxy += y * x
        sux += u * x; suy += u * y; svx += v * x; svy += v * y; su += u; sv += v
    n = float(n)
    cxx, cxy, cyy = sxx - (sx * sx) / n, sxy - (sy * sx) / n, syy - (sy * sy) / n
    r = 1.0 / (cyy * cxx - cxy * cxy)
    cux, cuy = sux - (su * sx) / n, suy - (su * sy) / n
    a, b = (cux * cyy - cuy * cxy) * r, (cuy * cxx - cux * cxy) * r
    e = ((su - a * sx) - b * sy) / n
    cvx, cvy = svx - (sv * sx) / n, svy - (sv * sy) / n
    c, d = (cvx * cyy - cvy * cxy) * r, (cvy * cxx - cvx * cxy) * r
    f = ((sv - c * sx) - d * sy) / n
    return [a, b, e, c, d, f]


def lstsq(s, m, n):
    design = np.array([[m[2 * i], m[2 * i + 1], 1.0] for i in range(n)])
    u = np.array([float(s[2 * i]) for i in range(n)])
    v = np.array([float(s[2 * i + 1]) for i in range(n)])
    (a, b, e), *_ = np.linalg.lstsq(design, u, rcond=None)
    (c, d, f), *_ = np.linalg.lstsq(design, v, rcond=None)
    return [float(a), float(b), float(e), float(c), float(d), float(f)]


def hexes(values):
    return " ".join(float(v).hex() for v in values)


def main(path):
    for text in open(path):
        text = text.strip()
        if not text or text.startswith("#"):
            continue
        words = text.split()
        n = int(words[0])
        s, m = [], []
        for i in range(n):
            sx, sy, mx, my = words[1 + 4 * i:5 + 4 * i]
            s += [int(sx), int(sy)]
            m += [float(mx), float(my)]
        if n == 2:
            replay, exact = two_points(s, m), two_points_exact(s, m)
        elif n == 3:
            replay, exact = three_points(s, m), three_points_exact(s, m)
        else:
            replay, exact = many_points(s, m, n), None
        if exact is not None:
            flags = " ".join("1" if Fr(float(v)) == v else "0" for v in exact)
            print(f"{n} {hexes(replay)} {hexes(float(v) for v in exact)} {flags}")
        else:
            print(f"{n} {hexes(replay)} {hexes(lstsq(s, m, n))}")


if __name__ == "__main__":
    main(sys.argv[1])
