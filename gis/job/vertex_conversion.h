// The job's vertex units: x = longitude in degrees / 0.00001 and y = minus
// the latitude in degrees / 0.00001 (north is negative y), each rounded half
// away from zero to an integer. One unit is about 1.1 m of latitude. The
// positions converted are WGS 84 fixes in radians.
#pragma once
#include <cmath>
#include <cstdint>

#include "frame/base/saturating_int.h"
#include "geodesy/datums/geodesy_constants.h"
#include "gis/job/geometry_records.h"

namespace ostrel {

inline constexpr double kVertexScale = 0.00001;  // degrees per vertex unit
inline constexpr double kVertexOffset = 0.0;

// A value in vertex units, rounded half away from zero; saturated to the
// i32 range (a position is never that far, but a damaged one must not wrap).
inline int32_t RoundVertexUnit(double units) {
  const double rounded = units >= 0.0 ? units + 0.5 : units - 0.5;
  return rounded == rounded ? TruncToInt32(rounded) : INT32_MIN;  // NaN as the lowest
}

// y in vertex units before rounding (the map code keeps it).
inline double LatitudeToVertexY(double latitudeRadians) {
  return (-(latitudeRadians * kRadToDeg) - kVertexOffset) / kVertexScale;
}

inline Vertex PositionToVertex(double latitudeRadians, double longitudeRadians) {
  return Vertex{RoundVertexUnit((longitudeRadians * kRadToDeg - kVertexOffset) / kVertexScale),
                RoundVertexUnit(LatitudeToVertexY(latitudeRadians))};
}

// The inverse, in degrees.
inline double VertexLongitudeDegrees(int32_t x) { return x * kVertexScale + kVertexOffset; }
inline double VertexLatitudeDegrees(int32_t y) { return -(y * kVertexScale + kVertexOffset); }

}  // namespace ostrel
