// The texts of the two position pages: the current position in one of the
// two position formats (its grid and datum), the elevation above the geoid,
// the device's local time and date, and the fix status. Without a current
// fix the grid's default position and height stand in. Every text is a
// 20-byte buffer and is written within it.
#pragma once
#include <cstddef>

namespace ostrel {

constexpr size_t kPositionTextBytes = 20;
using PositionText = char[kPositionTextBytes];

struct PositionFormatTexts {
  PositionText line1;
  PositionText line2;
  PositionText datum;  // "NAME5  grid name", at most 19 characters
  float height;        // metres above the geoid (or the default's height); NaN for a fix without one
};

// Fills the texts of position format 1 (secondary false) or 2. The two grid
// lines keep their previous text when the grid reports three lines.
void FillPositionFormat(bool secondary, PositionFormatTexts& texts);

// Time and date of the device clock; then the status, first match winning:
// "Simulate" while the simulator runs; while averaging (with a valid
// position) the averaging label goes to the date and its time to the status;
// "WAAS" or "DGPS" for a corrected fix; else the position error.
void FillTimeAndStatus(char* time, char* date, char* status);

}  // namespace ostrel
