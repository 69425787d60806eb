/*
 * Converts metres to the user's distance and elevation units and writes them as short texts with a
 * unit glyph, and reads an entered elevation back to metres. A distance is first scaled to the big
 * unit; the row's threshold then decides whether the small unit is shown instead. The two-position
 * and destination texts get distance and bearing from one GreatCircle call and hand bearings to
 * the bearing formatters. The append helpers add to what is already there, so each text is emptied
 * before its first part is written.
 */
#include "navigation/format/unit_format_distance.h"

#include <cmath>
#include <cstring>

#include "frame/base/unit_lengths.h"
#include "frame/settings/settings_store.h"
#include "geodesy/digits/digit_readers.h"
#include "geodesy/earth/magnetic_variation.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/nav_math.h"
#include "navigation/fix/position_fix.h"
#include "navigation/format/unit_format_bearing.h"
#include "navigation/format/unit_format_tables.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

constexpr int32_t kElevationFeet = 1;
constexpr int32_t kElevationSurveyFeet = 2;
constexpr float kLargestShownDistance = 9999.0f;
constexpr int kEntryDigits = 5;

// The limits sit half a unit below the next digit count, so the width suits the rounded number:
// 99.7 rounds to 100 and gets three characters.
const char* SmallUnitCode(float small) {
  if (small > 999.5f) return "4";
  if (small > 99.5f) return "3";
  if (small > 9.5f) return "2";
  return "1";
}

// Decimals are given up as the number grows: 9.996 would round to 10.00, five characters, so it
// already takes "4.1" and shows 10.0.
const char* BigUnitCode(float big) {
  if (big < 9.995f) return "4.2";
  if (big < 99.95f) return "4.1";
  if (big < 9999.5f) return "4";
  return "5";
}

// Elevation units per metre and their glyph.
float ElevationFactor(char& unitGlyph) {
  const int32_t units = ReadSetting(setting::ElevationUnits);
  unitGlyph = units == kElevationFeet || units == kElevationSurveyFeet ? glyph::kFeet : glyph::kMetres;
  if (units == kElevationFeet) return kFeetPerMetreFloat;
  if (units == kElevationSurveyFeet) return kSurveyFeetPerMetreFloat;
  return 1.0f;
}

float ShownElevation(float elevation, char& unitGlyph) {
  float value = elevation * ElevationFactor(unitGlyph);
  RoundElevation(value);
  return value;
}

// The current destination when there is a fix and the waypoint is stored.
bool CurrentDestination(PositionFix& fix, WaypointRecord& destination) {
  // The fix is filled in even when the destination then turns out to be missing, so the caller may
  // use it only after a true result.
  FixHeader header{};
  if (GetCurrentFix(fix, header) == 0) return false;
  const int w = GetDestinationWaypoint();
  return w >= 0 && WaypointStore::Get(destination, w) == 1;
}

// Appends to output, which the caller has emptied. In the kilometre row 50 m is 0.05, below 0.1,
// and shows as 50 metres; 1500 m shows as 1.50 kilometres.
void DestinationDistance(const DistanceUnitRow& row, float distance, char* output) {
  const float big = distance * row.bigFactor;
  if (big >= row.threshold) {
    if (big > kLargestShownDistance) {
      AppendText(output, "- - -");
    } else {
      // FormatMagnitude empties output itself, so the glyph has to follow it.
      FormatMagnitude(big, output);
    }
    AppendGlyph(output, row.bigGlyph[0]);
    return;
  }
  const float small = distance * row.smallFactor;
  AppendNumber(output, small, SmallUnitCode(small));
  AppendGlyph(output, row.smallGlyph[0]);
}

}  // namespace

void FormatDistanceValue(float distance, int32_t u, char* output) {
  const DistanceUnitRow& row = DistanceUnitRowAt(u);
  output[0] = 0;
  const float big = distance * row.bigFactor;
  // The threshold is in the big unit: in the feet-and-miles row 100 m is 0.062 miles, below 0.1,
  // so it shows as 328 feet. Unlike the destination text, a large distance is not replaced by
  // dashes.
  if (big < row.threshold) {
    const float small = distance * row.smallFactor;
    AppendNumber(output, small, SmallUnitCode(small));
    AppendGlyph(output, row.smallGlyph[0]);
    return;
  }
  AppendNumber(output, big, BigUnitCode(big));
  AppendGlyph(output, row.bigGlyph[0]);
}

void FormatMagnitude(float value, char* output) {
  output[0] = 0;
  if (value < 9.995f) return AppendNumber(output, value, "4.2");
  if (value < 99.95f) return AppendNumber(output, value, "4.1");
  if (value < 999.5f) return AppendNumber(output, value, "3");
  // Reached from 999.5 up, where three digits would no longer hold the rounded value.
  AppendNumber(output, std::fmin(value, kLargestShownDistance), "4");
}

void FormatTwoDecimals(float value, char* output) {
  output[0] = 0;
  AppendNumber(output, value, "7.2");
}

void RoundElevation(float& value) { value = std::round(value); }

