// The Swedish grid (RT90 2.5 gon V) and the Finnish uniform grid: transverse
// Mercator with scale 1 on the datum's ellipsoid. Both countries reach six to
// eight degrees from the central meridian, so the inverse is solved against
// the forward projection and entered text reads back to the shown position.
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/grids/national_grid_form.h"
#include "geodesy/grids/national_grid_text.h"
#include "geodesy/grids/national_grid_tm_inverse.h"
#include "geodesy/grids/national_grids.h"
#include "geodesy/projections/transverse_mercator.h"

namespace ostrel {
namespace {

// Half a metre added before the value becomes whole metres, so that cutting the fraction rounds to
// the nearest metre: 6580821.7 becomes 6580822.2 and shows as 6580822.
constexpr double kNordicRounding = 0.5;
constexpr double kNordicGridScale = 1.0;

// Decimal degrees for 15 degrees 48 minutes 29.8 seconds east: 0.80827778 * 60 = 48.49667 minutes,
// and 0.49667 * 60 = 29.8 seconds.
constexpr double kSwedishCentralMeridian = 15.80827778 * kDegToRad;
constexpr double kSwedishFalseEasting = 1500000.0;
constexpr int kSwedishDigits = 7;
// No characters stand before the easting digits, and both lines hold seven digits.
constexpr NumberLayout kSwedishLayout{0, kSwedishDigits, kSwedishDigits};

constexpr double kFinnishCentralMeridian = 27.0 * kDegToRad;
constexpr double kFinnishFalseEasting = 500000.0;
// A fixed character of the text and not part of the number: a point on the central meridian has
// easting 500000 and is written as 3500000.
constexpr char kFinnishPrefix = '3';
constexpr int kFinnishEastDigits = 6;
constexpr int kFinnishNorthDigits = 7;
// The 1 skips kFinnishPrefix, so the easting is read as six digits and agrees with the false
// easting above.
constexpr NumberLayout kFinnishLayout{1, kFinnishEastDigits, kFinnishNorthDigits};

// Shared forward step of both grids; the country functions supply the meridian and false easting.
// It has no range test of its own and returns true in every case, so the usable area is described
// by the limits in the two forms.
bool ProjectOnMeridian(double lon0, double falseEasting, double lat, double lon,
                       const DatumRecord& datum, double& east, double& north) {
  ProjectedPoint p{lat, lon, 0.0, 0.0};
  TransverseMercator(1, 0.0, lon0, kNordicGridScale, p, datum);
  // The rounding share goes into the returned values themselves, so these are not the exact
  // projected coordinates. The forms carry the same constant, and the two must stay equal.
  east = p.x + falseEasting + kNordicRounding;
  north = p.y + kNordicRounding;
  return true;
}

// Reverse of ProjectOnMeridian except that kNordicRounding is not subtracted here. The result is
// left in p.lat and p.lon in radians, while p.x and p.y keep the offsets from the central meridian
// and the equator.
bool LocateOnMeridian(double lon0, double falseEasting, double east, double north,
                      const DatumRecord& datum, ProjectedPoint& p) {
  p.x = east - falseEasting;
  p.y = north;
  // The solver takes its target from p.x and p.y, so both must be assigned before this call. The
  // scale has to be the one used in the forward step, or text would read back to another place.
  TransverseMercatorInverseSolved(0.0, lon0, kNordicGridScale, p, datum);
  return true;
}

// Writes both lines for either country. A prefix of '\0' means none, which is how the Swedish grid
// leaves it out. The digit counts are those at 1 m; each precision step takes one digit off.
void WriteNumberLines(char prefix, int32_t east, int eastDigits, int32_t north, int northDigits,
                      int p, char* line1, char* line2) {
  const int32_t step = PowerOfTen(p);
  char* out = prefix != '\0' ? PutChar(line1, prefix) : line1;
  // Whole division drops the last p digits without rounding: at p = 2 an easting of 1628293 with
  // seven digits becomes 16282, written in five.
  out = PutDigitGroup(out, east / step, eastDigits - p);
  *PutChar(out, EastLetter()) = '\0';
  out = PutDigitGroup(line2, north / step, northDigits - p);
  *PutChar(out, NorthLetter()) = '\0';
}

// ---- Swedish ----

bool ProjectSwedish(double lat, double lon, const DatumRecord& datum, const GridSettings&,
                    double& east, double& north) {
  // The settings are not used, because this grid has one fixed meridian.
  return ProjectOnMeridian(kSwedishCentralMeridian, kSwedishFalseEasting, lat, lon, datum, east,
                           north);
}

bool LocateSwedish(double east, double north, const DatumRecord& datum, const GridSettings&,
                   ProjectedPoint& p) {
  return LocateOnMeridian(kSwedishCentralMeridian, kSwedishFalseEasting, east, north, datum, p);
}

void WriteSwedish(int32_t east, int32_t north, int p, const GridSettings&, char* line1,
                  char* line2) {
  WriteNumberLines('\0', east, kSwedishDigits, north, kSwedishDigits, p, line1, line2);
}

// The start position for an entry, in radians. It lies a little over two degrees east of the
// central meridian, inside the form's limits.
void StartSwedish(const GridSettings&, double& lat, double& lon) {
  lat = 65.0 * kDegToRad;
  lon = 18.0 * kDegToRad;
}

// The eastings run from 300 km west to 400 km east of the central meridian (1500000 - 300000 and
// 1500000 + 400000). Every value in these ranges has seven digits, so the digit groups need no
// leading zeros. The masks follow the precision steps of 1, 10 and 100 m.
constexpr NationalGridForm kSwedishForm{{1200000.0, 1900000.0, 6100000.0, 7700000.0},
                                        &GridSettings::swedishPrecision,
                                        kNordicRounding,
                                        ProjectSwedish,
                                        LocateSwedish,
                                        WriteSwedish,
                                        StartSwedish,
                                        {"nnnnnnns", "nnnnnns", "nnnnns"},
                                        {"nnnnnnns", "nnnnnns", "nnnnns"}};

// ---- Finnish ----

bool ProjectFinnish(double lat, double lon, const DatumRecord& datum, const GridSettings&,
                    double& east, double& north) {
  return ProjectOnMeridian(kFinnishCentralMeridian, kFinnishFalseEasting, lat, lon, datum, east,
                           north);
}

bool LocateFinnish(double east, double north, const DatumRecord& datum, const GridSettings&,
                   ProjectedPoint& p) {
  return LocateOnMeridian(kFinnishCentralMeridian, kFinnishFalseEasting, east, north, datum, p);
}

void WriteFinnish(int32_t east, int32_t north, int p, const GridSettings&, char* line1,
                  char* line2) {
  // East is passed without the prefix, so its six digits and the '3' together fill seven places.
  WriteNumberLines(kFinnishPrefix, east, kFinnishEastDigits, north, kFinnishNorthDigits, p,
                   line1, line2);
}

void StartFinnish(const GridSettings&, double& lat, double& lon) {
  lat = 61.0 * kDegToRad;
  lon = 25.0 * kDegToRad;
}

// The easting limits leave out the '3': 999999 is the largest number its six digits can hold. In
// the first masks the leading s covers the prefix and the last s the direction letter, so an
// easting mask is one character longer than its digits and letter need.
constexpr NationalGridForm kFinnishForm{{0.0, 999999.0, 0.0, 9999999.0},
                                        &GridSettings::finnishPrecision,
                                        kNordicRounding,
                                        ProjectFinnish,
                                        LocateFinnish,
                                        WriteFinnish,
                                        StartFinnish,
                                        {"snnnnnns", "snnnnns", "snnnns"},
                                        {"nnnnnnns", "nnnnnns", "nnnnns"}};

}  // namespace

int FormatSwedishGrid(double latitude, double longitude, char* line1, char* line2,
                      const DatumRecord& datum, const GridSettings& settings) {
  return FormatNationalGrid(kSwedishForm, latitude, longitude, line1, line2, datum, settings);
}

void BuildSwedishEntry(double& latitude, double& longitude, char* line1, char* line2,
                       char* mask1, char* mask2, const DatumRecord& datum,
                       const GridSettings& settings) {
  BuildNationalGridEntry(kSwedishForm, latitude, longitude, line1, line2, mask1, mask2, datum,
                         settings);
}

int ParseSwedishEntry(double& latitude, double& longitude, const char* line1, const char* line2,
                      const DatumRecord& datum, const GridSettings& settings) {
  // The layout must agree with what WriteSwedish produces, since the digits are found by their
  // position in the line.
  return ParseNumberGridEntry(kSwedishForm, kSwedishLayout, line1, line2, datum, settings, latitude,
                              longitude);
}

int FormatFinnishGrid(double latitude, double longitude, char* line1, char* line2,
                      const DatumRecord& datum, const GridSettings& settings) {
  return FormatNationalGrid(kFinnishForm, latitude, longitude, line1, line2, datum, settings);
}

void BuildFinnishEntry(double& latitude, double& longitude, char* line1, char* line2,
                       char* mask1, char* mask2, const DatumRecord& datum,
                       const GridSettings& settings) {
  BuildNationalGridEntry(kFinnishForm, latitude, longitude, line1, line2, mask1, mask2, datum,
                         settings);
}

// The "3" in front of the easting is fixed by the mask and not read.
int ParseFinnishEntry(double& latitude, double& longitude, const char* line1, const char* line2,
                      const DatumRecord& datum, const GridSettings& settings) {
  // The layout skips one character, so a shown 3500000 is read as 500000, which LocateFinnish
  // turns into an offset of 0 from the meridian.
  return ParseNumberGridEntry(kFinnishForm, kFinnishLayout, line1, line2, datum, settings, latitude,
                              longitude);
}

}  // namespace ostrel
