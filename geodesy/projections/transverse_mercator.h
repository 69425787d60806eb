// Transverse Mercator on an ellipsoid, the series of USGS Professional Paper
// 1395 (Snyder 8-5 to 8-11 forward, 8-12 to 8-18 inverse). Used by UTM, the
// national grids and the user grids. Within 3.5 degrees of the central
// meridian it agrees with the exact projection to a millimetre; the error
// grows quickly beyond six degrees.
#pragma once
#include <cstdint>

#include "geodesy/datums/datum_record.h"
#include "geodesy/projections/projection_types.h"

namespace ostrel {

// forward: p.lat, p.lon -> p.x, p.y; else the inverse.
void TransverseMercator(bool forward, double lat0, double lon0, double k0, ProjectedPoint& p,
                        const DatumRecord& datum);

}  // namespace ostrel
