// Stereographic on an ellipsoid (USGS Professional Paper 1395, 21-1 to
// 21-45): oblique and equatorial aspects through the conformal latitude, and
// the polar aspect when the centre latitude is within 0.0018 rad of a pole.
// Polar aspect: scale k0 at the pole, or true scale on latitude latTs when
// |latTs| <= 1.569 (then k0 is not used). On both polar aspects the meridian
// lon0 runs from the pole towards +y.
#pragma once
#include <cstdint>

#include "geodesy/datums/datum_record.h"
#include "geodesy/projections/projection_types.h"

namespace ostrel {

void Stereographic(bool forward, double lat1, double lon0, double latTs, double k0,
                   ProjectedPoint& p, const DatumRecord& datum);

}  // namespace ostrel
