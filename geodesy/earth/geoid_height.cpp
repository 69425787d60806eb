/*
 * Blends the four grid corners around a position bilinearly and keeps the last result in a
 * one-entry cache. Both public functions hold an AtomicSection while they touch that cache.
 */
#include "geodesy/earth/geoid_height.h"

#include <cmath>

#include "frame/base/atomic_section.h"
#include "geodesy/earth/global_grids.h"

namespace ostrel {
namespace {

constexpr double kCacheRadius = 0.00034906585039886593;  // 0.02 degree

struct GeoidCache {
  bool valid;
  double lat;
  double lon;
  float height;
};

GeoidCache geoidCache{};

double Interpolate(double lat, double lon) {
  GlobalGridCell cell = LocateGlobalGridCell(lat, lon);
  auto at = [](int r, int c) { return static_cast<double>(kGeoidGrid[r][c]); };
  // Interpolates down each column first, then across: corners 40 and 20 with rowFraction 0.25 give
  // 35.
  double a = at(cell.row, cell.column) -
             (at(cell.row, cell.column) - at(cell.nextRow, cell.column)) * cell.rowFraction;
  double b = at(cell.row, cell.nextColumn) -
             (at(cell.row, cell.nextColumn) - at(cell.nextRow, cell.nextColumn)) * cell.rowFraction;
  return a - (a - b) * cell.columnFraction;
}

}  // namespace

float GeoidHeight(double lat, double lon) {
  AtomicSection atomic;
  // The longitude test is a plain difference, so neighbours across the 180th meridian miss the
  // cache and are interpolated afresh.
  if (geoidCache.valid && std::fabs(lat - geoidCache.lat) < kCacheRadius &&
      std::fabs(lon - geoidCache.lon) < kCacheRadius)
    return geoidCache.height;
  auto height = static_cast<float>(Interpolate(lat, lon));
  geoidCache = {true, lat, lon, height};
  return height;
}

void ClearGeoidCache() {
  AtomicSection atomic;
  geoidCache = {};
}

}  // namespace ostrel
