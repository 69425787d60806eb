// The French Lambert grid (zones I to IV on the Paris meridian): Lambert
// conformal conic with two standard parallels on the datum's ellipsoid.
// Zone IV carries the official false origin 234.358 m, 185861.369 m; whole
// metres there would put every position half a metre off.
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/projections/lambert_conformal_conic.h"
#include "geodesy/grids/national_grid_form.h"
#include "geodesy/grids/national_grid_text.h"
#include "geodesy/grids/national_grids.h"

namespace ostrel {
namespace {

// Latitudes are in radians and the false origin in metres. The label is padded to four characters
// so that the easting digits begin at the same column in every zone.
struct FrenchZone {
  const char* label;  // four characters
  double lat0, lat1, lat2;
  double falseEasting, falseNorthing;
};

constexpr FrenchZone kFrenchZones[] = {
    {"I   ", 49.5 * kDegToRad, 48.598522778 * kDegToRad, 50.395911667 * kDegToRad, 600000.0,
     200000.0},
    {"II  ", 46.8 * kDegToRad, 45.898918889 * kDegToRad, 47.696014445 * kDegToRad, 600000.0,
     200000.0},
    {"III ", 44.1 * kDegToRad, 43.199291389 * kDegToRad, 44.996093889 * kDegToRad, 600000.0,
     200000.0},
    {"IV  ", 42.165 * kDegToRad, 41.560387778 * kDegToRad, 42.767663333 * kDegToRad, 234.358,
     185861.369},
};
constexpr int32_t kFrenchZoneCount = sizeof kFrenchZones / sizeof kFrenchZones[0];

// Given from the same zero meridian as the longitudes passed in, so no longitude has to be shifted
// before projecting.
constexpr double kParisMeridian = 2.337229167 * kDegToRad;
constexpr uint8_t kTwoParallels = 0;
constexpr double kFrenchGridScale = 1.0;
// Half a metre turns the later truncation into rounding to the nearest metre: 600000.7 becomes
// 600001.2 and is written as 600001.
constexpr double kFrenchRounding = 0.5;
constexpr int kDigits = 6;
// The 4 is the length of the zone label. It must agree with the labels, with WriteFrench and with
// the four leading 's' of the first-line masks.
constexpr NumberLayout kFrenchLayout{4, kDigits, kDigits};

// One box serves all four zones. A position inside it is accepted under whichever zone is set,
// even far from that zone's parallels, as long as the later range and way-back checks hold.
constexpr double kFrenchMinLat = 40.0 * kDegToRad, kFrenchMaxLat = 55.0 * kDegToRad;
constexpr double kFrenchMinLon = -5.0 * kDegToRad, kFrenchMaxLon = 10.0 * kDegToRad;

// Both directions look up the zone through this check, so a setting outside 0 to 3 makes
// projecting and locating fail and never indexes past the table.
const FrenchZone* ZoneOf(const GridSettings& settings) {
  const int32_t zone = settings.frenchZone;
  return zone >= 0 && zone < kFrenchZoneCount ? &kFrenchZones[zone] : nullptr;
}

// Works in place on p: going forward it takes lat and lon and leaves x and y, going back it takes
// x and y and leaves lat and lon.
void ProjectZone(bool forward, const FrenchZone& zone, ProjectedPoint& p,
                 const DatumRecord& datum) {
  LambertConformalConic(forward, kTwoParallels, zone.lat0, kParisMeridian, zone.lat1, zone.lat2,
                        kFrenchGridScale, p, datum);
}

bool ProjectFrench(double lat, double lon, const DatumRecord& datum, const GridSettings& settings,
                   double& east, double& north) {
  const FrenchZone* zone = ZoneOf(settings);
  if (zone == nullptr) return false;
  // Written as a negated "inside" test so that a NaN coordinate is refused as well.
  if (!(lat >= kFrenchMinLat && lat <= kFrenchMaxLat && lon >= kFrenchMinLon && lon <= kFrenchMaxLon)) return false;
  ProjectedPoint p{lat, lon, 0.0, 0.0};
  ProjectZone(1, *zone, p, datum);
  // In zone IV a point with x = 0 and y = 0 gives 234.858 and 185861.869, shown as 234 and 185861
  // at full precision.
  east = p.x + zone->falseEasting + kFrenchRounding;
  north = p.y + zone->falseNorthing + kFrenchRounding;
  return true;
}

bool LocateFrench(double east, double north, const DatumRecord& datum,
                  const GridSettings& settings, ProjectedPoint& p) {
  const FrenchZone* zone = ZoneOf(settings);
  if (zone == nullptr) return false;
  // Only the false origin is removed here. The rounding constant is taken off earlier by the
  // way-back check, and values parsed from text never had it.
  p.x = east - zone->falseEasting;
  p.y = north - zone->falseNorthing;
  ProjectZone(0, *zone, p, datum);
  return true;
}

// An invalid zone setting only reaches here from the builder's last
// fallback; its text shows zone I and the parser refuses it.
void WriteFrench(int32_t east, int32_t north, int p, const GridSettings& settings, char* line1,
                 char* line2) {
  const FrenchZone* zone = ZoneOf(settings);
  // Coarser precision cuts digits and does not round: at step 2 an easting of 600178 is divided by
  // 100 and written as 6001 in four digits.
  const int32_t step = PowerOfTen(p);
  char* out = PutText(line1, (zone != nullptr ? zone : &kFrenchZones[0])->label);
  out = PutDigitGroup(out, east / step, kDigits - p);
  *PutChar(out, EastLetter()) = '\0';
  // The northing line has no label, so its digits start at column 0, where the parser reads them.
  out = PutDigitGroup(line2, north / step, kDigits - p);
  *PutChar(out, NorthLetter()) = '\0';
}

void StartFrench(const GridSettings&, double& lat, double& lon) {
  // On the central meridian the easting equals the false easting, and 49 degrees lies inside the
  // latitude box, so the start position passes ProjectFrench in any valid zone.
  lat = 49.0 * kDegToRad;
  lon = kParisMeridian;
}

// The upper limit is the largest number that six digits can hold. Each mask list runs from step 0
// to step 2 and loses one 'n' per step, matching the digits WriteFrench puts out. The closing 's'
// covers the direction letter, which the parser therefore does not compare.
constexpr NationalGridForm kFrenchForm{{0.0, 999999.0, 0.0, 999999.0},
                                       &GridSettings::frenchPrecision,
                                       kFrenchRounding,
                                       ProjectFrench,
                                       LocateFrench,
                                       WriteFrench,
                                       StartFrench,
                                       {"ssssnnnnnns", "ssssnnnnns", "ssssnnnns"},
                                       {"nnnnnns", "nnnnns", "nnnns"}};

}  // namespace

int FormatFrenchGrid(double latitude, double longitude, char* line1, char* line2,
                     const DatumRecord& datum, const GridSettings& settings) {
  return FormatNationalGrid(kFrenchForm, latitude, longitude, line1, line2, datum, settings);
}

void BuildFrenchEntry(double& latitude, double& longitude, char* line1, char* line2,
                      char* mask1, char* mask2, const DatumRecord& datum,
                      const GridSettings& settings) {
  // The coordinates are references only to match the shared builder signature. They are passed on
  // by value, so the caller's position stays unchanged even when a fallback text is written.
  BuildNationalGridEntry(kFrenchForm, latitude, longitude, line1, line2, mask1, mask2, datum,
                         settings);
}

// The zone label is fixed by the mask and not read: the zone is the setting.
int ParseFrenchEntry(double& latitude, double& longitude, const char* line1, const char* line2,
                     const DatumRecord& datum, const GridSettings& settings) {
  return ParseNumberGridEntry(kFrenchForm, kFrenchLayout, line1, line2, datum, settings, latitude,
                              longitude);
}

}  // namespace ostrel
