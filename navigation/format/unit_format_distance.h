// Distance and elevation texts in the user's units: a number whose format
// code is picked by its size so that it fits its field, followed by the
// unit glyph; the elevation entry text of the waypoint screens and its
// parser; and the bearing or distance texts between two positions and from
// the current fix to the current destination. Outputs hold kFieldTextSize
// bytes.
#pragma once
#include <cstdint>

#include "frame/base/unit_format_number.h"

namespace ostrel {

// Distance (metres) in row u of DistanceUnitTable: small unit below the
// row's threshold, else big unit; then the glyph.
void FormatDistanceValue(float distance, int32_t u, char* output);
// The big-unit number alone: "4.2", "4.1", "3" by size, else the value held
// at 9999 with "4".
void FormatMagnitude(float value, char* output);
// The value by code "7.2".
void FormatTwoDecimals(float value, char* output);

// Elevation (metres) in the ElevationUnits unit, rounded, code "6", glyph;
// a value that is not finite (no height known) is "- - - -" and the glyph.
void FormatElevation(float elevation, char* output);
// The entry form: the sign ("-" or blank), five characters of magnitude
// right-aligned, the glyph; mask receives "tnnnnnsss" (10 bytes).
void FormatElevationEntry(float elevation, char* output, char* mask);

// FormatElevation as the elevation profiles show it: the feet glyph becomes
// 'f'. out holds at least 16 bytes.
void FormatProfileElevation(float elevation, char* out);
// Whether the ElevationUnits setting shows metres (not feet or survey feet).
bool AreElevationsMetric();
// The elevations (metres above the geoid) the elevation entry takes, both
// ends included. A waypoint's elevation leaves the device in this range and
// is read back in it: the PC link's waypoint reader takes the same range.
inline constexpr AcceptedRange kEnteredElevations{-200.0, 60960.0};
// Reads an entry text back to metres: 1 and the value when
// kEnteredElevations holds it, else 0 with the value unchanged.
int ParseElevationEntry(float& elevation, const char* text);
// To the nearest whole number, halves away from zero.
void RoundElevation(float& value);

// what non-zero: the bearing (two decimals), 0: the distance, from position
// 1 to position 2 (latitude, longitude radians on WGS 84). The output is
// cleared to kFieldTextSize zero bytes first.
void FormatBearingDistance(uint8_t what, const double position1[2], const double position2[2], char* output);
// The same from the current fix to the current destination waypoint, with
// whole-unit texts and the no-value texts when there is no destination.
void FormatDestinationField(uint8_t what, char* output);

}  // namespace ostrel
