/*
 * Looks up a grid in one table and builds a default position and display name from its row. Each
 * coordinate in a row says how it is obtained: the near-zero constant, fixed degrees, or a zone
 * setting read at the time of the call. Grids without a row get the near-zero position and an
 * empty name, so the caller receives a usable position in either case.
 */
#include "navigation/format/grid_defaults.h"

#include <cstddef>
#include <cstring>

#include "frame/settings/settings_store.h"
#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/grids/grid_format.h"
#include "geodesy/grids/grid_types.h"

namespace ostrel {
namespace {

// The near-zero position of the grids that cover the whole earth, radians.
constexpr double kNearZeroLatitude = 1e-8;
// 1e-8 radians is about 6 cm on the ground, so the position lies just north of the equator and
// just west of Greenwich.
constexpr double kNearZeroLongitude = -1e-8;

// One coordinate of a default position: the near-zero value, fixed degrees,
// or a value chosen by the format's zone (French latitude, German longitude).
enum class Source { kNearZero, kDegrees, kByZone };
// The degrees count only when source is kDegrees; the two shared constants below leave them 0.
struct Coordinate {
  Source source;
  double degrees;
};
constexpr Coordinate kNearZero{Source::kNearZero, 0.0};
constexpr Coordinate kByZone{Source::kByZone, 0.0};
constexpr Coordinate Degrees(double degrees) { return {Source::kDegrees, degrees}; }

struct GridDefault {
  int32_t grid;
  Coordinate latitude;
  Coordinate longitude;
  TextId nameMessage;  // UI message of the display name
};

// The order of rows does not matter, since lookup compares the grid value. Longitude -177 is the
// central meridian of UTM zone 1.
constexpr GridDefault kGridDefaults[] = {
    {grid_type::kLatLon, kNearZero, kNearZero, text::kLatLon},
    {grid_type::kUtm, kNearZero, Degrees(-177.0), text::kUtm},
    {grid_type::kFrench, kByZone, Degrees(2.337229167), text::kFrench},
    {grid_type::kOsgb, Degrees(51.5), kNearZero, text::kOsgb},
    {grid_type::kIrish, Degrees(53.5), Degrees(-7.0), text::kIrish},
    {grid_type::kSwiss, Degrees(46.95), Degrees(7.4395), text::kSwiss},
    {grid_type::kUser, kNearZero, kNearZero, text::kUserGrid},
    {grid_type::kSwedish, Degrees(65.0), Degrees(18.0), text::kSwedish},
    {grid_type::kFinnish, Degrees(61.0), Degrees(25.0), text::kFinnish},
    {grid_type::kGerman, Degrees(52.5), kByZone, text::kGerman},
    {grid_type::kMgrs, kNearZero, Degrees(-177.0), text::kMgrs},
    {grid_type::kUsng, kNearZero, kNearZero, text::kUsng},
};

// Latitude of origin of French zones 0..3 and central meridian of German zones
// 0..4; any other zone value takes the last.
constexpr double kFrenchZoneLatitudes[] = {49.5, 46.8, 44.1, 42.165};
constexpr double kGermanZoneLongitudes[] = {6.0, 9.0, 12.0, 15.0, 18.0};

// Returns nullptr for a grid without a row, which the callers must handle.
const GridDefault* FindDefault(int32_t grid) {
  for (const GridDefault& entry : kGridDefaults)
    if (entry.grid == grid) return &entry;
  return nullptr;
}

template <size_t N>
double ZoneDegrees(const double (&values)[N], Setting<int32_t> zoneSetting) {
  const int32_t zone = ReadSetting(zoneSetting);
  // The setting is checked against the array's own length, so a stored French zone of 7 or -1
  // gives 42.165 instead of reading outside the table.
  return zone >= 0 && zone < static_cast<int32_t>(N) ? values[zone] : values[N - 1];
}

// A zone-based latitude is read from the French table whatever the grid, so kByZone in the
// latitude column suits no other grid's row. The result is in radians, while the tables hold
// degrees.
double LatitudeOf(const GridDefault* entry, bool secondary) {
  if (entry == nullptr || entry->latitude.source == Source::kNearZero) return kNearZeroLatitude;
  if (entry->latitude.source == Source::kDegrees) return entry->latitude.degrees * kDegToRad;
  return ZoneDegrees(kFrenchZoneLatitudes,
                     secondary ? setting::SecondaryFrenchZone : setting::PrimaryFrenchZone) *
         kDegToRad;
}

// The longitude counterpart: kByZone here means the German zones. German zone 1 in the selected
// format gives 9 degrees, about 0.157 radians.
double LongitudeOf(const GridDefault* entry, bool secondary) {
  if (entry == nullptr || entry->longitude.source == Source::kNearZero) return kNearZeroLongitude;
  if (entry->longitude.source == Source::kDegrees) return entry->longitude.degrees * kDegToRad;
  return ZoneDegrees(kGermanZoneLongitudes,
                     secondary ? setting::SecondaryGermanZone : setting::PrimaryGermanZone) *
         kDegToRad;
}

}  // namespace

std::optional<TextId> GridDisplayNameMessage(int32_t grid) {
  const GridDefault* entry = FindDefault(grid);
  return entry != nullptr ? std::optional<TextId>(entry->nameMessage) : std::nullopt;
}

void GetGridDefaultPosition(int32_t grid, int32_t formatSlot, GridDefaultRecord& record) {
  // The slot selects which format's zone settings apply and has no effect on grids with fixed or
  // near-zero coordinates.
  const bool secondary = IsSecondaryFormatSelector(formatSlot);
  const GridDefault* entry = FindDefault(grid);
  record.position.latitude = LatitudeOf(entry, secondary);
  record.position.longitude = LongitudeOf(entry, secondary);
  record.position.height = 0.0f;
  // Clearing all 64 bytes first and copying at most 63 keeps the name terminated even when the
  // message is longer.
  std::memset(record.name, 0, sizeof(record.name));
  if (entry != nullptr)
    std::strncpy(record.name, GetUiMessage(entry->nameMessage), sizeof(record.name) - 1);
}

}  // namespace ostrel
