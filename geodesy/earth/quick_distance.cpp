#include "geodesy/earth/quick_distance.h"

#include <algorithm>
#include <cmath>

#include "geodesy/earth/degree_tables.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

constexpr double kPlanarLimit = 0.174532925;  // ten degrees

}  // namespace

float QuickDistance(double lat1, double lon1, double lat2, double lon2) {
  double dLat = std::fabs(lat1 - lat2);
  // The short way round: 179.9997 E to 179.9997 W is 0.0006 degrees apart,
  // not 359.9994 (which the whole-degree table would take for 360).
  double dLon = std::fabs(std::remainder(lon2 - lon1, 2.0 * kPi));
  double sin1, cos1;
  SinCosByDegreeTable(lat1, sin1, cos1);
  double d;
  if (dLat < kPlanarLimit && dLon < kPlanarLimit) {
    double east = cos1 * dLon;
    d = std::sqrt(dLat * dLat + east * east);
  } else {
    double sin2, cos2, sinLon, cosLon;
    SinCosByDegreeTable(lat2, sin2, cos2);
    SinCosByDegreeTable(dLon, sinLon, cosLon);
    // The table's rounding can push the cosine a hair past 1.
    double c = std::clamp(cos2 * cos1 * cosLon + sin2 * sin1, -1.0, 1.0);
    d = std::acos(c);
  }
  return static_cast<float>(d * kEarthMeanRadius);
}

}  // namespace ostrel
