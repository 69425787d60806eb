/*
 * Builds and parses the fixed-width fields in which a latitude or longitude is typed. The notation
 * selects a layout, which places digit groups by character offset; ParseLatLonText sums the groups
 * in degrees, applies the hemisphere letter, checks the range and stores radians. The builders
 * pair the formatted text with the input mask of the same notation. Parsers return 1 on success,
 * or 0 with the caller's angles unchanged.
 */
#include "geodesy/entry/lat_lon_entry.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/grids/grid_format.h"
#include "geodesy/entry/value_entry_digits.h"

namespace ostrel {
namespace {

constexpr double kMaxLatitude = 90.0;
constexpr double kMaxLongitude = 180.0;
constexpr uint32_t kSexagesimalLimit = 60;

constexpr double kPerMinute = 0.016666666666666666;
constexpr double kPerSecond = 0.0002777777777777778;

// A digit group relative to the first degree digit; minutes and whole
// seconds must stay below 60.
struct DigitGroup {
  // Counted from the tens digit of the degrees, so one table serves both axes; a longitude's
  // hundreds digit lies before offset 0 and is read by ReadHundreds.
  int8_t at;
  int8_t width;
  // For thousandths of a minute this is 1 / 60000, so the digits 500 add 0.00833 degree.
  double degrees;  // value of one unit of the group
  bool sexagesimal;
};

struct LayoutRule {
  LatLonEntryLayout layout;
  int8_t groupCount;
  DigitGroup groups[4];
  // Offset of the hemisphere letter, which is also the last character, so the text length follows
  // from it.
  int8_t letterAt;
};

constexpr DigitGroup kDegrees{0, 2, 1.0, false};
constexpr DigitGroup kMinutes{3, 2, kPerMinute, true};
constexpr DigitGroup kSeconds{6, 2, kPerSecond, true};

// In the order of LatLonEntryLayout.
constexpr LayoutRule kLayouts[] = {
    {LatLonEntryLayout::kMinutes3, 3, {kDegrees, kMinutes, {6, 3, 1.6666666666666667e-5, false}}, 9},
    {LatLonEntryLayout::kMinutes4, 3, {kDegrees, kMinutes, {6, 4, 1.6666666666666667e-6, false}}, 10},
    {LatLonEntryLayout::kMinutes2, 3, {kDegrees, kMinutes, {6, 2, 0.00016666666666666666, false}}, 8},
    {LatLonEntryLayout::kDegrees5, 2, {kDegrees, {3, 5, 1e-5, false}}, 9},
    {LatLonEntryLayout::kSeconds, 3, {kDegrees, kMinutes, kSeconds}, 8},
    {LatLonEntryLayout::kSeconds2, 4, {kDegrees, kMinutes, kSeconds, {9, 2, 2.777777777777778e-6, false}}, 11},
    {LatLonEntryLayout::kSeconds5, 4, {kDegrees, kMinutes, kSeconds, {9, 5, 2.777777777777778e-9, false}}, 14},
};

// FindLayout indexes kLayouts by enum value, so a row out of place would parse text with another
// layout's offsets. This check stops the build instead.
constexpr bool LayoutsInEnumOrder() {
  for (size_t i = 0; i < std::size(kLayouts); ++i)
    if (static_cast<size_t>(kLayouts[i].layout) != i) return false;
  return true;
}
static_assert(LayoutsInEnumOrder());
// Catches rows missing at the end of the table, which the order check alone would not notice.
static_assert(std::size(kLayouts) == static_cast<size_t>(LatLonEntryLayout::kSeconds5) + 1);

const LayoutRule& FindLayout(LatLonEntryLayout layout) { return kLayouts[static_cast<size_t>(layout)]; }

struct NotationMasks {
  int32_t notation;
  const char* latitude;
  const char* longitude;
};

// Searched by notation, so the row order is free. Each longitude mask is one character longer than
// its latitude mask, for the hundreds digit.
constexpr NotationMasks kMasks[] = {
    {lat_lon_notation::kMinutes3, "mnsknsnnnt", "hnnsknsnnnt"},
    {lat_lon_notation::kMinutes4, "mnsknsnnnnt", "hnnsknsnnnnt"},
    {lat_lon_notation::kMinutes2, "mnsknsnnt", "hnnsknsnnt"},
    {lat_lon_notation::kDegrees5, "mnsnnnnnst", "hnnsnnnnnst"},
    {lat_lon_notation::kSeconds2, "mnsknsknsnnt", "hnnsknsknsnnt"},
};
// Also the fallback for a notation without a row, matching the default of GridEntryLayout so that
// mask and parser agree.
constexpr NotationMasks kSecondsMasks = {lat_lon_notation::kSeconds, "mnsknsknt", "hnnsknsknt"};

// The hundreds digit in front of a longitude: a blank is a hidden zero.
bool ReadHundreds(const char* text, double& degrees) {
  if (text[0] == ' ') return true;
  if (text[0] < '0' || text[0] > '9') return false;
  // Digits 2 to 9 are accepted here and fail the range check in ParseLatLonText.
  degrees += (text[0] - '0') * 100.0;
  return true;
}

bool SumGroups(const char* text, const LayoutRule& rule, double& degrees) {
  for (int g = 0; g < rule.groupCount; ++g) {
    const DigitGroup& group = rule.groups[g];
    uint32_t value = 0;
    if (!ReadDigitGroup(text, group.at, group.width, value)) return false;
    // 60 minutes or seconds are refused, not carried into the next unit. Degrees and decimal
    // fractions have no limit of their own here.
    if (group.sexagesimal && value >= kSexagesimalLimit) return false;
    degrees += value * group.degrees;
  }
  return true;
}

// The letter as the formatter writes it: the language's, or the English one
// where the language leaves the message empty.
bool IsNegativeLetter(int16_t which, char letter) {
  const TextId message = which == kLatitudeEntry ? text::kSouthShort : text::kWestShort;
  const char own = GetUiMessage(message)[0];
  return letter == (own != '\0' ? own : EnglishUiMessage(message)[0]);
}

}  // namespace

LatLonEntryLayout GridEntryLayout(int32_t notation) {
  switch (notation) {
    case lat_lon_notation::kMinutes3: return LatLonEntryLayout::kMinutes3;
    case lat_lon_notation::kMinutes4: return LatLonEntryLayout::kMinutes4;
    case lat_lon_notation::kMinutes2: return LatLonEntryLayout::kMinutes2;
    case lat_lon_notation::kDegrees5: return LatLonEntryLayout::kDegrees5;
    case lat_lon_notation::kSeconds2: return LatLonEntryLayout::kSeconds2;
    // Any notation not listed is parsed as whole seconds.
    default: return LatLonEntryLayout::kSeconds;
  }
}

LatLonEntryLayout OriginEntryLayout(int32_t notation) {
  // Only ParseLatLonEntry can reach this layout, because GridEntryLayout never returns it.
  if (notation == kOriginSeconds5Notation) return LatLonEntryLayout::kSeconds5;
  return GridEntryLayout(notation);
}

int ParseLatLonText(int16_t which, double& angle, const char* text, LatLonEntryLayout layout) {
  const LayoutRule& rule = FindLayout(layout);
  const bool longitude = which != kLatitudeEntry;
  const int start = longitude ? 1 : 0;
  // Checked before the fixed offsets are read. A longitude in kMinutes3 needs 1 + 9 + 1 = 11
  // characters.
  if (!EntryTextHasLength(text, static_cast<size_t>(start + rule.letterAt + 1))) return 0;
  double degrees = 0.0;
  if (longitude && !ReadHundreds(text, degrees)) return 0;
  // In kMinutes3, the groups 45, 30 and 500 add up to 45 + 0.5 + 0.00833 = 45.50833 degrees.
  if (!SumGroups(text + start, rule, degrees)) return 0;
  // Only the south or west letter is compared; any other character leaves the angle positive.
  if (IsNegativeLetter(which, text[start + rule.letterAt])) degrees = -degrees;
  // Tests the complete sum, so exactly 90 or 180 passes while the same degrees with any further
  // minutes are refused.
  if (std::fabs(degrees) > (longitude ? kMaxLongitude : kMaxLatitude)) return 0;
  angle = degrees * kDegToRad;
  return 1;
}

const char* LatLonEntryMask(int16_t which, int32_t notation) {
  const NotationMasks* masks = &kSecondsMasks;
  for (const NotationMasks& entry : kMasks)
    if (entry.notation == notation) masks = &entry;
  return which == kLatitudeEntry ? masks->latitude : masks->longitude;
}

void BuildLatLonGridEntry(int16_t which, double angle, char* text, char* mask, int32_t notation) {
  FormatLatLonText(angle, which == kLatitudeEntry, text, notation);
  // strncpy adds no terminator when the mask fills the count, so the last byte is set separately.
  // It also pads with zeros, so mask must have room for kGridLineBytes even when the text is
  // short.
  std::strncpy(mask, LatLonEntryMask(which, notation), kGridLineBytes - 1);
  mask[kGridLineBytes - 1] = '\0';
}

int ParseLatLonGridEntry(int16_t which, double& angle, const char* text, int32_t notation) {
  return ParseLatLonText(which, angle, text, GridEntryLayout(notation));
}

int ParseLatLonEntry(int16_t longitudeFlag, double& angle, const char* text, int32_t notation) {
  const int16_t which = longitudeFlag != 0 ? kLongitudeEntry : kLatitudeEntry;
  return ParseLatLonText(which, angle, text, OriginEntryLayout(notation));
}

// Has the parameters of the other builders in the grid table; the angles come in by reference but
// are not changed, and the datum plays no part in writing them.
void BuildLatLonEntry(double& latitude, double& longitude, char* line1, char* line2, char* mask1,
                      char* mask2, const DatumRecord& /*datum*/, const GridSettings& settings) {
  BuildLatLonGridEntry(kLatitudeEntry, latitude, line1, mask1, settings.notation);
  BuildLatLonGridEntry(kLongitudeEntry, longitude, line2, mask2, settings.notation);
}

int ParseLatLonEntryLines(double& latitude, double& longitude, const char* line1,
                          const char* line2, const DatumRecord& /*datum*/,
                          const GridSettings& settings) {
  // Works on copies, so that an error in the second line does not leave a new latitude beside the
  // old longitude.
  double lat = latitude;
  double lon = longitude;
  if (ParseLatLonGridEntry(kLatitudeEntry, lat, line1, settings.notation) == 0) return 0;
  if (ParseLatLonGridEntry(kLongitudeEntry, lon, line2, settings.notation) == 0) return 0;
  latitude = lat;
  longitude = lon;
  return 1;
}

}  // namespace ostrel
