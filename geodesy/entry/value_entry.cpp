/*
 * Turns scales and signed lengths into fixed-width texts and back, and reads bearings. The
 * formatters clamp the number first so that it cannot outgrow its field, because the masks and the
 * parsers' character positions rely on that width. The parsers take their numbers through
 * ReadDigitGroup and return 0 on failure. The bearing parser also depends on the unit and north
 * reference settings, read at each call.
 */
#include "geodesy/entry/value_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/settings/settings_store.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/grids/grid_types.h"
#include "geodesy/entry/value_entry_digits.h"

namespace ostrel {
namespace {

constexpr double kMaxScale = 9.99999999;
constexpr double kMinScale = 0.01;
constexpr double kScaleDecimal = 1e-8;
constexpr size_t kScaleTextLength = 10;

constexpr double kMaxSignedMetres = 99999999.9;
constexpr size_t kSignedMetresTextLength = 11;

constexpr int32_t kBearingUnitMils = 1;
constexpr int32_t kNorthReferenceMagnetic = 1;
constexpr uint32_t kMilsPerCircle = 6400;
constexpr uint32_t kDegreesPerCircle = 360;
constexpr double kMilToRad = 0.0009817477042468104;

// Copies a mask into a GridLine buffer.
void PutMask(char* mask, const char* letters) {
  std::strncpy(mask, letters, kGridLineBytes - 1);
  mask[kGridLineBytes - 1] = '\0';
}

double ClampShown(double value, double low, double high) {
  // NaN needs its own test, since its comparisons are all false and std::clamp would pass it
  // through.
  if (std::isnan(value)) return 0.0;
  return std::clamp(value, low, high);
}

// Sign character of a signed text: +1, -1, or 0 when it is no sign.
int SignOf(char c) {
  if (c == '+' || c == ' ') return 1;
  if (c == '-') return -1;
  return 0;
}

// Into 0 <= b < 2 pi as a float (a value that rounds up to 2 pi is 0).
float WrapBearing(double radians) {
  // fmod keeps the sign of its dividend, so a negative remainder needs one turn added: -10 degrees
  // becomes 350.
  double b = std::fmod(radians, kTwoPi);
  if (b < 0) b += kTwoPi;
  const float wrapped = static_cast<float>(b);
  return wrapped >= kTwoPiFloat ? 0.0f : wrapped;
}

}  // namespace

void FormatScaleEntry(double scale, char* text, char* mask) {
  // The width of ten is one digit, the point and eight decimals, so 1 gives "1.00000000".
  std::snprintf(text, kGridLineBytes, "%010.8f", ClampShown(scale, 0.0, kMaxScale));
  PutMask(mask, "nsnnnnnnnn");
}

int ParseScaleEntry(double& scale, const char* text) {
  uint32_t units = 0;
  uint32_t decimals = 0;
  if (!EntryTextHasLength(text, kScaleTextLength)) return 0;
  if (!ReadDigitGroup(text, 0, 1, units) || !ReadDigitGroup(text, 2, 8, decimals)) return 0;
  // For "0.99960000" units is 0 and decimals is 99960000, which gives 0.9996.
  scale = units + decimals * kScaleDecimal;
  return scale < kMinScale ? 0 : 1;
}

void FormatSignedMetresEntry(double value, char* text, char* mask, double unitFactor) {
  const double shown = ClampShown(value / unitFactor, -kMaxSignedMetres, kMaxSignedMetres);
  // The width of eleven counts the sign, so 123.4 gives "+00000123.4" and the point always lands
  // at index 9, where the parser expects it.
  std::snprintf(text, kGridLineBytes, "%+011.1f", shown);
  PutMask(mask, "tnnnnnnnnsn");
}

int ParseSignedMetresEntry(double& value, const char* text, double unitFactor) {
  uint32_t whole = 0;
  uint32_t tenths = 0;
  if (!EntryTextHasLength(text, kSignedMetresTextLength)) return 0;
  const int sign = SignOf(text[0]);
  if (sign == 0 || text[9] != '.') return 0;
  if (!ReadDigitGroup(text, 1, 8, whole) || !ReadDigitGroup(text, 10, 1, tenths)) return 0;
  value = sign * (whole + tenths / 10.0) * unitFactor;
  return 1;
}

int ParseBearingEntry(float magneticVariation, const char* text, float& bearing) {
  const bool mils = ReadSetting(setting::BearingUnit) == kBearingUnitMils;
  uint32_t units = 0;
  if (!ReadDigitGroup(text, 0, mils ? 4 : 3, units)) return 0;
  // A full circle is refused, not wrapped to 0: 359 degrees passes and 360 fails.
  if (units >= (mils ? kMilsPerCircle : kDegreesPerCircle)) return 0;
  double radians = units * (mils ? kMilToRad : kDegToRad);
  if (ReadSetting(setting::NorthReference) == kNorthReferenceMagnetic) {
    if (!std::isfinite(magneticVariation)) return 0;
    // The sum can leave the circle, which WrapBearing corrects: 350 degrees plus a variation of 15
    // gives 5.
    radians += magneticVariation;
  }
  bearing = WrapBearing(radians);
  return 1;
}

}  // namespace ostrel
