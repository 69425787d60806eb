// The fixed-width number formatter behind every number the screens, data
// fields, NMEA sentences and grids print. A format code is an optional "%",
// an optional "+" (always show a sign), an optional "0" (keep leading
// zeros), the total width W and optionally "." and the number of decimals D
// ("02", "3", "4.1", "7.2" ...). The output is exactly W characters without
// a terminator; a value too large for its integer field shows "*" followed
// by the last digits that fit.
#pragma once
#include <cstdint>

namespace ostrel {

// Widths beyond this are cut to it, so a caller's buffer of this size always
// holds the text.
constexpr int kMaxFixedWidth = 20;

// Writes exactly W characters of value into output; result W.
int FormatFixedNumber(double value, const char* code, char* output);
// n digits with leading zeros; a value with more digits shows "*" and its
// last n - 1 digits. A negative value counts as 0.
void FormatFixedInteger(int32_t value, int n, char* output);
int FormatFixedInt(int32_t value, const char* code, char* output);
int FormatFixedShort(int16_t value, const char* code, char* output);

}  // namespace ostrel
