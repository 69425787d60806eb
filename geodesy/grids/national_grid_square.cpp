// The British national grid and the Irish grid: transverse Mercator on the
// datum's ellipsoid, written as 100 km square letters and the digits within
// the square. The upper limits are exclusive so that the square letters stay
// inside the 5 x 5 table (the British grid's first letters S, T, N, O, H, J,
// the Irish grid's 25 squares) and every written text reads back.
#include "geodesy/digits/digit_readers.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/grids/national_grid_form.h"
#include "geodesy/grids/national_grid_text.h"
#include "geodesy/grids/national_grid_tm_inverse.h"
#include "geodesy/grids/national_grids.h"
#include "geodesy/projections/transverse_mercator.h"

namespace ostrel {
namespace {

// The true origin and false origin of one grid: angles in radians, k0 the scale on the central
// meridian, the false values in metres.
struct SquareGridParameters {
  double lat0, lon0, k0;
  double falseEasting, falseNorthing;
};

constexpr SquareGridParameters kBritish{49.0 * kDegToRad, -2.0 * kDegToRad, 0.9996012717,
                                        400000.0, -100000.0};
constexpr SquareGridParameters kIrish{53.5 * kDegToRad, -8.0 * kDegToRad, 1.000035, 200000.0,
                                      250000.0};
// Both grids add 0.2 m before truncating.
constexpr double kSquareRounding = 0.2;

constexpr int32_t kSquareMetres = 100000;
// One large square is 5 by 5 squares of 100 km, which is why the letter arithmetic below works in
// fives.
constexpr int32_t kBigSquareMetres = 500000;
constexpr int kSquareDigits = 5;
// The British first letter sits seven places on in the table, so that the
// 500 km square of the false origin is S.
constexpr int kBritishFirstLetterOffset = 7;
// An easting of exactly 1000000 would give column 2 in WriteBritish and the letter U, which
// ParseOsgbEntry refuses. Taking a millionth of a metre off the limit keeps the column at 0 or 1.
constexpr double kUpperMargin = 1e-6;  // makes the upper limits exclusive

constexpr const char* kLetterMask = "aa";
// Easting digits, a blank and northing digits; each precision step takes one digit from both
// groups.
constexpr const char* kSquareDigitMasks[kGridPrecisionSteps] = {"nnnnnsnnnnn", "nnnnsnnnn",
                                                                "nnnsnnn"};

// Forward step of both grids, returning metres from the false origin with the rounding share
// included. It does not test the range, and returns true in every case.
bool ProjectSquareGrid(const SquareGridParameters& grid, double lat, double lon,
                       const DatumRecord& datum, double& east, double& north) {
  ProjectedPoint p{lat, lon, 0.0, 0.0};
  TransverseMercator(1, grid.lat0, grid.lon0, grid.k0, p, datum);
  east = p.x + grid.falseEasting + kSquareRounding;
  north = p.y + grid.falseNorthing + kSquareRounding;
  return true;
}

// Undoes the false origin and solves for lat and lon. kSquareRounding is not taken off here. The
// same grid parameters as in the forward step are needed for text to read back.
bool LocateSquareGrid(const SquareGridParameters& grid, double east, double north,
                      const DatumRecord& datum, ProjectedPoint& p) {
  p.x = east - grid.falseEasting;
  p.y = north - grid.falseNorthing;
  TransverseMercatorInverseSolved(grid.lat0, grid.lon0, grid.k0, p, datum);
  return true;
}

// Expects values already reduced to one 100 km square, 0 to 99999, so that five digits are enough.
// At p = 1, 30027 and 80040 give "3002 8004"; the dropped digits are cut, not rounded.
void WriteSquareDigits(int32_t east, int32_t north, int p, char* line2) {
  const int32_t step = PowerOfTen(p);
  char* out = PutDigitGroup(line2, east / step, kSquareDigits - p);
  out = PutChar(out, ' ');
  out = PutDigitGroup(out, north / step, kSquareDigits - p);
  *out = '\0';
}

void WriteLetters(char* line1, char first, char second) {
  line1[0] = first;
  line1[1] = second;
  line1[2] = '\0';
}

// ---- British ----

bool ProjectBritish(double lat, double lon, const DatumRecord& datum, const GridSettings&,
                    double& east, double& north) {
  return ProjectSquareGrid(kBritish, lat, lon, datum, east, north);
}

// Splits the position twice, first into 500 km and then into 100 km squares. For 530027, 180040:
// c1 = 1 and r1 = 0 give index 8, T; the remainder 30027, 180040 has c2 = 0 and r2 = 1, index 5,
// Q. The result is TQ with the digits 30027 80040.
void WriteBritish(int32_t east, int32_t north, int p, const GridSettings&, char* line1,
                  char* line2) {
  const int32_t c1 = east / kBigSquareMetres;
  const int32_t r1 = north / kBigSquareMetres;
  east -= kBigSquareMetres * c1;
  north -= kBigSquareMetres * r1;
  const int32_t c2 = east / kSquareMetres;
  const int32_t r2 = north / kSquareMetres;
  // Both indexes rely on the form's limits: c1 is 0 or 1 and r1 is 0 to 2, so the first index is
  // at most 7 + 10 + 1 = 18, the letter J. Negative values would read outside the table.
  WriteLetters(line1, kSquareLetterTable[kBritishFirstLetterOffset + 5 * r1 + c1],
               kSquareLetterTable[5 * r2 + c2]);
  WriteSquareDigits(east - kSquareMetres * c2, north - kSquareMetres * r2, p, line2);
}

bool LocateBritish(double east, double north, const DatumRecord& datum, const GridSettings&,
                   ProjectedPoint& p) {
  return LocateSquareGrid(kBritish, east, north, datum, p);
}

void StartBritish(const GridSettings&, double& lat, double& lon) {
  lat = 51.5 * kDegToRad;
  // Already in radians, unlike the latitude's factor: about 4 cm west of Greenwich at this
  // latitude.
  lon = -1e-8;
}

// The limits cover two 500 km squares eastward and three northward, matching the columns and rows
// ParseOsgbEntry accepts.
constexpr NationalGridForm kBritishForm{
    {0.0, 1000000.0 - kUpperMargin, 0.0, 1500000.0 - kUpperMargin},
    &GridSettings::osgbPrecision,
    kSquareRounding,
    ProjectBritish,
    LocateBritish,
    WriteBritish,
    StartBritish,
    {kLetterMask, kLetterMask, kLetterMask},
    {kSquareDigitMasks[0], kSquareDigitMasks[1], kSquareDigitMasks[2]}};

// ---- Irish ----

bool ProjectIrish(double lat, double lon, const DatumRecord& datum, const GridSettings&,
                  double& east, double& north) {
  return ProjectSquareGrid(kIrish, lat, lon, datum, east, north);
}

void WriteIrish(int32_t east, int32_t north, int p, const GridSettings&, char* line1,
                char* line2) {
  const int32_t c = east / kSquareMetres;
  const int32_t r = north / kSquareMetres;
  WriteLetters(line1, 'I', kSquareLetterTable[5 * r + c]);
  WriteSquareDigits(east - kSquareMetres * c, north - kSquareMetres * r, p, line2);
}

bool LocateIrish(double east, double north, const DatumRecord& datum, const GridSettings&,
                 ProjectedPoint& p) {
  return LocateSquareGrid(kIrish, east, north, datum, p);
}

void StartIrish(const GridSettings&, double& lat, double& lon) {
  lat = 53.5 * kDegToRad;
  lon = -7.0 * kDegToRad;
}

// Below 500 km both column and row stay within 0 to 4, so the table index is at most 24, its last
// letter.
constexpr NationalGridForm kIrishForm{
    {0.0, 500000.0 - kUpperMargin, 0.0, 500000.0 - kUpperMargin},
    &GridSettings::irishPrecision,
    kSquareRounding,
    ProjectIrish,
    LocateIrish,
    WriteIrish,
    StartIrish,
    {kLetterMask, kLetterMask, kLetterMask},
    {kSquareDigitMasks[0], kSquareDigitMasks[1], kSquareDigitMasks[2]}};

// The digits within the square, in units of the precision step, of a line
// that fits its mask.
void ReadSquareDigits(const char* line2, int p, int32_t& east, int32_t& north) {
  const int width = kSquareDigits - p;
  east = static_cast<int32_t>(ParseDecimalDigits(line2, width));
  // The extra 1 steps over the blank: at p = 1 the width is 4 and the northing starts at position
  // 5. The line must have been checked against its mask first, since no length is tested here.
  north = static_cast<int32_t>(ParseDecimalDigits(line2 + width + 1, width));
}

}  // namespace

// Turns a letter back into its place: T is found at index 8, so column 3 and row 1. The match is
// exact, so lower case letters and I, which the table lacks, return 0 and leave column and row
// unchanged.
int LocateSquareLetter(char letter, int& column, int& row) {
  for (int i = 0; kSquareLetterTable[i] != '\0'; ++i) {
    if (kSquareLetterTable[i] != letter) continue;
    column = i % 5;
    row = i / 5;
    return 1;
  }
  return 0;
}

int FormatOsgbGrid(double latitude, double longitude, char* line1, char* line2,
                   const DatumRecord& datum, const GridSettings& settings) {
  return FormatNationalGrid(kBritishForm, latitude, longitude, line1, line2, datum, settings);
}

void BuildOsgbEntry(double& latitude, double& longitude, char* line1, char* line2, char* mask1,
                    char* mask2, const DatumRecord& datum, const GridSettings& settings) {
  BuildNationalGridEntry(kBritishForm, latitude, longitude, line1, line2, mask1, mask2, datum,
                         settings);
}

// The first letter names a 500 km square (S, T, N, O, H, J: columns 2 and 3,
// rows 1 to 3 of the table), the second a 100 km square within it.
int ParseOsgbEntry(double& latitude, double& longitude, const char* line1, const char* line2,
                   const DatumRecord& datum, const GridSettings& settings) {
  // Comes first because the reads below use fixed positions in both lines.
  if (!LinesFitMasks(kBritishForm, settings, line1, line2)) return 0;
  int col1 = 0, row1 = 0, col2 = 0, row2 = 0;
  // The tests run left to right, so the column and row are compared only once the letter has been
  // found.
  if (!LocateSquareLetter(line1[0], col1, row1) || col1 < 2 || col1 > 3 || row1 < 1 || row1 > 3)
    return 0;
  if (!LocateSquareLetter(line1[1], col2, row2)) return 0;
  const int p = PrecisionStepOf(kBritishForm, settings);
  int32_t east = 0, north = 0;
  ReadSquareDigits(line2, p, east, north);
  // The number of precision steps in 100 km: at p = 1 it is 10000, the unit the digits must be
  // added to.
  const double squares = PowerOfTen(kSquareDigits - p);
  const double step = PowerOfTen(p);
  // The -10 and the -5 below cancel the first letter's least column 2 and row 1, five small
  // squares each. For TQ 3002 8004 at p = 1, T is column 3, row 1 and Q column 0, row 1: (5 *
  // 10000 + 3002) * 10 = 530020 east and (1 * 10000 + 8004) * 10 = 180040 north.
  const double gridEast = ((col2 + 5 * col1 - 10) * squares + east) * step;
  const double gridNorth = ((row2 + 5 * row1 - 5) * squares + north) * step;
  return LocateGridValues(kBritishForm, gridEast, gridNorth, datum, settings, latitude,
                          longitude);
}

int FormatIrishGrid(double latitude, double longitude, char* line1, char* line2,
                    const DatumRecord& datum, const GridSettings& settings) {
  return FormatNationalGrid(kIrishForm, latitude, longitude, line1, line2, datum, settings);
}

void BuildIrishEntry(double& latitude, double& longitude, char* line1, char* line2, char* mask1,
                     char* mask2, const DatumRecord& datum, const GridSettings& settings) {
  BuildNationalGridEntry(kIrishForm, latitude, longitude, line1, line2, mask1, mask2, datum,
                         settings);
}

// Only the square letter (position 1) is read; the "I" is not checked.
int ParseIrishEntry(double& latitude, double& longitude, const char* line1, const char* line2,
                    const DatumRecord& datum, const GridSettings& settings) {
  // The mask check must precede the letter and digit reads, which go by position.
  if (!LinesFitMasks(kIrishForm, settings, line1, line2)) return 0;
  int col = 0, row = 0;
  if (!LocateSquareLetter(line1[1], col, row)) return 0;
  const int p = PrecisionStepOf(kIrishForm, settings);
  int32_t east = 0, north = 0;
  ReadSquareDigits(line2, p, east, north);
  const double squares = PowerOfTen(kSquareDigits - p);
  const double step = PowerOfTen(p);
  // Inverse of WriteIrish without a first letter offset: O is column 3, row 2, so 1500 3400 at p =
  // 1 gives (3 * 10000 + 1500) * 10 = 315000 east and 234000 north.
  const double gridEast = (col * squares + east) * step;
  const double gridNorth = (row * squares + north) * step;
  return LocateGridValues(kIrishForm, gridEast, gridNorth, datum, settings, latitude, longitude);
}

}  // namespace ostrel
