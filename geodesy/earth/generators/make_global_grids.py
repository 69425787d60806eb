#!/usr/bin/python3
"""Generates geodesy/earth/global_grids.cpp: the 10-degree grids of geoid height,
magnetic declination at epoch 2000.0 and its yearly change, and
tests/geodesy/magnetic_reference.inc, model values at points between the grid
nodes for the tests.

Sources (Debian packages):
  geoid       EGM96 from proj-data (/usr/share/proj/egm96_15.gtx)
  magnetic    IGRF coefficients from casacore-data-igrf, read with
              python3-casacore: the definitive main field of 2000.0 and, as
              its yearly change, the mean change 1995.0 -> 2000.0 (what a model
              issued at 2000.0 extrapolates).

The poles and the equator of every grid are fixed values of the program; the
model fills the other rows and is accepted only when it reproduces the fixed
rows within the tolerances below. The fixed rows go into the table as they
are. Run: /usr/bin/python3 geodesy/earth/generators/make_global_grids.py (from the
repository root).
"""
import math
import struct
import sys

import numpy as np
import casacore.tables as ctables

EGM96 = '/usr/share/proj/egm96_15.gtx'
IGRF = '/usr/share/casacore/data/geodetic/IGRF'
ROWS, COLS = 19, 36
EQUATOR = 9

GEOID_POLES = (13, -30)
GEOID_EQUATOR = [18, 12, -13, -9, -28, -49, -62, -89, -102, -63, -9, 33, 58, 73, 74, 63, 50, 32,
                 22, 16, 17, 13, 1, -12, -23, -20, -14, -3, 14, 10, -15, -27, -18, 3, 12, 20]
# Declination at a pole is a fixed angle plus (north) or minus (south) the
# longitude; these are the fixed values it must give (column, milliradians).
DECLINATION_NORTH = [(0, -447), (20, 3044), (21, -3065), (35, -621)]
DECLINATION_SOUTH = [(0, -492), (15, -3110), (16, 2998), (35, -318)]
DECLINATION_EQUATOR = [-127, -70, -25, 3, -1, -38, -76, -87, -74, -44, -10, 12, 20, 33, 63, 101,
                       138, 165, 173, 166, 158, 159, 162, 162, 163, 161, 143, 91, -3, -124, -241,
                       -327, -363, -341, -277, -198]
SECULAR_POLES = (1461, -169)
SECULAR_EQUATOR = [241, 227, 187, 111, 20, -40, -40, 1, 44, 62, 47, 15, -10, -12, -3, -12, -54,
                   -106, -129, -104, -48, 9, 49, 69, 66, 31, -43, -145, -247, -298, -259, -145,
                   -5, 122, 205, 239]

# Acceptance: the largest difference between model and fixed rows.
GEOID_TOLERANCE_M = 5
DECLINATION_TOLERANCE_MRAD = 5
SECULAR_EQUATOR_TOLERANCE = 50      # 1e-5 rad per year
SECULAR_POLE_TOLERANCE = 150

WGS84_A = 6378137.0
WGS84_F = 1 / 298.257223563
IGRF_RADIUS = 6371200.0


def read_egm96():
    data = open(EGM96, 'rb').read()
    lat0, lon0, dlat, dlon = struct.unpack('>4d', data[:32])
    rows, cols = struct.unpack('>2i', data[32:40])
    grid = np.frombuffer(data[40:], dtype='>f4').reshape(rows, cols)

    def at(lat, lon):
        r = round((lat - lat0) / dlat)
        c = round(((lon - lon0) % 360.0) / dlon) % cols
        return float(grid[r, c])
    return at


def read_igrf(mjd):
    table = ctables.table(IGRF, ack=False)
    for i in range(table.nrows()):
        row = table[i]
        if abs(row['MJD'] - mjd) < 2:
            return unpack(row['COEF'])
    sys.exit('IGRF epoch not found')


def unpack(coefficients, degree=13):
    g = np.zeros((degree + 1, degree + 1))
    h = np.zeros((degree + 1, degree + 1))
    k = 0
    for n in range(1, degree + 1):
        for m in range(n + 1):
            g[n, m] = coefficients[k]
            k += 1
            if m > 0:
                h[n, m] = coefficients[k]
                k += 1
    return g, h


