// Bearing texts in the user's unit (BearingUnit: 1 mils, else degrees) and
// north reference: whole or two-decimal values followed by the glyph of
// true or magnetic degrees or mils. Bearings are radians from true north;
// the magnetic variation (east positive) is subtracted when the north mode
// is 1 (magnetic). Outputs hold kFieldTextSize bytes.
#pragma once
#include <cstdint>

namespace ostrel {

constexpr int32_t kNorthMagnetic = 1;
constexpr int32_t kBearingUnitMils = 1;

// "%03i" degrees or "%04i" mils, glyph, terminator.
void FormatBearing(char* output, float variation, float bearing, int32_t northMode);
// The same with two decimals ("6.2" degrees, "7.2" mils); the output is
// cleared to kFieldTextSize zero bytes first.
void FormatBearingPrecise(char* output, float variation, float bearing, int32_t northMode);
// The no-value text of a bearing field in the current bearing unit.
void FormatNoBearing(char* output);

}  // namespace ostrel
