// The common ground of the UTM and MGRS text: a position projected into its
// UTM zone, and its MGRS cell (square letters and truncated digits). Shared
// by the converters and the entry parsers so that both compute the same way.
#pragma once
#include <cstdint>

#include "geodesy/datums/datum_record.h"

namespace ostrel {

// The 100 km squares of MGRS: eight columns per zone, from 100 km easting.
constexpr double kMgrsSquareMetres = 100000.0;
constexpr int kMgrsColumnsPerZone = 8;

struct UtmGridPoint {
  int zone = 0;           // 1..60, Norway and Svalbard rules included
  int band = 0;           // index into kMgrsBandLetters
  double easting = 0.0;   // metres, false easting included
  double northing = 0.0;  // metres, 10,000 km added in the south
};

struct MgrsCell {
  int zone = 0;
  int band = 0;
  int column = 0;          // 0..7: eastings 100 km .. 900 km
  int row = 0;             // index into kMgrsRowLetters, lettering offset applied
  int64_t eastDigits = 0;  // within the 100 km square, in cells of the precision
  int64_t northDigits = 0;
  int digits = 5;          // per coordinate, 5 - precision
};

// Precision setting held to 0..4.
int ClampMgrsPrecision(int32_t precision);

// False outside 80.5 S..84.5 N, for a longitude that is not a number, or when
// the projection gives no finite result.
bool ProjectUtm(double latitude, double longitude, const DatumRecord& datum, UtmGridPoint& point);

// The inverse in a given zone: easting with its false easting, y without the
// southern false northing. False when the result is not finite.
bool UtmPointToLatLon(int zone, double easting, double y, const DatumRecord& datum,
                      double& latitude, double& longitude);

// The cell of a point at a precision and lettering style; false when the
// easting lies outside the eight columns of a zone.
bool MgrsCellOf(const UtmGridPoint& point, const DatumRecord& datum, int32_t precision,
                int32_t style, MgrsCell& cell);

// Line 1 "zzBCR" and line 2 "eeeee nnnnn" of a cell.
void WriteMgrsLines(const MgrsCell& cell, char* line1, char* line2);

}  // namespace ostrel
