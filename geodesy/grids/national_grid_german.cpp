// The German Gauss-Krueger grid: transverse Mercator with scale 1 on the
// datum's ellipsoid, in the 3-degree strip chosen by the zone setting
// (0..4 = central meridians 6, 9, 12, 15, 18 degrees east, strip digits 2..6).
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/grids/national_grid_form.h"
#include "geodesy/grids/national_grid_text.h"
#include "geodesy/grids/national_grid_tm_inverse.h"
#include "geodesy/grids/national_grids.h"
#include "geodesy/projections/transverse_mercator.h"

namespace ostrel {
namespace {

constexpr int32_t kGermanZoneCount = 5;
constexpr double kFirstStripMeridian = 6.0;  // degrees
constexpr double kStripWidth = 3.0;
constexpr char kFirstStripDigit = '2';
constexpr double kFalseEasting = 500000.0;
// Added to both values in ProjectGerman and also stored in kGermanForm. WriteGerman takes whole
// metres, so with the fraction cut off 123.6 becomes 124.1 and shows as 124.
constexpr double kGermanRounding = 0.5;
constexpr double kGermanGridScale = 1.0;
constexpr int kEastDigits = 6;
constexpr int kNorthDigits = 7;
// The leading 2 matches the strip digit and the blank that WriteGerman puts ahead of the easting;
// change both together with the masks.
constexpr NumberLayout kGermanLayout{2, kEastDigits, kNorthDigits};

constexpr double kGermanMinLat = 0.0, kGermanMaxLat = 60.0 * kDegToRad;
constexpr double kGermanMinLon = 0.0, kGermanMaxLon = 20.0 * kDegToRad;

bool ValidZone(int32_t zone) { return zone >= 0 && zone < kGermanZoneCount; }

// Radians for a zone already known to be valid: zone 2 gives 6 + 3 * 2 = 12 degrees. There is no
// range check here, so callers test or replace the setting first.
double StripMeridian(int32_t zone) {
  return (kFirstStripMeridian + kStripWidth * zone) * kDegToRad;
}

// The strip comes from the setting and not from the longitude, so a point at 13 degrees east is
// still projected on the 6 degree meridian when zone 0 is set. On false, east and north are left
// as they were.
bool ProjectGerman(double lat, double lon, const DatumRecord& datum, const GridSettings& settings,
                   double& east, double& north) {
  if (!ValidZone(settings.germanZone)) return false;
  // Written as a negated range test so that a NaN latitude or longitude is refused too; the limits
  // themselves are accepted.
  if (!(lat >= kGermanMinLat && lat <= kGermanMaxLat && lon >= kGermanMinLon && lon <= kGermanMaxLon)) return false;
  ProjectedPoint p{lat, lon, 0.0, 0.0};
  TransverseMercator(1, 0.0, StripMeridian(settings.germanZone), kGermanGridScale, p, datum);
  // The false easting keeps values west of the central meridian positive: a point on the meridian
  // has x = 0 and gets 500000.5 with the rounding share.
  east = p.x + kFalseEasting + kGermanRounding;
  north = p.y + kGermanRounding;
  return true;
}

bool LocateGerman(double east, double north, const DatumRecord& datum,
                  const GridSettings& settings, ProjectedPoint& p) {
  if (!ValidZone(settings.germanZone)) return false;
  // Takes off the false easting but not kGermanRounding. x and y must be set before the solver
  // runs, because it reads its target from them and fills in lat and lon.
  p.x = east - kFalseEasting;
  p.y = north;
  TransverseMercatorInverseSolved(0.0, StripMeridian(settings.germanZone), kGermanGridScale, p, datum);
  return true;
}

// An invalid zone setting only reaches here from the builder's last
// fallback; its text shows strip 2 and the parser refuses it.
void WriteGerman(int32_t east, int32_t north, int p, const GridSettings& settings, char* line1,
                 char* line2) {
  const int32_t zone = ValidZone(settings.germanZone) ? settings.germanZone : 0;
  const int32_t step = PowerOfTen(p);
  // The character is counted up from '2', so zone 2 writes '4'.
  char* out = PutChar(line1, static_cast<char>(kFirstStripDigit + zone));
  out = PutChar(out, ' ');
  // Coarser steps cut digits and do not round: at p = 1 an easting of 456789 becomes 45678 in five
  // digits. Dividing and narrowing the group go together, so the number still fits its width.
  out = PutDigitGroup(out, east / step, kEastDigits - p);
  *PutChar(out, EastLetter()) = '\0';
  out = PutDigitGroup(line2, north / step, kNorthDigits - p);
  *PutChar(out, NorthLetter()) = '\0';
}

// Starts on the strip's own meridian, where the easting is the false easting of 500000. An invalid
// zone uses strip 0, as WriteGerman does.
void StartGerman(const GridSettings& settings, double& lat, double& lon) {
  lat = 52.5 * kDegToRad;
  lon = StripMeridian(ValidZone(settings.germanZone) ? settings.germanZone : 0);
}

// The limits run least and greatest easting, then least and greatest northing, and their upper
// ends are the largest six and seven digit numbers. The masks are ordered by precision step, each
// one digit shorter than the last; the two leading s stand over the strip digit and blank, the
// final s over the direction letter.
constexpr NationalGridForm kGermanForm{{0.0, 999999.0, 0.0, 9999999.0},
                                       &GridSettings::germanPrecision,
                                       kGermanRounding,
                                       ProjectGerman,
                                       LocateGerman,
                                       WriteGerman,
                                       StartGerman,
                                       {"ssnnnnnns", "ssnnnnns", "ssnnnns"},
                                       {"nnnnnnns", "nnnnnns", "nnnnns"}};

}  // namespace

int FormatGermanGrid(double latitude, double longitude, char* line1, char* line2,
                     const DatumRecord& datum, const GridSettings& settings) {
  return FormatNationalGrid(kGermanForm, latitude, longitude, line1, line2, datum, settings);
}

void BuildGermanEntry(double& latitude, double& longitude, char* line1, char* line2,
                      char* mask1, char* mask2, const DatumRecord& datum,
                      const GridSettings& settings) {
  BuildNationalGridEntry(kGermanForm, latitude, longitude, line1, line2, mask1, mask2, datum,
                         settings);
}

// The strip digit is fixed by the mask and not read: the zone is the setting.
int ParseGermanEntry(double& latitude, double& longitude, const char* line1, const char* line2,
                     const DatumRecord& datum, const GridSettings& settings) {
  // Without a valid zone there is no meridian to place the numbers on, so the entry is refused
  // before the lines are read and the position stays unchanged.
  if (!ValidZone(settings.germanZone)) return 0;
  return ParseNumberGridEntry(kGermanForm, kGermanLayout, line1, line2, datum, settings, latitude,
                              longitude);
}

}  // namespace ostrel
