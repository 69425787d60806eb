#include "desktop/mapbuild/view_reach.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "desktop/mapbuild/map_set_plan.h"
#include "geodesy/datums/geodesy_constants.h"
#include "mapdb/config/map/scale_list.h"
#include "mapview/canvas/canvas_types.h"
#include "mapview/view/map_scale_ladder.h"
#include "mapview/view/map_set.h"

namespace ostrel::desktop::mapbuild {
namespace {

constexpr double kArcMetresPerDegree = kEarthMeanRadius * kPi / 180.0;
constexpr double kLowestCosine = 0.01;  // near the poles

// The largest view scale whose nearest ladder level is the level: half way
// to the next scale (the ladder takes the lower level on a tie), or half a
// step beyond the last.
double LargestScaleAt(int level) {
  const ScaleList ladder;
  const uint32_t last = ladder.ScaleCount - 1;
  const uint32_t index = std::clamp<uint32_t>(ladder.MapLayerLevel(uint8_t(std::clamp(level, 0, 255))), 1, last);
  const double* scales = ladder.Scales;
  return index < last ? (scales[index] + scales[index + 1]) / 2 : 1.5 * scales[last] - 0.5 * scales[last - 1];
}

}  // namespace

ViewReach ReachOfViews(int lastLevel, double latitude) {
  const double metric = std::strtod(kBaseMetricInfo, nullptr);
  const double metresPerPixel =
      MetresPerPixelOfSet(LargestScaleAt(lastLevel), latitude, metric, kMapUnitFactorX, kMapUnitFactorY);
  // Half the image's diagonal: the query window of a view turned any way
  // lies within it of the view's centre.
  const double pixels = (kMapRectRightLimit + 1) / 2.0 * std::sqrt(2.0);
  const double metres = pixels * metresPerPixel;
  const double cosine = std::max(std::cos(DegreesToRadians(latitude)), kLowestCosine);
  return {metres / (kArcMetresPerDegree * cosine), metres / kArcMetresPerDegree};
}

LonLatBox Widened(const LonLatBox& box, const ViewReach& reach) {
  return {{box.southWest.lon - reach.lon, box.southWest.lat - reach.lat},
          {box.northEast.lon + reach.lon, box.northEast.lat + reach.lat}};
}

bool Meet(const LonLatBox& a, const LonLatBox& b) {
  return a.southWest.lon <= b.northEast.lon && b.southWest.lon <= a.northEast.lon &&
         a.southWest.lat <= b.northEast.lat && b.southWest.lat <= a.northEast.lat;
}

}  // namespace ostrel::desktop::mapbuild
