// American polyconic on an ellipsoid (USGS Professional Paper 1395, 18-1 to
// 18-21). The inverse solves for latitude by Newton's iteration (at most 50
// steps). k0 scales the parallels' part of the forward and the whole inverse;
// with k0 = 1, the usual value, both directions agree exactly.
#pragma once
#include <cstdint>

#include "geodesy/datums/datum_record.h"
#include "geodesy/projections/projection_types.h"

namespace ostrel {

void Polyconic(bool forward, double lat0, double lon0, double k0, ProjectedPoint& p,
               const DatumRecord& datum);

}  // namespace ostrel
