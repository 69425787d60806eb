#include "desktop/export/feature_offsets.h"

#include <cmath>
#include <cstddef>

#include "geodesy/datums/ecef.h"
#include "geodesy/datums/geodesy_constants.h"
#include "gis/job/job_grid.h"

namespace ostrel::desktop {
namespace {

// A local east, north step (metres) from a position on the ground, as the
// grid walk takes it.
LonLat StepLocal(const LonLat& at, double east, double north) {
  double latitude = at.lat * kDegToRad;
  double longitude = at.lon * kDegToRad;
  EcefPoint ecef;
  GeodeticToEcefWgs84(latitude, longitude, 0.0f, ecef);
  StepWgs84Position(ecef, latitude, longitude, east, north);
  return LonLat{longitude * kRadToDeg, latitude * kRadToDeg};
}

// The local east and north components (metres, on the sphere; only the
// direction is used) from one position to another.
void LocalDirection(const LonLat& from, const LonLat& to, double& east, double& north) {
  double dLon = to.lon - from.lon;
  if (dLon > 180.0) dLon -= 360.0;
  if (dLon < -180.0) dLon += 360.0;
  east = dLon * std::cos((from.lat + to.lat) * 0.5 * kDegToRad);
  north = to.lat - from.lat;
}

}  // namespace

LonLat OffsetPosition(const LonLat& at, double bearingDegrees, double distance) {
  if (distance == 0.0 || !std::isfinite(distance) || !std::isfinite(bearingDegrees)) return at;
  double bearing = bearingDegrees * kDegToRad;
  return StepLocal(at, distance * std::sin(bearing), distance * std::cos(bearing));
}

std::vector<LonLat> OffsetLine(const std::vector<LonLat>& line, bool right, double distance) {
  const size_t n = line.size();
  if (n < 2 || distance == 0.0 || !std::isfinite(distance)) return line;
  const bool ring = n > 2 && line.front() == line.back();
  // A ring's closing vertex repeats the first: the neighbours wrap past it.
  const size_t distinct = ring ? n - 1 : n;
  auto neighbour = [&](size_t i, int step) -> const LonLat* {
    size_t j = i;
    for (size_t k = 1; k < distinct; ++k) {
      if (ring) {
        j = (j + distinct + size_t(step)) % distinct;
      } else {
        if ((step < 0 && j == 0) || (step > 0 && j + 1 == n)) return nullptr;
        j = size_t(ptrdiff_t(j) + step);
      }
      if (!(line[j] == line[i])) return &line[j];
    }
    return nullptr;
  };
  std::vector<LonLat> moved(line);
  for (size_t i = 0; i < distinct; ++i) {
    const LonLat* before = neighbour(i, -1);
    const LonLat* after = neighbour(i, +1);
    if (before == nullptr && after == nullptr) continue;
    double east = 0.0, north = 0.0;
    LocalDirection(before ? *before : line[i], after ? *after : line[i], east, north);
    double norm = std::hypot(east, north);
    if (norm == 0.0) continue;
    // The right of the direction of travel (east, north) is (north, -east).
    double side = right ? distance : -distance;
    moved[i] = StepLocal(line[i], side * north / norm, -side * east / norm);
  }
  if (ring) moved[n - 1] = moved[0];
  return moved;
}

}  // namespace ostrel::desktop
