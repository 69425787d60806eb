/*
 * Turns a position in radians into a grid cell with fractions, and blends angles across the seam
 * at plus or minus pi.
 */
#include "geodesy/earth/global_grids.h"

#include <cmath>

#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

constexpr double kCellsPerDegree = 0.1;

// Converting NaN or infinity to int further down would be undefined, so such input counts as 0.
double FiniteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

}  // namespace

GlobalGridCell LocateGlobalGridCell(double lat, double lon) {
  // 45 N, 5 W gives colatitude 45 (row 4, fraction 0.5) and longitude 355 (column 35, fraction
  // 0.5, nextColumn 0).
  double colatitude = 90.0 - FiniteOrZero(lat) * kRadToDeg;
  colatitude = std::fmin(std::fmax(colatitude, 0.0), 180.0);
  double longitude = std::fmod(FiniteOrZero(lon) * kRadToDeg, 360.0);
  if (longitude < 0.0) longitude += 360.0;
  double rowPosition = colatitude * kCellsPerDegree;
  double columnPosition = longitude * kCellsPerDegree;
  GlobalGridCell cell{};
  cell.row = static_cast<int>(rowPosition);
  cell.column = static_cast<int>(columnPosition);
  cell.rowFraction = rowPosition - cell.row;
  cell.columnFraction = columnPosition - cell.column;
  if (cell.column >= kGlobalGridColumns) cell.column -= kGlobalGridColumns;  // 360 after rounding
  cell.nextColumn = cell.column + 1 == kGlobalGridColumns ? 0 : cell.column + 1;
  cell.nextRow = cell.row >= kGlobalGridRows - 1 ? kGlobalGridRows - 1 : cell.row + 1;
  if (cell.row >= kGlobalGridRows - 1) cell.row = kGlobalGridRows - 1;
  return cell;
}

double LinearInterpolate(double p, double q, double w) {
  if (std::fabs(p - q) <= kPi) return p - (p - q) * w;
  if (p < q)
    p += kTwoPi;
  else
    q += kTwoPi;
  // For p = 3, q = -3, w = 0.75, q becomes 3.283 and r 3.212, which is returned as -3.071.
  double r = p - (p - q) * w;
  if (r > kPi) return r - kTwoPi;
  if (r < -kPi) return r + kTwoPi;
  return r;
}

}  // namespace ostrel
