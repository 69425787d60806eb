#!/usr/bin/env python3
"""Reference for the height grid's mesh sampling, written with NumPy from the
format of the grid alone.

Input: one text line of integers
  size_x size_y grid_x0 grid_y0 grid_step grid_columns grid_rows
  area_x area_y area_ax area_ay area_bx area_by mesh_columns mesh_rows
  centres no_data_check
then size_y rows of size_x little-endian int16 samples of the scale (sample
row y, column x; -16192 where there is no data). Output: the mesh values
(int32, little-endian), the corner points row by row, then the cell centres
when asked for.

The grid's cell (c, r) is the sample at (x0 + c step, y0 + r step), no data
outside the scale. Mesh positions go to cells with 12 fraction bits:
origin = (x - x0 4096) / step, the increments (edge a) / ((columns - 1) step)
and (edge b) / ((rows - 1) step), each ((d 64) / divisor) >> 6 while
|d| < 33554431, else d / divisor (divisions truncating). Heights come from
the bilinear formula
  ((((h00 (4096 - fy) + h01 fy) >> 7) (4096 - fx)) +
   (((h10 (4096 - fy) + h11 fy) >> 7) fx)) >> 5
and are no data (-16192 x 4096) outside the grid or, with the check, next
to a cell without data; the next cell is not needed where the fraction
towards it is 0.
"""
import sys

import numpy as np

NO_DATA = -16192


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return -q if (a < 0) != (b < 0) else q


def increment(d, divisor):
    if -33554431 < d < 33554431:
        return trunc_div(d * 64, divisor) >> 6
    return trunc_div(d, divisor)


def main(source, target):
    raw = open(source, "rb").read()
    line, body = raw.split(b"\n", 1)
    (size_x, size_y, gx0, gy0, step, gcols, grows, ax_, ay_, eax, eay, ebx, eby, cols, rows, centres,
     check) = [int(v) for v in line.split()]
    samples = np.frombuffer(body, dtype="<i2", count=size_x * size_y).reshape(size_y, size_x).astype(np.int64)

    xs = gx0 + np.arange(gcols, dtype=np.int64) * step
    ys = gy0 + np.arange(grows, dtype=np.int64) * step
    grid = np.full((grows, gcols), NO_DATA, dtype=np.int64)
    inside_x = (xs >= 0) & (xs < size_x)
    inside_y = (ys >= 0) & (ys < size_y)
    grid[np.ix_(inside_y, inside_x)] = samples[np.ix_(ys[inside_y], xs[inside_x])]

    ox = trunc_div(ax_ - gx0 * 4096, step)
    oy = trunc_div(ay_ - gy0 * 4096, step)
    across = (cols - 1) * step if cols > 1 else 1
    down = (rows - 1) * step if rows > 1 else 1
    ia, iay = increment(eax, across), increment(eay, across)
    ib, iby = increment(ebx, down), increment(eby, down)

    def interpolate(px, py):
        out = np.full(px.shape, NO_DATA * 4096, dtype=np.int64)
        c, r = px >> 12, py >> 12
        fx, fy = px & 4095, py & 4095
        ok = (px >= 0) & (py >= 0) & (c < gcols) & (r < grows)
        c1 = np.where(c + 1 < gcols, c + 1, np.where(fx == 0, c, -1))
        r1 = np.where(r + 1 < grows, r + 1, np.where(fy == 0, r, -1))
        ok &= (c1 >= 0) & (r1 >= 0)
        cc, rr = np.where(ok, c, 0), np.where(ok, r, 0)
        cc1, rr1 = np.where(ok, c1, 0), np.where(ok, r1, 0)
        h00, h10 = grid[rr, cc], grid[rr, cc1]
        h01, h11 = grid[rr1, cc], grid[rr1, cc1]
        if check:
            ok &= (h00 != NO_DATA) & (h10 != NO_DATA) & (h01 != NO_DATA) & (h11 != NO_DATA)
        left = (h00 * (4096 - fy) + h01 * fy) >> 7
        right = (h10 * (4096 - fy) + h11 * fy) >> 7
        value = (left * (4096 - fx) + right * fx) >> 5
        return np.where(ok, value, out)

    j, i = np.mgrid[0:rows, 0:cols].astype(np.int64)
    values = [interpolate(ox + i * ia + j * ib, oy + i * iay + j * iby).ravel()]
    if centres:
        j, i = np.mgrid[0:rows - 1, 0:cols - 1].astype(np.int64)
        cx = ox + trunc_div(ia, 2) + trunc_div(ib, 2)
        cy = oy + trunc_div(iay, 2) + trunc_div(iby, 2)
        values.append(interpolate(cx + i * ia + j * ib, cy + i * iay + j * iby).ravel())
    np.concatenate(values).astype("<i4").tofile(target)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
