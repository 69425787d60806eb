/*
 * Converts between scales, ladder indexes and metres per pixel. The ladder and the factors come
 * from the map set constructed last, so results can change when a set is made, opened or closed.
 * The search for a level that holds an extent builds on the metres-per-pixel conversion.
 */
#include "mapview/view/map_scale_ladder.h"

#include <algorithm>
#include <cmath>

#include "geodesy/datums/geodesy_constants.h"
#include "mapview/view/map_set.h"

namespace ostrel {

ScaleList& MapSetScaleList() {
  MapSet* set = LastConstructedMapSet();
  if (set != nullptr) return set->Scales;
  static ScaleList ladder;
  return ladder;
}

uint16_t FindZoomLevelForScale(double scale) {
  const int32_t index = MapSetScaleList().FindIndex(scale);
  // 65535 stands for no level, so callers must test for it before indexing the ladder.
  return index < 0 ? uint16_t{65535} : uint16_t(index);
}

namespace {
constexpr double kMetresPerDegree = kEarthMeanRadius * kPi / 180.0;
// The scale bar: 58 pixels show 0.67 times the scale.
constexpr double kScaleBarMetresPerPixel = 0.67 / 58.0;
// Keeps the division by the cosine finite: at 90 degrees 0.01 is used.
constexpr double kLowestCosine = 0.01;  // near the poles
}  // namespace

double MetresPerPixelAtScale(double scale, double latitude) {
  const MapSet* set = LastConstructedMapSet();
  // Written as a negation so that a NaN factor also takes the fallback; scale 580 then gives 6.7
  // metres a pixel.
  if (set == nullptr || !(set->MetricFactor > 0.0)) return scale * kScaleBarMetresPerPixel;
  return MetresPerPixelOfSet(scale, latitude, set->MetricFactor, set->UnitFactorX, set->UnitFactorY);
}

double MetresPerPixelOfSet(double scale, double latitude, double metric, double unitX, double unitY) {
  const double cosine = std::max(std::cos(DegreesToRadians(latitude)), kLowestCosine);
  // scale = metric x (factor x x metres / (per degree x cosine) + factor y x
  // metres / per degree) / 2, for metres a pixel.
  const double perMetre = metric * (unitX / cosine + unitY) / (2.0 * kMetresPerDegree);
  return perMetre > 0.0 ? scale / perMetre : scale * kScaleBarMetresPerPixel;
}

uint16_t FindZoomLevelHolding(double eastWest, double northSouth, double latitude, int width, int height) {
  const ScaleList& ladder = MapSetScaleList();
  // Entry 0 is skipped. The first hit is the closest level as long as the scales ascend.
  for (uint32_t index = 1; index < ladder.ScaleCount; ++index) {
    const double perPixel = MetresPerPixelAtScale(ladder.Scales[index], latitude);
    if (eastWest <= perPixel * width && northSouth <= perPixel * height) return uint16_t(index);
  }
  return 65535;
}

}  // namespace ostrel