def legendre(theta, degree):
    """Schmidt semi-normalised P(n, m)(cos theta) and its theta derivative."""
    ct, st = math.cos(theta), math.sin(theta)
    p = np.zeros((degree + 1, degree + 1))
    dp = np.zeros((degree + 1, degree + 1))
    p[0, 0] = 1.0
    for n in range(1, degree + 1):
        for m in range(n + 1):
            if n == m:
                k = 1.0 if n == 1 else math.sqrt((2 * n - 1) / (2 * n))
                p[n, n] = k * st * p[n - 1, n - 1]
                dp[n, n] = k * (st * dp[n - 1, n - 1] + ct * p[n - 1, n - 1])
            else:
                k1 = (2 * n - 1) / math.sqrt(n * n - m * m)
                k2 = math.sqrt(((n - 1) ** 2 - m * m) / (n * n - m * m)) if n > 1 else 0.0
                prev2 = p[n - 2, m] if n >= 2 else 0.0
                dprev2 = dp[n - 2, m] if n >= 2 else 0.0
                p[n, m] = k1 * ct * p[n - 1, m] - k2 * prev2
                dp[n, m] = k1 * (ct * dp[n - 1, m] - st * p[n - 1, m]) - k2 * dprev2
    return p, dp


def declination(model, lat, lon):
    """Declination (radians, east positive) on the WGS 84 ellipsoid."""
    g, h = model
    degree = g.shape[0] - 1
    phi, lam = math.radians(lat), math.radians(lon)
    e2 = 2 * WGS84_F - WGS84_F ** 2
    n_radius = WGS84_A / math.sqrt(1 - e2 * math.sin(phi) ** 2)
    p_dist = n_radius * math.cos(phi)
    z = n_radius * (1 - e2) * math.sin(phi)
    r = math.hypot(p_dist, z)
    theta = math.atan2(p_dist, z)
    psi = phi - (math.pi / 2 - theta)
    p, dp = legendre(theta, degree)
    st = math.sin(theta)
    b_r = b_theta = b_phi = 0.0
    for n in range(1, degree + 1):
        ratio = (IGRF_RADIUS / r) ** (n + 2)
        for m in range(n + 1):
            cm, sm = math.cos(m * lam), math.sin(m * lam)
            gh = g[n, m] * cm + h[n, m] * sm
            b_r += (n + 1) * ratio * gh * p[n, m]
            b_theta -= ratio * gh * dp[n, m]
            b_phi += ratio * m * (g[n, m] * sm - h[n, m] * cm) * p[n, m] / st
    north = -b_theta * math.cos(psi) - b_r * math.sin(psi)
    east = b_phi
    return math.atan2(east, north)


def wrap(angle):
    return math.remainder(angle, 2 * math.pi)


def pole_row(anchors, sign):
    """The fixed pole row: D0 + sign * longitude, D0 inside every anchor."""
    low, high = -1e9, 1e9
    for column, value in anchors:
        step = sign * 2 * math.pi * 1000 * column / 36
        centre = value - step
        # value = round(wrap(D0 + step)), so D0 lies within half a unit of
        # value - step, give or take one turn.
        centre += round((0 - centre) / (2000 * math.pi)) * 2000 * math.pi
        low, high = max(low, centre - 0.5), min(high, centre + 0.5)
    if low >= high:
        sys.exit('pole anchors disagree')
    d0 = (low + high) / 2
    return d0, [round(1000 * wrap((d0 + sign * 2 * math.pi * 1000 * c / 36) / 1000)) for c in range(COLS)]


def check(label, model, fixed, tolerance):
    worst = max(abs(a - b) for a, b in zip(model, fixed))
    print(f'{label}: largest difference {worst} (tolerance {tolerance})')
    if worst > tolerance:
        sys.exit(f'{label}: model rejected')


def lat_of_row(r):
    return 90.0 - 10.0 * r