void FormatElevation(float elevation, char* output) {
  char unitGlyph = glyph::kMetres;
  const float value = ShownElevation(elevation, unitGlyph);
  output[0] = 0;
  // Scaling and rounding keep NaN and infinity as they are, so testing the converted value is
  // enough.
  if (!std::isfinite(value)) {
    AppendText(output, "- - - -");
    return AppendGlyph(output, unitGlyph);
  }
  AppendNumber(output, value, "6");
  AppendGlyph(output, unitGlyph);
}

void FormatElevationEntry(float elevation, char* output, char* mask) {
  char unitGlyph = glyph::kMetres;
  const float value = ShownElevation(elevation, unitGlyph);
  // The sign has a place of its own, and the terminator after it makes the magnitude start at
  // index 1, where ParseElevationEntry expects it.
  output[0] = value < 0.0f ? '-' : ' ';
  output[1] = 0;
  AppendNumber(output, std::fabs(value), "5");
  AppendGlyph(output, unitGlyph);
  std::strcpy(mask, "tnnnnnsss");
}

int ParseElevationEntry(float& elevation, const char* text) {
  if (text == nullptr || text[0] == 0) return 0;
  // Skips the sign character and reads the five places that FormatElevationEntry fills, so the
  // glyph behind them is not read.
  float value = static_cast<float>(ParseDecimalDigits(text + 1, kEntryDigits));
  if (text[0] == '-') value = -value;
  const int32_t units = ReadSetting(setting::ElevationUnits);
  if (units == kElevationFeet) value *= kMetresPerFootFloat;
  if (units == kElevationSurveyFeet) value *= kMetresPerSurveyFootFloat;
  // The range is in metres, so the test follows the conversion: -656 feet is -199.9 m and passes,
  // -657 feet is -200.3 m and is refused.
  if (!kEnteredElevations.Holds(value)) return 0;
  elevation = value;
  return 1;
}

void FormatBearingDistance(uint8_t what, const double position1[2], const double position2[2], char* output) {
  std::memset(output, 0, kFieldTextSize);
  const int32_t northMode = ReadSetting(setting::NorthReference);
  const DistanceUnitRow& row = CurrentDistanceUnits();
  // Equal positions have no direction between them, so they are answered before GreatCircle:
  // bearing zero without variation, or a zero distance in the big unit.
  if (position1[0] == position2[0] && position1[1] == position2[1]) {
    if (what != 0) return FormatBearingPrecise(output, 0.0f, 0.0f, northMode);
    AppendText(output, "0000.00");
    return AppendGlyph(output, row.bigGlyph[0]);
  }
  float back = 0, distance = 0, bearing = 0;
  GreatCircle(position1[0], position1[1], position2[0], position2[1], back, distance, bearing);
  if (what != 0) {
    // The variation is taken at position 1, where the bearing starts.
    const float variation = MagneticVariation(float(position1[0]), float(position1[1]));
    return FormatBearingPrecise(output, variation, bearing, northMode);
  }
  const float big = distance * row.bigFactor;
  if (big < row.threshold) {
    AppendNumber(output, distance * row.smallFactor, "7.2");
    return AppendGlyph(output, row.smallGlyph[0]);
  }
  if (big > kLargestShownDistance) {
    AppendText(output, "0000.00");
  } else {
    // This call empties output before writing, so nothing may be appended ahead of it.
    FormatTwoDecimals(big, output);
  }
  AppendGlyph(output, row.bigGlyph[0]);
}

void FormatDestinationField(uint8_t what, char* output) {
  output[0] = 0;
  const DistanceUnitRow& row = CurrentDistanceUnits();
  PositionFix fix{};
  WaypointRecord destination{};
  // The no-value texts still carry a unit glyph: that of the bearing unit and north setting, or
  // the big distance unit.
  if (!CurrentDestination(fix, destination)) {
    if (what != 0) return FormatNoBearing(output);
    AppendText(output, "- - - -");
    return AppendGlyph(output, row.bigGlyph[0]);
  }
  float back = 0, distance = 0, bearing = 0;
  GreatCircle(fix.latitude, fix.longitude, destination.latitude, destination.longitude, back, distance, bearing);
  if (what == 0) return DestinationDistance(row, distance, output);
  const float variation = MagneticVariation(float(fix.latitude), float(fix.longitude));
  FormatBearing(output, variation, bearing, ReadSetting(setting::NorthReference));
}

bool AreElevationsMetric() {
  const int32_t units = ReadSetting(setting::ElevationUnits);
  return units != kElevationFeet && units != kElevationSurveyFeet;
}

void FormatProfileElevation(float elevation, char* out) {
  char text[32] = {};
  FormatElevation(elevation, text);
  // Fifteen characters and the terminator are what the smallest allowed out buffer holds.
  text[15] = '\0';
  const size_t n = std::strlen(text);
  // FormatElevation puts its one-byte glyph last, so replacing the last character changes the unit
  // sign and leaves the number alone.
  if (!AreElevationsMetric() && n > 0) text[n - 1] = 'f';
  std::memcpy(out, text, n + 1);
}

}  // namespace ostrel
