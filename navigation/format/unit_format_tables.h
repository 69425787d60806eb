// The unit tables of the formatters: the unit glyph codes (characters below
// 32 that the program's fonts draw as unit signs), the distance and speed
// unit rows by the DistanceUnits and SpeedUnits settings, and the size of a
// formatted field text.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

// Every field text fits in this many bytes, terminator included.
constexpr int kFieldTextSize = 20;

namespace glyph {
constexpr char kMiles = 1;
constexpr char kNauticalMiles = 2;
constexpr char kKilometres = 3;
constexpr char kMilesPerHour = 4;
constexpr char kKnots = 5;
constexpr char kKilometresPerHour = 6;
constexpr char kFeet = 7;
constexpr char kMetres = 8;
constexpr char kDegreesMagnetic = 10;
constexpr char kDegreesTrue = 11;
constexpr char kTurnDegrees = 12;
constexpr char kAm = 13;
constexpr char kPm = 14;
constexpr char kTurnMils = 15;
constexpr char kMilsTrue = 16;
constexpr char kMilsMagnetic = 17;
constexpr char kYards = 18;
}  // namespace glyph

struct DistanceUnitRow {
  float bigFactor;    // big units per metre
  float threshold;    // in big units: below it the small unit is used
  float smallFactor;  // small units per metre
  char bigGlyph[2];   // glyph and NUL
  char smallGlyph[2];
};
static_assert(sizeof(DistanceUnitRow) == 16);
static_assert(offsetof(DistanceUnitRow, bigGlyph) == 12);

struct SpeedUnitRow {
  float factor;  // units per metre; x speed (m/s) x 3600 gives the value
  char glyph[4];  // glyph and three NULs
};
static_assert(sizeof(SpeedUnitRow) == 8);

constexpr int kDistanceUnitRows = 5;
constexpr int kSpeedUnitRows = 4;
extern const DistanceUnitRow DistanceUnitTable[kDistanceUnitRows];
extern const SpeedUnitRow SpeedUnitTable[kSpeedUnitRows];

// Row u, or the factory row when u lies outside the table.
const DistanceUnitRow& DistanceUnitRowAt(int32_t u);
const SpeedUnitRow& SpeedUnitRowAt(int32_t u);
// The rows of the DistanceUnits and SpeedUnits settings.
const DistanceUnitRow& CurrentDistanceUnits();
const SpeedUnitRow& CurrentSpeedUnits();

// Appends one glyph and a terminator to the text (kFieldTextSize bytes).
void AppendGlyph(char* text, char code);
// Appends FormatFixedNumber of the value by the code, and a terminator.
void AppendNumber(char* text, double value, const char* code);
// Copies the literal text after the text already there, cut to fit.
void AppendText(char* text, const char* more);

}  // namespace ostrel
