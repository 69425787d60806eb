// ConvertDatum: the seven-parameter Helmert transformation between WGS 84
// and a datum of the table, horizontal positions only. The datum record
// holds the coordinate-frame parameters from WGS 84 to the datum; the full
// rotation matrix R3(rz) R2(ry) R1(rx) is used (no small-angle form), so the
// reverse direction is the exact inverse of the forward one in ECEF.
// Positions are horizontal: the forward direction starts from height 0 on
// WGS 84 and drops the height it produces; the reverse direction returns the
// WGS 84 position that the forward direction maps onto the datum position,
// so a round trip closes (to well below a millimetre).
#pragma once
#include <cstdint>

#include "geodesy/datums/datum_record.h"
#include "geodesy/datums/ecef.h"

namespace ostrel {

constexpr int32_t kWgs84ToDatum = 1;
constexpr int32_t kDatumToWgs84 = -1;

// Direction 1 converts lat/lon (radians) from WGS 84 to datum index; any
// other direction from the datum to WGS 84. Index 0, or one outside 0..75,
// leaves the position unchanged. For index 71 the user selector picks user
// datum 1 (selector 1) or 2 (any other value).
void ConvertDatum(int32_t direction, int16_t index, uint8_t userSelector, double& lat,
                  double& lon);

// The ECEF steps of the transformation with the parameters of one record.
EcefPoint HelmertWgs84ToDatum(const DatumRecord& datum, const EcefPoint& wgs84);
EcefPoint HelmertDatumToWgs84(const DatumRecord& datum, const EcefPoint& local);

}  // namespace ostrel
