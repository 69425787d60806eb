// Degrees, minutes and seconds of an angle for the origin entry of the user
// grid wizard: the digit parts, the entry text and its edit mask.
//
// Parts (14 characters, no terminator): degrees (3 digits), minutes (2),
// whole seconds (3), fraction of the second in units of 0.00001 s (5), the
// hemisphere letter. The angle is first rounded to 0.00001 s.
//
// Entry text: latitude "dd" or longitude "ddd", the degree mark (character
// 12), "mm'ss.fffff" and the hemisphere letter; the letters are the UI
// messages "N", "S", "E", "W" of the current language, which the origin
// parser reads back.
#pragma once

#include "geodesy/grids/grid_types.h"

namespace ostrel {

constexpr int kDmsPartsLength = 14;
constexpr int kDmsTextBytes = 20;
inline constexpr char kDmsLatitudeMask[] = "mnsknsknsnnnnnt";
inline constexpr char kDmsLongitudeMask[] = "hnnsknsknsnnnnnt";

// angle in radians.
void FormatDmsParts(double angle, bool isLatitude, char* parts);
// Clears kDmsTextBytes bytes of text and writes the terminated entry text.
void FormatDmsText(double angle, bool isLatitude, char* text);
// The entry text of *position (an angle in radians) and the mask of a
// longitude or a latitude; text and mask hold kDmsTextBytes bytes.
void BuildDmsEntry(bool isLongitude, const double* position, char* text, char* mask);

}  // namespace ostrel
