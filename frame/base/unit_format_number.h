// The fixed-width number formatter behind every number the screens, data
// fields, NMEA sentences and grids print. A format code is an optional "%",
// an optional "+" (always show a sign), an optional "0" (keep leading
// zeros), the total width W and optionally "." and the number of decimals D
// ("02", "3", "4.1", "7.2" ...). The output is exactly W characters without
// a terminator; a value too large for its integer field shows "*" followed
// by the last digits that fit.
//
// Also the rounding of a value that a file or sentence carries to a reader
// with a range (RoundInside): what is written reads back.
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

// The values a reader of a file or sentence accepts: low to high, each end
// taken unless it is excluded.
struct AcceptedRange {
  double low = 0.0;
  double high = 0.0;
  bool lowExcluded = false;
  bool highExcluded = false;

  bool Holds(double value) const {
    return (lowExcluded ? value > low : value >= low) && (highExcluded ? value < high : value <= high);
  }
};

// Decimals RoundInside takes; more count as this many.
constexpr int kMostRoundedDecimals = 9;

// value rounded to `decimals` decimals (halves away from zero) for a reader
// that accepts `range`. A value the range holds rounds to one it holds: at
// an edge, where the nearest rounded value would lie outside, it rounds
// toward the inside instead (then up to one step off, not half of one). A
// value outside the range, or not a number, rounds as usual.
double RoundInside(double value, int decimals, const AcceptedRange& range);

}  // namespace ostrel
