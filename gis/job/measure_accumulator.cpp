/*
 * Accumulates the length and area of a ring one fix at a time, so the earlier fixes need not be
 * kept. Start must come first and sets the fix the ring closes to; each Add extends the open sums
 * and then works out the closed figures afresh from them. Close adds the first fix once more,
 * which makes the closing side 0 and the length equal to the perimeter.
 */
#include "gis/job/measure_accumulator.h"

#include <algorithm>
#include <cmath>

#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

// The great-circle step between two latitudes and a longitude step, in the
// equirectangular form at their mean latitude.
double StepLength(double meanLatitude, double dLongitude, double dLatitude) {
  double east = std::cos(meanLatitude) * dLongitude;
  return kEarthMeanRadius * std::sqrt(east * east + dLatitude * dLatitude);
}

}  // namespace

// Keeps a step across the 180th meridian short: from 179 to -179 degrees the difference is -358
// degrees and comes back as 2.
double WrapLongitudeStep(double radians) {
  while (radians > kPi) radians -= kTwoPi;
  while (radians <= -kPi) radians += kTwoPi;
  return radians;
}

void MeasureAccumulator::Start(const PositionFix& fix) {
  firstFix = fix;
  lastFix = fix;
  minLatitude = fix.latitude;
  maxLatitude = fix.latitude;
  started = 1;
}

void MeasureAccumulator::Add(const PositionFix& fix) {
  if (!started) return;
  double dLongitude = WrapLongitudeStep(fix.longitude - lastFix.longitude);
  double meanLatitude = (fix.latitude + lastFix.latitude) / 2.0;
  areaSum += dLongitude * meanLatitude;
  minLatitude = std::min(minLatitude, fix.latitude);
  maxLatitude = std::max(maxLatitude, fix.latitude);
  length += StepLength(meanLatitude, dLongitude, fix.latitude - lastFix.latitude);

  double dLongitudeClose = WrapLongitudeStep(firstFix.longitude - fix.longitude);
  double meanLatitudeClose = (fix.latitude + firstFix.latitude) / 2.0;
  double middleLatitude = (minLatitude + maxLatitude) / 2.0;
  area = (areaSum + dLongitudeClose * meanLatitudeClose) * std::cos(middleLatitude) *
         kEarthMeanRadius * kEarthMeanRadius;
  closingSide = StepLength(meanLatitudeClose, dLongitudeClose, firstFix.latitude - fix.latitude);
  perimeter = length + closingSide;
  lastFix = fix;
}

void MeasureAccumulator::Close() {
  Add(firstFix);
  started = 0;
}

}  // namespace ostrel
