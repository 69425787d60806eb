// Scale factors, signed lengths and bearings in the masked entry fields of
// the setup and waypoint screens. Texts and masks are GridLine buffers.
// GUI thread only.
#pragma once
#include <cstdint>

namespace ostrel {

// "d.dddddddd" with mask "nsnnnnnnnn". A scale outside 0..9.99999999 (or
// not a number) is shown at the nearer end of that range (0 for NaN).
void FormatScaleEntry(double scale, char* text, char* mask);

// Reads "d.dddddddd": 1 with the scale written; 0 when the value is below
// 0.01 (the value is still written) or the text is malformed (nothing
// written).
int ParseScaleEntry(double& scale, const char* text);

// "+dddddddd.d" of value / unitFactor with mask "tnnnnnnnnsn". A quotient
// beyond +-99999999.9 is shown at that limit, one that is not a number as 0.
void FormatSignedMetresEntry(double value, char* text, char* mask, double unitFactor);

// Reads "+dddddddd.d" (the sign may be '+', '-' or a blank for plus): 1
// with value = the number times unitFactor; 0 (value unchanged) for a
// malformed text.
int ParseSignedMetresEntry(double& value, const char* text, double unitFactor);

// Reads a bearing, "ddd" degrees or "dddd" mils by BearingUnit: 1 with the
// bearing in radians, 0 <= b < 2 pi, true or, with NorthReference magnetic,
// the magnetic variation added; 0 (bearing unchanged) for a malformed text,
// 360 degrees or 6400 mils and above, or a magnetic variation that is not a
// finite number where it would be added.
int ParseBearingEntry(float magneticVariation, const char* text, float& bearing);

}  // namespace ostrel