def build():
    egm96 = read_egm96()
    main_field = read_igrf(51544.0)      # 2000.0
    earlier = read_igrf(49718.75)        # 1995.0

    def model_declination(lat, lon):
        return declination(main_field, lat, lon)

    def model_secular(lat, lon):
        return wrap(declination(main_field, lat, lon) - declination(earlier, lat, lon)) / 5.0

    near_pole = 89.99999
    geoid = [[round(egm96(lat_of_row(r), 10 * c)) for c in range(COLS)] for r in range(ROWS)]
    check('geoid north pole', geoid[0], [GEOID_POLES[0]] * COLS, GEOID_TOLERANCE_M)
    check('geoid south pole', geoid[18], [GEOID_POLES[1]] * COLS, GEOID_TOLERANCE_M)
    check('geoid equator', geoid[EQUATOR], GEOID_EQUATOR, GEOID_TOLERANCE_M)

    dec = [[round(1000 * model_declination(lat_of_row(r), 10 * c)) for c in range(COLS)]
           for r in range(1, ROWS - 1)]
    dec = ([[round(1000 * model_declination(near_pole, 10 * c)) for c in range(COLS)]] + dec +
           [[round(1000 * model_declination(-near_pole, 10 * c)) for c in range(COLS)]])
    north_d0, north_row = pole_row(DECLINATION_NORTH, 1)
    south_d0, south_row = pole_row(DECLINATION_SOUTH, -1)
    check('declination north pole', dec[0], north_row, DECLINATION_TOLERANCE_MRAD)
    check('declination south pole', dec[18], south_row, DECLINATION_TOLERANCE_MRAD)
    check('declination equator', dec[EQUATOR], DECLINATION_EQUATOR, DECLINATION_TOLERANCE_MRAD)

    sv = [[round(1e5 * model_secular(lat_of_row(r), 10 * c)) for c in range(COLS)]
          for r in range(1, ROWS - 1)]
    sv = ([[round(1e5 * model_secular(near_pole, 10 * c)) for c in range(COLS)]] + sv +
          [[round(1e5 * model_secular(-near_pole, 10 * c)) for c in range(COLS)]])
    check('yearly change north pole', sv[0], [SECULAR_POLES[0]] * COLS, SECULAR_POLE_TOLERANCE)
    check('yearly change south pole', sv[18], [SECULAR_POLES[1]] * COLS, SECULAR_POLE_TOLERANCE)
    check('yearly change equator', sv[EQUATOR], SECULAR_EQUATOR, SECULAR_EQUATOR_TOLERANCE)

    geoid[0], geoid[18], geoid[EQUATOR] = [GEOID_POLES[0]] * COLS, [GEOID_POLES[1]] * COLS, GEOID_EQUATOR
    dec[0], dec[18], dec[EQUATOR] = north_row, south_row, DECLINATION_EQUATOR
    sv[0], sv[18], sv[EQUATOR] = [SECULAR_POLES[0]] * COLS, [SECULAR_POLES[1]] * COLS, SECULAR_EQUATOR
    print(f'pole declination constants: north {north_d0:.3f}, south {south_d0:.3f} mrad')

    reference = []
    for lat in range(-65, 70, 10):
        for lon in range(5, 360, 20):
            reference.append((lat, lon, model_declination(lat, lon), model_secular(lat, lon)))
    return geoid, dec, sv, reference


def format_grid(ctype, name, grid, width):
    lines = [f'const {ctype} {name}[kGlobalGridRows][kGlobalGridColumns] = {{']
    for r, row in enumerate(grid):
        lat = 90 - 10 * r
        lines.append(f'    // {abs(lat)} {"N" if lat > 0 else "S" if lat < 0 else ""}'.rstrip())
        parts = [', '.join(f'{v:{width}d}' for v in row[i:i + 12]) for i in range(0, COLS, 12)]
        lines.append('    {' + parts[0] + ',')
        lines.append('     ' + parts[1] + ',')
        lines.append('     ' + parts[2] + '},')
    lines.append('};')
    return '\n'.join(lines)


def main():
    geoid, dec, sv, reference = build()
    out = ['// Generated by geodesy/earth/generators/make_global_grids.py; do not edit.',
           '// Rows: 90 N to 90 S every 10 degrees; columns: 0 to 350 E every 10 degrees.',
           '// Geoid: EGM96, metres. Declination: IGRF 2000.0, milliradians, east',
           '// positive. Yearly change: 1e-5 radian per year.',
           '#include "geodesy/earth/global_grids.h"', '', 'namespace ostrel {', '',
           format_grid('int8_t', 'kGeoidGrid', geoid, 4), '',
           format_grid('int16_t', 'kDeclinationGrid', dec, 5), '',
           format_grid('int16_t', 'kSecularVariationGrid', sv, 5), '', '}  // namespace ostrel', '']
    open('geodesy/earth/global_grids.cpp', 'w').write('\n'.join(out))
    ref = ['// Generated by geodesy/earth/generators/make_global_grids.py; do not edit.',
           '// IGRF 2000.0 declination (rad) and its yearly change (rad per year) on WGS 84',
           '// at points between the grid nodes: {lat deg, lon deg, declination, change}.']
    ref += [f'{{{lat}, {lon}, {d:.6f}, {s:.7f}}},' for lat, lon, d, s in reference]
    open('tests/geodesy/magnetic_reference.inc', 'w').write('\n'.join(ref) + '\n')


if __name__ == '__main__':
    main()
