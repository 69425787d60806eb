#include "geodesy/grids/user_grid_format.h"

#include <cmath>

#include "geodesy/digits/digit_readers.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/grids/grid_entry_text.h"
#include "geodesy/projections/hotine_oblique_mercator.h"
#include "geodesy/projections/lambert_conformal_conic.h"
#include "geodesy/grids/national_grid_form.h"
#include "geodesy/grids/national_grid_text.h"
#include "geodesy/grids/national_grid_tm_inverse.h"
#include "geodesy/projections/polyconic.h"
#include "geodesy/projections/stereographic.h"
#include "geodesy/projections/transverse_mercator.h"
#include "geodesy/grids/user_grid_store.h"
#include "frame/base/unit_format_number.h"

namespace ostrel {
namespace {

// The values that fit eight characters.
constexpr double kMinValue = -9999999.0;
constexpr double kMaxValue = 99999999.0;
constexpr const char* kValueCode = "08";
constexpr const char* kUserGridMask = "bnnsnnsnnns";
constexpr char kMinus = '-';
// How far the forward projection of a parsed position may land from the
// entered x, y (metres): far more than any inverse's error, far less than a
// value beyond the projection's reach, whose inverse is some other place.
constexpr double kReachTolerance = 0.5;

// Stereographic aspects chosen by the variant: centre latitude and the
// latitude of true scale.
void StereographicAspect(const UserGridRecord& grid, double& centre, double& trueScale) {
  switch (grid.variant) {
    case 0: centre = kHalfPi, trueScale = kHalfPi; return;
    case 1: centre = -kHalfPi, trueScale = -kHalfPi; return;
    case 2:
      centre = grid.latitudeOfOrigin > 0.0 ? kHalfPi : -kHalfPi;
      trueScale = grid.latitudeOfOrigin;
      return;
    case 4: centre = 0.0, trueScale = kHalfPi; return;
    default: centre = grid.latitudeOfOrigin, trueScale = kHalfPi; return;
  }
}

// Projects forward (lat, lon -> x, y) or inverse with the record's
// projection; false for a projection value that names none.
bool ProjectUserGrid(bool forward, const UserGridRecord& grid, ProjectedPoint& p,
                     const DatumRecord& datum) {
  switch (grid.projection) {
    case user_projection::kTransverseMercator:
      if (forward)
        TransverseMercator(1, grid.latitudeOfOrigin, grid.longitudeOfOrigin, grid.scaleFactor, p,
                           datum);
      else
        TransverseMercatorInverseSolved(grid.latitudeOfOrigin, grid.longitudeOfOrigin,
                                        grid.scaleFactor, p, datum);
      return true;
    case user_projection::kLambert:
      LambertConformalConic(forward, static_cast<uint8_t>(grid.variant & 0xFF),
                            grid.latitudeOfOrigin, grid.longitudeOfOrigin, grid.firstParallel,
                            grid.secondParallel, grid.scaleFactor, p, datum);
      return true;
    case user_projection::kStereographic: {
      double centre = 0.0, trueScale = 0.0;
      StereographicAspect(grid, centre, trueScale);
      Stereographic(forward, centre, grid.longitudeOfOrigin, trueScale, grid.scaleFactor, p,
                    datum);
      return true;
    }
    case user_projection::kObliqueMercator: {
      const ObliqueMercatorLine line{grid.latitudeOfOrigin, grid.longitudeOfOrigin,
                                     grid.azimuth,          grid.firstParallel,
                                     grid.firstPointLongitude, grid.secondParallel,
                                     grid.secondPointLongitude};
      HotineObliqueMercator(forward, static_cast<uint16_t>(grid.variant), line,
                            grid.scaleFactor, p, datum);
      return true;
    }
    case user_projection::kPolyconic:
      Polyconic(forward, grid.latitudeOfOrigin, grid.longitudeOfOrigin, grid.scaleFactor, p,
                datum);
      return true;
    default:
      return false;
  }
}

bool ReachesBack(const UserGridRecord& grid, const ProjectedPoint& p, const DatumRecord& datum) {
  ProjectedPoint back{p.lat, p.lon, 0.0, 0.0};
  ProjectUserGrid(true, grid, back, datum);
  return std::fabs(back.x - p.x) <= kReachTolerance && std::fabs(back.y - p.y) <= kReachTolerance;
}

// Far from its origin a projection may fold, so that x, y name another
// place; such positions are outside the grid.
bool UserGridLeadsBack(const UserGridRecord& grid, const ProjectedPoint& p, const DatumRecord& datum) {
  ProjectedPoint back{0.0, 0.0, p.x, p.y};
  ProjectUserGrid(false, grid, back, datum);
  return SamePlace(back.lat, back.lon, p.lat, p.lon);
}

bool InValueRange(double value) { return value >= kMinValue && value <= kMaxValue; }

void FormatUserGridLine(double value, char letter, char* line) {
  char digits[kMaxFixedWidth] = {};
  FormatFixedNumber(value, kValueCode, digits);
  const char layout[] = {digits[0], digits[1], digits[2], '-',    digits[3], digits[4],
                         '-',       digits[5], digits[6], digits[7], letter,  '\0'};
  for (size_t i = 0; i < sizeof layout; ++i) line[i] = layout[i];
}

// The value of c0 c1 c2 - c3 c4 - c5 c6 c7: digits throughout (the edit
// field blanks no leading zeros here, as its first position takes a sign),
// except that c0 may be the minus sign which the converter writes for a
// negative value and the edit field lets the user type there.
bool ReadUserGridValue(const char* line, double& value) {
  if (!TextFitsMask(line, kUserGridMask)) return false;
  const bool negative = line[0] == kMinus;
  for (int i : {0, 1, 2, 4, 5, 7, 8, 9})
    if (!IsDigit(line[i]) && !(i == 0 && negative)) return false;
  const double magnitude = ParseDecimalDigits(line, 3) * 100000.0 +
                           ParseDecimalDigits(line + 4, 2) * 1000.0 +
                           ParseDecimalDigits(line + 7, 3);
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

void FormatUserGridLines(double easting, double northing, char* line1, char* line2) {
  FormatUserGridLine(easting, EastLetter(), line1);
  FormatUserGridLine(northing, NorthLetter(), line2);
}

int FormatUserGrid(double latitude, double longitude, char* line1, char* line2,
                   const DatumRecord& datum, const GridSettings& settings) {
  UserGridRecord grid{};
  if (!UserGridStore::Get(grid, settings.userGridIndex)) return 0;
  ProjectedPoint p{latitude, longitude, 0.0, 0.0};
  if (!ProjectUserGrid(true, grid, p, datum))
    p.x = p.y = 0.0;  // no projection: every position shows the false origin
  else if (!UserGridLeadsBack(grid, p, datum))
    return 0;
  const double toUnits = 1.0 / grid.unitToMetres;
  const double easting = (p.x + grid.falseEasting) * toUnits;
  const double northing = (p.y + grid.falseNorthing) * toUnits;
  if (!InValueRange(easting) || !InValueRange(northing)) return 0;
  FormatUserGridLines(easting, northing, line1, line2);
  return 1;
}

void BuildUserGridEntry(double& latitude, double& longitude, char* line1, char* line2,
                        char* mask1, char* mask2, const DatumRecord& datum,
                        const GridSettings& settings) {
  if (!FormatUserGrid(latitude, longitude, line1, line2, datum, settings))
    FormatUserGridLines(0.0, 0.0, line1, line2);
  CopyMask(mask1, kUserGridMask);
  CopyMask(mask2, kUserGridMask);
}

// Refuses text that is not in the layout, a grid whose unit factor or
// projection gives no position, and a value no position projects to.
int ParseUserGridEntry(double& latitude, double& longitude, const char* line1,
                       const char* line2, const DatumRecord& datum,
                       const GridSettings& settings) {
  UserGridRecord grid{};
  if (!UserGridStore::Get(grid, settings.userGridIndex)) return 0;
  double easting = 0.0, northing = 0.0;
  if (!ReadUserGridValue(line1, easting) || !ReadUserGridValue(line2, northing)) return 0;
  if (!std::isfinite(grid.unitToMetres) || grid.unitToMetres == 0.0) return 0;
  ProjectedPoint p{0.0, 0.0, easting * grid.unitToMetres - grid.falseEasting,
                   northing * grid.unitToMetres - grid.falseNorthing};
  if (!ProjectUserGrid(false, grid, p, datum) || !ReachesBack(grid, p, datum)) return 0;
  return AcceptPosition(p, latitude, longitude);
}

}  // namespace ostrel
