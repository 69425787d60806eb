// Latitude and longitude entry: the starting text and edit mask of one
// coordinate, and the edited text read back into an angle.
//
// A latitude text starts with its two degree digits; a longitude text has one
// more digit in front, the hundreds, which the edit field may show as a blank.
// The groups that follow depend on the layout; the hemisphere letter comes
// last and negates the value when it is the first character of "S" (UI
// message 16) for a latitude or of "W" (17) for a longitude; any other letter
// keeps the value positive.
//
// Two kinds of entry read these texts: the grid entry of the position formats
// (layout chosen by format 1's LatLonNotation, where 6 means seconds with two
// decimals) and the origin entry of the setup screens, whose own notation 6
// means seconds with five decimals (kOriginSeconds5Notation).
#pragma once
#include <cstdint>

#include "geodesy/grids/grid_types.h"

namespace ostrel {

// Which coordinate a text holds.
constexpr int16_t kLatitudeEntry = 0;
constexpr int16_t kLongitudeEntry = 1;

// The digit layouts of the lat/lon texts.
enum class LatLonEntryLayout {
  kMinutes3,  // dd mm.mmm H
  kMinutes4,  // dd mm.mmmm H
  kMinutes2,  // dd mm.mm H
  kDegrees5,  // dd.ddddd H
  kSeconds,   // dd mm ss H
  kSeconds2,  // dd mm ss.ss H
  kSeconds5,  // dd mm ss.sssss H (origin entry only)
};

// The notation value with which the setup screens ask the origin entry for
// seconds with five decimals.
constexpr int32_t kOriginSeconds5Notation = 6;

// The layout of a LatLonNotation in the grid entry (2, 3 and any unknown
// value: whole seconds) and in the origin entry (6: kSeconds5).
LatLonEntryLayout GridEntryLayout(int32_t notation);
LatLonEntryLayout OriginEntryLayout(int32_t notation);

// Reads a text of the layout: 1 and the angle in radians, or 0 (angle
// unchanged) when the text is shorter than the layout, a digit group is
// malformed, minutes or seconds reach 60, or the value is beyond 90 degrees
// (latitude) or 180 degrees (longitude).
int ParseLatLonText(int16_t which, double& angle, const char* text, LatLonEntryLayout layout);

// The edit mask of a coordinate in a LatLonNotation (one letter per
// character of the text that FormatLatLonText writes).
const char* LatLonEntryMask(int16_t which, int32_t notation);

// Writes the starting text of one coordinate (which: kLatitudeEntry or
// kLongitudeEntry) in the notation, and its mask; text and mask are GridLine
// buffers.
void BuildLatLonGridEntry(int16_t which, double angle, char* text, char* mask, int32_t notation);

// Reads one edited coordinate in the grid entry's layout of the notation.
int ParseLatLonGridEntry(int16_t which, double& angle, const char* text, int32_t notation);

// The origin entry of the setup screens: a non-zero longitude flag reads a
// longitude; the layout is OriginEntryLayout(notation).
int ParseLatLonEntry(int16_t longitudeFlag, double& angle, const char* text, int32_t notation);

// The lat/lon grid's entry builder and parser (latitude on line 1, longitude
// on line 2), in the notation of the settings passed; the datum is not used.
void BuildLatLonEntry(double& latitude, double& longitude, char* line1, char* line2, char* mask1,
                      char* mask2, const DatumRecord& datum, const GridSettings& settings);
// 1 only when both lines parse; nothing is written otherwise.
int ParseLatLonEntryLines(double& latitude, double& longitude, const char* line1,
                          const char* line2, const DatumRecord& datum,
                          const GridSettings& settings);

}  // namespace ostrel
