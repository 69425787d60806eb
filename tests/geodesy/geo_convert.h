// GeographicLib's GeoConvert as the reference of the UTM and MGRS tests: one
// process converts a whole batch of points (latitude, longitude in degrees,
// WGS 84) and gives one output line per point.
#pragma once
#include <string>
#include <vector>

namespace ostrel::test {

struct LatLonDegrees {
  double lat;
  double lon;
};

// GeoConvert with the options (e.g. "-u -p 3"); empty when it could not run.
std::vector<std::string> RunGeoConvert(const std::string& options,
                                       const std::vector<LatLonDegrees>& points);

}  // namespace ostrel::test
