#include "geodesy/grids/utm_mgrs.h"

#include <cmath>

#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/projections/transverse_mercator.h"
#include "geodesy/grids/national_grid_tm_inverse.h"
#include "geodesy/grids/utm_grid_point.h"
#include "geodesy/grids/utm_zone.h"
#include "frame/base/unit_format_number.h"
#include "geodesy/grids/national_grid_text.h"

namespace ostrel {
namespace {

// The first easting of the columns.
constexpr double kFirstColumnEasting = kMgrsSquareMetres;
// South of the equator each band edge moves about 0.016" south, so that an
// exact edge such as 8 S belongs to the band above it.
constexpr double kBandEdgeShift = 7.85335e-8;
constexpr int kBandDegrees = 8;
constexpr int kEquatorBand = 10;
constexpr int kLastBand = 19;
// The widest UTM easting and northing that the fixed digit groups hold.
constexpr double kUtmEastingLimit = 999999.5;
constexpr double kUtmNorthingLimit = 9999999.5;

// North of the equator the band comes from the same whole degrees as the
// zone rules (UtmZoneFromLatLon), so that band X and the Svalbard zones, and
// band V and the Norway zone, begin at the same parallel, and a position on
// a band edge lies in the band north of it.
int MgrsBand(double latitude) {
  if (latitude >= 0.0) {
    auto t = static_cast<int>(UtmRuleDegrees(latitude));
    int band = t / kBandDegrees + kEquatorBand;
    return band > kLastBand ? kLastBand : band;
  }
  auto t = static_cast<int>((latitude + kBandEdgeShift) * -kRadToDeg);
  int band = kEquatorBand - 1 - t / kBandDegrees;
  return band < 0 ? 0 : band;
}

char* PutDigits(char* out, int64_t value, int width) {
  FormatFixedInteger(static_cast<int32_t>(value), width, out);
  return out + width;
}

// y plus the false northing, held below it: a point a hair south of the
// equator must not read as 10,000 km, which no digit group holds.
double SouthernNorthing(double y) {
  const double northing = y + kUtmFalseNorthing;
  return northing < kUtmFalseNorthing ? northing : std::nextafter(kUtmFalseNorthing, 0.0);
}

}  // namespace

int MgrsRowOffset(const DatumRecord& datum, int32_t style, int zone) {
  const int bit = (style == 0 || style == 1) ? style : 2;
  const bool standard = ((datum.mgrsLetteringMask >> bit) & 1u) != 0;
  const bool even = zone % 2 == 0;
  if (standard) return even ? 5 : 0;
  return even ? 15 : 10;
}

int ClampMgrsPrecision(int32_t precision) {
  if (precision < 0) return 0;
  return precision > kMgrsMaxPrecision ? kMgrsMaxPrecision : precision;
}

bool ProjectUtm(double latitude, double longitude, const DatumRecord& datum, UtmGridPoint& point) {
  if (!(latitude >= kUtmGridSouthLimit && latitude <= kUtmGridNorthLimit)) return false;
  if (!std::isfinite(longitude)) return false;
  longitude = std::remainder(longitude, kTwoPi);
  point.zone = UtmZoneFromLatLon(latitude, longitude);
  ProjectedPoint p{latitude, longitude, 0.0, 0.0};
  TransverseMercator(1, 0.0, UtmZoneCentralMeridian(static_cast<int16_t>(point.zone)),
                     kUtmScaleFactor, p, datum);
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  point.easting = p.x + kUtmFalseEasting;
  point.northing = p.y < 0.0 ? SouthernNorthing(p.y) : p.y;
  point.band = MgrsBand(latitude);
  return true;
}

bool UtmPointToLatLon(int zone, double easting, double y, const DatumRecord& datum,
                      double& latitude, double& longitude) {
  ProjectedPoint p{0.0, 0.0, easting - kUtmFalseEasting, y};
  // Solved against the forward projection: the series inverse alone is some
  // centimetres off at a zone's edges (and more in the widened Norway zone).
  TransverseMercatorInverseSolved(0.0, UtmZoneCentralMeridian(static_cast<int16_t>(zone)), kUtmScaleFactor,
                                  p, datum);
  if (!std::isfinite(p.lat) || !std::isfinite(p.lon)) return false;
  latitude = p.lat;
  longitude = std::remainder(p.lon, kTwoPi);
  return true;
}

bool MgrsCellOf(const UtmGridPoint& point, const DatumRecord& datum, int32_t precision,
                int32_t style, MgrsCell& cell) {
  const int p = ClampMgrsPrecision(precision);
  const int64_t cellsPerSquare = PowerOfTen(5 - p);
  const double perMetre = 1.0 / static_cast<double>(PowerOfTen(p));
  if (!(point.easting >= kFirstColumnEasting &&
        point.easting < kFirstColumnEasting + kMgrsColumnsPerZone * kMgrsSquareMetres))
    return false;
  if (!(point.northing >= 0.0 && point.northing < kUtmFalseNorthing)) return false;
  const auto eastCells = static_cast<int64_t>(std::floor(point.easting * perMetre));
  const auto northCells = static_cast<int64_t>(std::floor(point.northing * perMetre));
  cell.zone = point.zone;
  cell.band = point.band;
  cell.column = static_cast<int>(eastCells / cellsPerSquare) - 1;
  if (cell.column < 0 || cell.column >= kMgrsColumnsPerZone) return false;
  const int row = static_cast<int>(northCells / cellsPerSquare % kMgrsRowCycle);
  cell.row = (row + MgrsRowOffset(datum, style, point.zone)) % kMgrsRowCycle;
  cell.eastDigits = eastCells % cellsPerSquare;
  cell.northDigits = northCells % cellsPerSquare;
  cell.digits = 5 - p;
  return true;
}

void WriteMgrsLines(const MgrsCell& cell, char* line1, char* line2) {
  char* out = PutDigits(line1, cell.zone, 2);
  out = PutChar(out, kMgrsBandLetters[cell.band]);
  out = PutChar(out, kMgrsColumnLetters[(cell.zone % 3) * kMgrsColumnsPerZone + cell.column]);
  out = PutChar(out, kMgrsRowLetters[cell.row]);
  *out = '\0';
  out = PutDigits(line2, cell.eastDigits, cell.digits);
  out = PutChar(out, ' ');
  out = PutDigits(out, cell.northDigits, cell.digits);
  *out = '\0';
}

int FormatUtm(double latitude, double longitude, char* line1, char* line2,
              const DatumRecord& datum, const GridSettings&) {
  UtmGridPoint point;
  if (!ProjectUtm(latitude, longitude, datum, point)) return 0;
  const double easting = std::floor(point.easting + 0.5);
  double northing = std::floor(point.northing + 0.5);
  // In the south the rounding must not carry into the northern hemisphere.
  if (latitude < 0.0 && northing >= kUtmFalseNorthing) northing = kUtmFalseNorthing - 1.0;
  if (!(easting >= 0.0 && easting < kUtmEastingLimit)) return 0;
  if (!(northing >= 0.0 && northing < kUtmNorthingLimit)) return 0;
  char* out = PutDigits(line1, point.zone, 2);
  out = PutChar(out, ' ');
  out = PutDigits(out, static_cast<int64_t>(easting), 6);
  out = PutChar(out, 'E');
  *out = '\0';
  out = PutDigits(line2, static_cast<int64_t>(northing), 7);
  out = PutChar(out, 'N');
  *out = '\0';
  return 1;
}

int FormatMgrs(double latitude, double longitude, char* line1, char* line2,
               const DatumRecord& datum, const GridSettings& settings) {
  UtmGridPoint point;
  MgrsCell cell;
  if (!ProjectUtm(latitude, longitude, datum, point)) return 0;
  if (!MgrsCellOf(point, datum, settings.mgrsPrecision, settings.mgrsStyle, cell)) return 0;
  WriteMgrsLines(cell, line1, line2);
  return 1;
}

}  // namespace ostrel
