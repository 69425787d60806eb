/*
 * Turns a bearing in radians into degrees or mils, followed by a glyph that tells both the unit
 * and the north reference. ScaleFor reads the unit setting on each call, while the two value
 * formatters take the north mode from their caller. They subtract the variation, scale, wrap into
 * one turn and append the glyph last; the no-value text reads the north setting itself.
 */
#include "navigation/format/unit_format_bearing.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/settings/settings_store.h"
#include "geodesy/datums/geodesy_constants.h"
#include "navigation/format/unit_format_tables.h"

namespace ostrel {
namespace {

constexpr double kMilsPerRadian = 1018.5916357881301;
constexpr int32_t kDegreesPerTurn = 360;
constexpr int32_t kMilsPerTurn = 6400;

struct BearingScale {
  double perRadian;
  int32_t perTurn;
  char glyph;
  const char* wholeFormat;
  const char* preciseCode;
};

BearingScale ScaleFor(bool magnetic) {
  if (ReadSetting(setting::BearingUnit) == kBearingUnitMils) {
    return {kMilsPerRadian, kMilsPerTurn, magnetic ? glyph::kMilsMagnetic : glyph::kMilsTrue, "%04i", "7.2"};
  }
  return {kRadToDeg, kDegreesPerTurn, magnetic ? glyph::kDegreesMagnetic : glyph::kDegreesTrue, "%03i",
          "6.2"};
}

// The bearing with the variation taken off in magnetic mode; a non-finite
// value counts as north.
double Corrected(float variation, float bearing, int32_t northMode) {
  double b = bearing;
  // The difference may be negative or exceed a turn; the formatters wrap it after scaling.
  if (northMode == kNorthMagnetic) b -= variation;
  return std::isfinite(b) ? b : 0.0;
}

}  // namespace

void FormatBearing(char* output, float variation, float bearing, int32_t northMode) {
  const BearingScale scale = ScaleFor(northMode == kNorthMagnetic);
  const double b = Corrected(variation, bearing, northMode);
  // The added turn lifts small negative bearings, and fmod bounds the value before the cast.
  // Rounding comes before the wrap, so 359.7 degrees becomes 720 and then 000, not 360.
  int64_t n = static_cast<int64_t>(std::fmod(b + kTwoPi, kTwoPi * 4) * scale.perRadian + 0.5);
  n %= scale.perTurn;
  if (n < 0) n += scale.perTurn;
  std::snprintf(output, kFieldTextSize, scale.wholeFormat, static_cast<int>(n));
  AppendGlyph(output, scale.glyph);
}

void FormatBearingPrecise(char* output, float variation, float bearing, int32_t northMode) {
  std::memset(output, 0, kFieldTextSize);
  const BearingScale scale = ScaleFor(northMode == kNorthMagnetic);
  const double b = Corrected(variation, bearing, northMode);
  float value = static_cast<float>(std::fmod(b + kTwoPi, kTwoPi * 4) * scale.perRadian + 0.0005);
  // The wrap works on the float to keep the fraction: -10 degrees arrives here as about 350.
  value = std::fmod(value, static_cast<float>(scale.perTurn));
  if (value < 0.0f) value += static_cast<float>(scale.perTurn);
  AppendNumber(output, value, scale.preciseCode);
  AppendGlyph(output, scale.glyph);
}

void FormatNoBearing(char* output) {
  const bool magnetic = ReadSetting(setting::NorthReference) == kNorthMagnetic;
  const bool mils = ReadSetting(setting::BearingUnit) == kBearingUnitMils;
  output[0] = 0;
  AppendText(output, mils ? "----" : "- - -");
  AppendGlyph(output, ScaleFor(magnetic).glyph);
}

}  // namespace ostrel
