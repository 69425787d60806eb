/*
 * Stores a map's box and outline in its group, then derives the bounding box of the outline and a
 * zeroed buffer for its projected points. Point i sits at 2 * i and 2 * i + 1 in both arrays.
 */
#include "mapdb/config/mapset/map_coverage_region.h"

#include <algorithm>
#include <new>
#include <utility>

#include "mapdb/config/mapset/map_group.h"

namespace ostrel {

void BuildCoverageRegion(MapGroup& group, double startScale, double x1, double x2, double yLow, double yHigh,
                         std::unique_ptr<double[]> points, uint16_t count) {
  MapCoverageRegion& region = group.Coverage;
  region.StartScale = region.CurrentScale = startScale;
  region.Box[0] = x1, region.Box[1] = x2, region.Box[2] = yLow, region.Box[3] = yHigh;
  region.Points.reset();
  region.PointCount = 0;
  if (points == nullptr || count == 0) {
    // The corners run around the box, so consecutive points are its edges. If even this allocation
    // fails, the region has no points and RegionBox keeps its earlier values.
    points.reset(new (std::nothrow) double[8]{x1, yLow, x2, yLow, x2, yHigh, x1, yHigh});
    count = points != nullptr ? 4 : 0;
    region.FromBox = 1;
  } else {
    region.FromBox = 0;
  }
  region.Points = std::move(points);
  region.PointCount = count;
  if (count > 0) {
    const double* p = region.Points.get();
    region.RegionBox[0] = region.RegionBox[1] = p[0];
    region.RegionBox[2] = region.RegionBox[3] = p[1];
    for (uint16_t i = 1; i < count; ++i) {
      region.RegionBox[0] = std::min(region.RegionBox[0], p[2 * i]);
      region.RegionBox[1] = std::max(region.RegionBox[1], p[2 * i]);
      region.RegionBox[2] = std::min(region.RegionBox[2], p[2 * i + 1]);
      region.RegionBox[3] = std::max(region.RegionBox[3], p[2 * i + 1]);
    }
  }
  // A failed allocation leaves this null while PointCount stays set, so test the pointer itself.
  region.ScreenPoints.reset(count > 0 ? new (std::nothrow) int32_t[2 * size_t(count)]() : nullptr);
}

}  // namespace ostrel
