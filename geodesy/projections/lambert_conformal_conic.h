// Lambert conformal conic on an ellipsoid (USGS Professional Paper 1395,
// 15-1 to 15-11), with one standard parallel (lat1, scaled by k0, as the
// French Lambert zones) or two (lat1 and lat2). lat0 is the latitude of the
// origin of y. The inverse returns longitudes as lon0 + theta / n, unwrapped.
#pragma once
#include <cstdint>

#include "geodesy/datums/datum_record.h"
#include "geodesy/projections/projection_types.h"

namespace ostrel {

void LambertConformalConic(bool forward, uint8_t oneParallel, double lat0, double lon0,
                           double lat1, double lat2, double k0, ProjectedPoint& p,
                           const DatumRecord& datum);

}  // namespace ostrel
