/*
 * Turns a position in radians into its UTM zone: both angles are snapped to whole degrees, the
 * regular six-degree zone is computed, and the Norway and Svalbard bands then override it.
 */
#include "geodesy/grids/utm_zone.h"

#include <cmath>

#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

int SvalbardZone(int lonDeg, int zone) {
  // West longitudes arrive here as 180..359, so they pass all four tests and keep their regular
  // zone.
  if (lonDeg < 9) return 31;
  if (lonDeg < 21) return 33;
  if (lonDeg < 33) return 35;
  if (lonDeg < 42) return 37;
  return zone;
}

}  // namespace

double UtmRuleDegrees(double radians) {
  if (!std::isfinite(radians)) return 0.0;
  const double degrees = std::fmod(radians * kRadToDeg, 360.0);
  const double whole = std::round(degrees);
  return std::fabs(degrees - whole) < kUtmEdgeToleranceDeg ? whole : degrees;
}

double UtmZoneCentralMeridian(int16_t zone) {
  auto degrees = static_cast<int16_t>(6 * zone - 183);
  return degrees * kDegToRad;
}

int UtmZoneFromLatLon(double lat, double lon) {
  double lonDegrees = UtmRuleDegrees(lon);
  if (lonDegrees < 0.0) lonDegrees += 360.0;
  // A longitude of 359.99999999995 snaps to 360, which the modulo brings back to 0.
  int lonDeg = static_cast<int>(lonDegrees) % 360;
  int latDeg = static_cast<int>(UtmRuleDegrees(lat));  // truncates towards zero
  // 10 E gives 10 / 6 + 31 = 32; 170 W is 190 here and gives 62, so the next line makes it 190 / 6
  // - 29 = 2.
  int zone = lonDeg / 6 + 31;
  if (zone > 60) zone = lonDeg / 6 - 29;
  if (latDeg >= kUtmNorwayBandSouth && latDeg < kUtmNorwayBandNorth)
    return (lonDeg >= 3 && lonDeg < 12) ? 32 : zone;
  if (latDeg >= kUtmSvalbardSouth) return SvalbardZone(lonDeg, zone);
  return zone;
}

}  // namespace ostrel
