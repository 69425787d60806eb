#include "geodesy/grids/utm_zone.h"

#include <cmath>

#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

// Degrees folded into a range an int holds; a value that is not a number
// counts as 0.
double SafeDegrees(double radians, double turn) {
  return std::isfinite(radians) ? std::fmod(radians * kRadToDeg, turn) : 0.0;
}

int SvalbardZone(int lonDeg, int zone) {
  if (lonDeg < 9) return 31;
  if (lonDeg < 21) return 33;
  if (lonDeg < 33) return 35;
  if (lonDeg < 42) return 37;
  return zone;
}

}  // namespace

double UtmZoneCentralMeridian(int16_t zone) {
  auto degrees = static_cast<int16_t>(6 * zone - 183);
  return degrees * kDegToRad;
}

int UtmZoneFromLatLon(double lat, double lon) {
  double lonDegrees = SafeDegrees(lon, 360.0);
  if (lonDegrees < 0.0) lonDegrees += 360.0;
  int lonDeg = static_cast<int>(lonDegrees);
  int latDeg = static_cast<int>(SafeDegrees(lat, 360.0));  // truncates towards zero
  int zone = lonDeg / 6 + 31;
  if (zone > 60) zone = lonDeg / 6 - 29;
  if (latDeg >= kUtmNorwayBandSouth && latDeg < kUtmNorwayBandNorth)
    return (lonDeg >= 3 && lonDeg < 12) ? 32 : zone;
  if (latDeg >= kUtmSvalbardSouth) return SvalbardZone(lonDeg, zone);
  return zone;
}

}  // namespace ostrel
