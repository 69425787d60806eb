/*
 * Writes each point as a "latitude longitude" line with twelve decimals, then sends the whole
 * batch through one GeoConvert run and returns its output lines untouched.
 */
#include "tests/geodesy/geo_convert.h"

#include <cstdio>

#include "tests/support/tool_filter.h"

namespace ostrel::test {

std::vector<std::string> RunGeoConvert(const std::string& options,
                                       const std::vector<LatLonDegrees>& points) {
  std::vector<std::string> lines;
  for (const LatLonDegrees& p : points) {
    char line[64];
    std::snprintf(line, sizeof line, "%.12f %.12f", p.lat, p.lon);
    lines.push_back(line);
  }
  return testing::RunFilter("GeoConvert " + options, lines);
}

}  // namespace ostrel::test
