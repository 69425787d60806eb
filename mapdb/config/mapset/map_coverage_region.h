// The coverage region of one map of the map set: the area the map covers (a
// REGION polygon, or its BND_BOX as four points) and the scale from which
// its own layers show, built once when the map's configuration is read. The
// map view decides each map's coverage state before every render and
// projects the region (mapview/view/coverage_region.h).
#pragma once
#include <cstdint>
#include <memory>

namespace ostrel {

struct MapGroup;

// What a map is at the current view, decided before each render.
enum CoverageState : uint32_t {
  kCoverageNone = 0,      // not loaded, or out of view
  kCoverageTouching = 1,  // the region overlaps the view, the map is not at its level
  kCoverageAlways = 2,    // the base map and IS_ADD maps: always drawn
  kCoverageShown = 3,     // at its level, with the view centre inside the region box
};

struct MapCoverageRegion {
  double StartScale = 0.0;
  double CurrentScale = -1.0;
  double Box[4] = {};  // minimum x, maximum x, minimum y, maximum y
  std::unique_ptr<double[]> Points;  // x, y pairs in map units
  double RegionBox[4] = {};
  std::unique_ptr<int32_t[]> ScreenPoints;  // x, y pairs
  uint16_t PointCount = 0;
  uint16_t FromBox = 0;  // 1 when the region is the box itself
  // Bit i set: the region's edge i (point i to the next) lies wholly along
  // the boxes of other detail maps beyond it, where the ground goes on;
  // decided with the states before each render.
  uint8_t SharedEdges = 0;
};

// Fills the group's coverage block: the box (x1, x2, yLow, yHigh) and the
// region, taking over points (count x, y pairs); without points the box's
// four corners are the region.
void BuildCoverageRegion(MapGroup& group, double startScale, double x1, double x2, double yLow, double yHigh,
                         std::unique_ptr<double[]> points, uint16_t count);

}  // namespace ostrel
