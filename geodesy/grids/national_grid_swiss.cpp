// The Swiss grid: the fixed Swiss projection (it takes no datum; the user
// shows it on the Swiss datum), written as six-digit easting and northing.
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/grids/national_grid_form.h"
#include "geodesy/grids/national_grid_text.h"
#include "geodesy/grids/national_grids.h"
#include "geodesy/grids/swiss_grid_series.h"

namespace ostrel {
namespace {

// The projection's own origin lies at 600000, 200000, so offsets to the west and south still give
// positive numbers.
constexpr double kSwissFalseEasting = 600000.0;
constexpr double kSwissFalseNorthing = 200000.0;
// Half a metre that turns cutting to whole metres into rounding; kSwissForm stores the same
// amount.
constexpr double kSwissRounding = 0.5;
constexpr int kSwissDigits = 6;
constexpr NumberLayout kSwissLayout{0, kSwissDigits, kSwissDigits};

// The datum and settings are left unnamed because the series needs neither. The offsets come back
// in metres from the projection origin, and the function returns true without testing the range.
bool ProjectSwiss(double lat, double lon, const DatumRecord&, const GridSettings&, double& east,
                  double& north) {
  double eastOffset = 0.0, northOffset = 0.0;
  SwissGridSeries(1, lat, lon, eastOffset, northOffset);
  east = eastOffset + kSwissFalseEasting + kSwissRounding;
  north = northOffset + kSwissFalseNorthing + kSwissRounding;
  return true;
}

bool LocateSwiss(double east, double north, const DatumRecord&, const GridSettings&,
                 ProjectedPoint& p) {
  p.x = east - kSwissFalseEasting;
  p.y = north - kSwissFalseNorthing;
  // With 0 the series runs backwards: the argument order stays the same, but x and y are now the
  // input and lat and lon the result. Both offsets must therefore be set first.
  SwissGridSeries(0, p.lat, p.lon, p.x, p.y);
  return true;
}

// Each line is one digit group and a direction letter. At p = 1 an easting of 600123 is written as
// 60012, with the last digit cut.
void WriteSwiss(int32_t east, int32_t north, int p, const GridSettings&, char* line1,
                char* line2) {
  const int32_t step = PowerOfTen(p);
  char* out = PutDigitGroup(line1, east / step, kSwissDigits - p);
  *PutChar(out, EastLetter()) = '\0';
  out = PutDigitGroup(line2, north / step, kSwissDigits - p);
  *PutChar(out, NorthLetter()) = '\0';
}

// A point close to the projection origin, so an entry started here shows numbers near 600000 and
// 200000.
void StartSwiss(const GridSettings&, double& lat, double& lon) {
  lat = 46.95 * kDegToRad;
  lon = 7.4395 * kDegToRad;
}

// The easting and northing ranges meet only at 400000, so a swapped pair such as 200000, 600000
// lies outside both. No value needs more than six digits, and the masks lose one digit per
// precision step.
constexpr NationalGridForm kSwissForm{{400000.0, 999999.0, 0.0, 400000.0},
                                      &GridSettings::swissPrecision,
                                      kSwissRounding,
                                      ProjectSwiss,
                                      LocateSwiss,
                                      WriteSwiss,
                                      StartSwiss,
                                      {"nnnnnns", "nnnnns", "nnnns"},
                                      {"nnnnnns", "nnnnns", "nnnns"}};

}  // namespace

int FormatSwissGrid(double latitude, double longitude, char* line1, char* line2,
                    const DatumRecord& datum, const GridSettings& settings) {
  return FormatNationalGrid(kSwissForm, latitude, longitude, line1, line2, datum, settings);
}

void BuildSwissEntry(double& latitude, double& longitude, char* line1, char* line2, char* mask1,
                     char* mask2, const DatumRecord& datum, const GridSettings& settings) {
  BuildNationalGridEntry(kSwissForm, latitude, longitude, line1, line2, mask1, mask2, datum,
                         settings);
}

int ParseSwissEntry(double& latitude, double& longitude, const char* line1, const char* line2,
                    const DatumRecord& datum, const GridSettings& settings) {
  // Both lines share one digit count, and kSwissLayout skips nothing before the easting.
  return ParseNumberGridEntry(kSwissForm, kSwissLayout, line1, line2, datum, settings, latitude,
                              longitude);
}

}  // namespace ostrel
