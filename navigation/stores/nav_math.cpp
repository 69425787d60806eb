/*
 * Spherical trigonometry in double precision, with results narrowed to float where the interface
 * asks for it. GreatCircle turns two positions into distance and bearings, and DestinationPoint
 * goes the other way, also carrying the height over. Cosines and sines are clamped before the
 * inverse functions, because rounding can push them slightly past 1.
 */
#include "navigation/stores/nav_math.h"

#include <cmath>

#include "geodesy/earth/geoid_height.h"

namespace ostrel {
namespace {

// A wrap loop on a value this large would take too long; such input is
// reduced with fmod instead.
constexpr float kLargestLoopedDegrees = 1e6f;

}  // namespace

void GreatCircle(double lat1, double lon1, double lat2, double lon2, float& backBearing, float& distance,
                 float& initialBearing) {
  const double s1 = std::sin(lat1);
  const double s2 = std::sin(lat2);
  const double c = std::cos(lat1) * std::cos(lat2);
  const double dl = lon2 - lon1;
  const double x = std::cos(dl) * c + s1 * s2;
  double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, x)));
  if (x <= -1.0) angle = kPiFloat;
  if (x >= 1.0 || std::isnan(x)) angle = 0.0;
  distance = static_cast<float>(angle * kEarthMeanRadius);
  const double y = std::sin(dl) * c;
  const double a = s2 - x * s1;
  const double b = s1 - x * s2;
  // With coincident points both bearings are undefined and atan2 would get two zeros, so fixed
  // values are used: equal latitudes give an initial bearing of pi and a back bearing of 0.
  if (y == 0.0 && (a == 0.0 || b == 0.0)) {
    initialBearing = lat2 > lat1 ? 0.0f : kPiFloat;
    backBearing = kPiFloat - initialBearing;
    return;
  }
  initialBearing = static_cast<float>(std::atan2(y, a));
  backBearing = static_cast<float>(-std::atan2(y, b));
  // Both angles come from the same y with opposite signs, so normally just one needs a full turn
  // added. Going east along the equator, the initial bearing is pi/2 and the back bearing -pi/2,
  // which becomes 3 pi/2.
  if (initialBearing < 0.0f) {
    initialBearing = static_cast<float>(initialBearing + kTwoPi);
  } else {
    backBearing = static_cast<float>(backBearing + kTwoPi);
  }
}

float ApproxDistanceTerm(double lat1, double lon1, double lat2, double lon2, float& term) {
  // The sum and difference of cd and cs are twice the products of the cosines and of the sines, so
  // no arc cosine is needed to order points by distance. A quarter turn along the equator gives 2.
  const double cd = std::cos(lat2 - lat1);
  const double cs = std::cos(lat1 + lat2);
  term = static_cast<float>(2.0 - ((cd + cs) * std::cos(lon2 - lon1) + (cd - cs)));
  return term;
}

float WrapDegrees180(float angle) {
  // An infinite angle would never leave the loops below, as adding or subtracting 360 does not
  // change it.
  if (!std::isfinite(angle)) return angle;
  if (std::fabs(angle) > kLargestLoopedDegrees) angle = std::fmod(angle, 360.0f);
  while (angle >= 180.0f) angle -= 360.0f;
  while (angle < -180.0f) angle += 360.0f;
  return angle;
}

void DestinationPoint(const WaypointRecord& from, float distance, float bearing, WaypointRecord& to) {
  const double lat1 = from.latitude;
  const double lon1 = from.longitude;
  const double d = double(distance) * kEarthMeanRadiusInverse;
  const double lat2 = std::asin(std::fmax(
      -1.0, std::fmin(1.0, std::sin(lat1) * std::cos(d) + std::cos(lat1) * std::sin(d) * std::cos(bearing))));
  double lon2 = lon1 + std::atan2(std::sin(bearing) * std::sin(d) * std::cos(lat1),
                                  std::cos(d) - std::sin(lat1) * std::sin(lat2));
  // The remainder lies in [-pi, pi], so a longitude of 3.2 becomes about -3.083; the next line
  // moves -pi itself to pi.
  if (std::isfinite(lon2)) lon2 = std::remainder(lon2, kTwoPi);
  if (lon2 <= -kPi) lon2 += kTwoPi;
  // The height is worked out before anything is written, so `from` and `to` may be the same
  // record. A point at 150 m where the geoid is at 47 m is 103 m above it, and lands at 143 m
  // where the geoid is at 40 m.
  const float height = from.height - GeoidHeight(lat1, lon1) + GeoidHeight(lat2, lon2);
  to.latitude = lat2;
  to.longitude = lon2;
  to.height = height;
}

}  // namespace ostrel
