// Hotine oblique Mercator on an ellipsoid (USGS Professional Paper 1395,
// 9-1 to 9-47). The centre line is given by its centre (latC, lonC) and
// azimuth, or with twoPoint set by two points on it. Coordinates u, v are
// measured from the natural origin (no offset to the centre) and rotated by
// the azimuth of the centre line, so the grid is the "rectified" form with
// the rectification angle equal to that azimuth.
#pragma once
#include <cstdint>

#include "geodesy/datums/datum_record.h"
#include "geodesy/projections/projection_types.h"

namespace ostrel {

struct ObliqueMercatorLine {
  double latC;
  double lonC;
  double azimuth;  // centre-line azimuth at the centre (azimuth form)
  double lat1;     // two points on the centre line (two-point form)
  double lon1;
  double lat2;
  double lon2;
};

// The v value written where a point maps to infinity (|U| = 1).
constexpr double kObliqueMercatorInfinity = 99999999.0;

void HotineObliqueMercator(bool forward, uint16_t twoPoint, const ObliqueMercatorLine& line,
                           double k0, ProjectedPoint& p, const DatumRecord& datum);

}  // namespace ostrel
