#include "frame/base/unit_format_number.h"

#include <algorithm>
#include <cmath>

namespace ostrel {
namespace {

// Magnitudes beyond this are held at it (the text overflows anyway).
constexpr double kLargestMagnitude = 1e15;

struct FormatCode {
  bool sign = false;
  bool zeros = false;
  bool point = false;
  int width = 0;
  int decimals = 0;
};

int ReadNumber(const char*& p) {
  int n = 0;
  while (*p >= '0' && *p <= '9') {
    if (n < kMaxFixedWidth) n = n * 10 + (*p - '0');
    ++p;
  }
  return n;
}

FormatCode ReadCode(const char* p) {
  FormatCode code;
  if (p == nullptr) return code;
  if (*p == '%') ++p;
  if (*p == '+') code.sign = true, ++p;
  if (*p == '0') code.zeros = true, ++p;
  code.width = ReadNumber(p);
  if (*p == '.') {
    ++p;
    code.point = true;
    code.decimals = ReadNumber(p);
  }
  if (code.width > kMaxFixedWidth) code.width = kMaxFixedWidth;
  // The point and the decimals must fit in the width.
  if (code.point && code.width < 1) code.point = false;
  if (code.point && code.decimals > code.width - 1) code.decimals = code.width - 1;
  if (!code.point) code.decimals = 0;
  return code;
}

// n digits of value, leading zeros, "*" and the last n - 1 digits when the
// value has more digits.
void PutDigits(int64_t value, int n, char* out) {
  if (n <= 0) return;
  if (value < 0) value = 0;
  for (int k = n - 1; k >= 0; --k) {
    out[k] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  if (value != 0) out[0] = '*';
}

int64_t PowerOfTen(int d) {
  int64_t p = 1;
  while (d-- > 0) p *= 10;
  return p;
}

// Blanks the leading zeros of the integer field (never its last digit) and
// puts the sign in the last blank. No sign when nothing was blanked, when
// the field has width 1, or when the integer part is 0 without a point.
void BlankAndSign(char* out, int integerWidth, bool point, char sign) {
  int blanked = 0;
  while (blanked < integerWidth - 1 && out[blanked] == '0') out[blanked++] = ' ';
  if (sign == 0 || blanked == 0 || integerWidth <= 1) return;
  const bool zeroPart = out[integerWidth - 1] == '0' && blanked == integerWidth - 1;
  if (zeroPart && !point) return;
  out[blanked - 1] = sign;
}

}  // namespace

int FormatFixedNumber(double value, const char* codeText, char* output) {
  const FormatCode code = ReadCode(codeText);
  if (code.width <= 0) return 0;
  if (std::isnan(value)) value = 0.0;
  const bool negative = value < 0.0;
  const double magnitude = std::fmin(std::fabs(value), kLargestMagnitude);
  int64_t integer = static_cast<int64_t>(magnitude);
  const int64_t scale = PowerOfTen(code.decimals);
  int64_t fraction = static_cast<int64_t>(double(scale) * (magnitude - double(integer)) + 0.5);
  if (fraction >= scale) ++integer, fraction = 0;
  const int integerWidth = code.width - code.decimals - (code.point ? 1 : 0);
  PutDigits(integer, integerWidth, output);
  if (code.point) {
    output[integerWidth] = '.';
    PutDigits(fraction, code.decimals, output + integerWidth + 1);
  }
  char sign = negative ? '-' : (code.sign ? '+' : 0);
  if (code.zeros) {
    if (sign != 0) output[0] = sign;
  } else {
    BlankAndSign(output, integerWidth, code.point, sign);
  }
  return code.width;
}

void FormatFixedInteger(int32_t value, int n, char* output) {
  PutDigits(value, n > kMaxFixedWidth ? kMaxFixedWidth : n, output);
}

int FormatFixedInt(int32_t value, const char* code, char* output) {
  return FormatFixedNumber(value, code, output);
}

int FormatFixedShort(int16_t value, const char* code, char* output) {
  return FormatFixedNumber(value, code, output);
}

double RoundInside(double value, int decimals, const AcceptedRange& range) {
  const double scale = double(PowerOfTen(decimals < 0 ? 0 : std::min(decimals, kMostRoundedDecimals)));
  const double scaled = value * scale;
  const double nearest = std::round(scaled);
  if (!range.Holds(value) || range.Holds(nearest / scale)) return nearest / scale;
  // The nearest step lies beyond an edge: take the step on this side of it,
  // or the next one in when the scaling itself landed on the edge.
  const bool aboveHigh = !(range.highExcluded ? nearest / scale < range.high : nearest / scale <= range.high);
  const double inward = aboveHigh ? -1.0 : 1.0;
  double steps = aboveHigh ? std::floor(scaled) : std::ceil(scaled);
  if (!range.Holds(steps / scale)) steps += inward;
  // A range narrower than one step holds no rounded value at all.
  return range.Holds(steps / scale) ? steps / scale : nearest / scale;
}

}  // namespace ostrel
