// The inverse transverse Mercator of the grids (the national grids and UTM),
// solved against the forward projection: the series inverse alone drifts by
// decimetres at six to eight degrees from the central meridian (the west of
// Sweden, the east of Finland, the west of the widened Norway zone), so its result is corrected until the forward projection gives
// the requested x, y back within 0.1 mm (a few steps at most).
#pragma once

#include "geodesy/datums/datum_record.h"
#include "geodesy/projections/projection_types.h"

namespace ostrel {

// p.x, p.y -> p.lat, p.lon with the parameters of TransverseMercator.
void TransverseMercatorInverseSolved(double lat0, double lon0, double k0, ProjectedPoint& p,
                                     const DatumRecord& datum);

}  // namespace ostrel
