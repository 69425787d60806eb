/*
 * Holds the conversion rows for distance and speed units and the append helpers with which the
 * field texts are built. A unit setting is used directly as a row index, and an index outside its
 * table falls back to row 1. Text grows by appending within kFieldTextSize bytes: numbers and
 * glyphs both go through AppendText, which cuts what does not fit.
 */
#include "navigation/format/unit_format_tables.h"

#include <cstring>

#include "frame/base/unit_format_number.h"
#include "frame/base/unit_lengths.h"
#include "frame/settings/settings_store.h"

namespace ostrel {
namespace {

constexpr int32_t kFactoryDistanceUnits = 1;
constexpr int32_t kFactorySpeedUnits = 1;

constexpr float kPerNauticalMile = 1.0f / kMetresPerNauticalMileFloat;
constexpr float kPerStatuteMile = 1.0f / kMetresPerStatuteMileFloat;
constexpr float kPerKilometre = 0.001f;
constexpr float kYardsPerMetre = 1.0936133f;
// Half a nautical mile and a tenth of a mile or kilometre.
constexpr float kYardThreshold = 0.5676137f;
constexpr float kTenth = 0.1f;

}  // namespace

// The row order is the meaning of the setting's values. The threshold is in the row's big unit, so
// kYardThreshold is about 999 yards in the mile row but about 1150 in the nautical row.
const DistanceUnitRow DistanceUnitTable[kDistanceUnitRows] = {
    {kPerNauticalMile, kYardThreshold, kYardsPerMetre, {glyph::kNauticalMiles, 0}, {glyph::kYards, 0}},
    {kPerStatuteMile, kTenth, kFeetPerMetreFloat, {glyph::kMiles, 0}, {glyph::kFeet, 0}},
    {kPerKilometre, kTenth, 1.0f, {glyph::kKilometres, 0}, {glyph::kMetres, 0}},
    {kPerStatuteMile, kYardThreshold, kYardsPerMetre, {glyph::kMiles, 0}, {glyph::kYards, 0}},
    {kPerStatuteMile, kTenth, kSurveyFeetPerMetreFloat, {glyph::kMiles, 0}, {glyph::kFeet, 0}},
};

// Factors are per metre; FormatSpeedValue supplies the hour. The zeros after the glyph end it as a
// string.
const SpeedUnitRow SpeedUnitTable[kSpeedUnitRows] = {
    {kPerNauticalMile, {glyph::kKnots, 0, 0, 0}},
    {kPerStatuteMile, {glyph::kMilesPerHour, 0, 0, 0}},
    {kPerKilometre, {glyph::kKilometresPerHour, 0, 0, 0}},
    {kPerStatuteMile, {glyph::kMilesPerHour, 0, 0, 0}},
};

const DistanceUnitRow& DistanceUnitRowAt(int32_t u) {
  if (u < 0 || u >= kDistanceUnitRows) u = kFactoryDistanceUnits;
  return DistanceUnitTable[u];
}

const SpeedUnitRow& SpeedUnitRowAt(int32_t u) {
  if (u < 0 || u >= kSpeedUnitRows) u = kFactorySpeedUnits;
  return SpeedUnitTable[u];
}

const DistanceUnitRow& CurrentDistanceUnits() { return DistanceUnitRowAt(ReadSetting(setting::DistanceUnits)); }

const SpeedUnitRow& CurrentSpeedUnits() { return SpeedUnitRowAt(ReadSetting(setting::SpeedUnits)); }

void AppendGlyph(char* text, char code) {
  const char glyphText[2] = {code, 0};
  AppendText(text, glyphText);
}

// text must already hold a terminated string, so a new text needs text[0] = 0 first. When it is
// full, room is 0 and nothing is added.
void AppendText(char* text, const char* more) {
  const size_t used = strnlen(text, kFieldTextSize - 1);
  const size_t room = kFieldTextSize - 1 - used;
  const size_t n = strnlen(more, room);
  std::memcpy(text + used, more, n);
  text[used + n] = 0;
}

void AppendNumber(char* text, double value, const char* code) {
  // One byte more than the widest number, for the terminator set at n.
  char digits[kMaxFixedWidth + 1] = {};
  const int n = FormatFixedNumber(value, code, digits);
  digits[n] = 0;
  AppendText(text, digits);
}

}  // namespace ostrel
