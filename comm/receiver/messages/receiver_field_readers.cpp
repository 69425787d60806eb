/*
 * Turns frame bytes and text into numbers. The text readers build on one another, each passing on
 * the position where the last one stopped, so composite fields are read left to right without
 * copying. They report no errors: missing digits read as 0, and the caller must check ranges and
 * where reading stopped.
 */
#include "comm/receiver/messages/receiver_field_readers.h"

#include <algorithm>

#include "frame/base/time_units.h"
#include "geodesy/digits/digit_readers.h"

namespace ostrel {
namespace {

// The fixed degree width separates degrees from minutes: 4807.038,N with two digits gives 48 +
// 7.038 / 60 = 48.1173. Without a comma the result is positive; a comma is consumed even when no
// hemisphere letter follows.
double ParseDegrees(const char* text, int degreeDigits, const char* hemispheres, const char** end) {
  const char* p = text;
  double degrees = ParseDigits(p, degreeDigits, &p);
  double minutes = ParseDecimal(p, 2, 6, &p);
  double sign = 1.0;
  if (*p == ',') sign = ParseSignChar(p + 1, hemispheres, &p);
  if (end) *end = p;
  return (minutes / 60.0 + degrees) * sign;
}

}  // namespace

void ReverseBytes(void* buffer, size_t n) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  std::reverse(bytes, bytes + n);
}

void CopyReversed(const void* source, void* destination, size_t n) {
  const auto* from = static_cast<const uint8_t*>(source);
  auto* to = static_cast<uint8_t*>(destination);
  // The buffers must not overlap, or bytes would be overwritten before they are read.
  for (size_t i = 0; i < n; ++i) to[i] = from[n - 1 - i];
}

uint32_t ParseDigits(const char* text, int n, const char** end) {
  uint32_t value = 0;
  int i = 0;
  // Nine digits always fit in 32 bits; a longer number can wrap.
  for (; i < n && IsDigit(text[i]); ++i) value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  if (end) *end = text + i;
  return value;
}

double ParseFraction(const char* text, int n, const char** end) {
  if (*text != '.') {
    if (end) *end = text;
    return 0.0;
  }
  double value = 0.0;
  double weight = 0.1;
  int i = 1;
  // With n = 2, .257 gives 0.25 and stops at the 7. A lone point is consumed and gives 0.
  for (; i <= n && IsDigit(text[i]); ++i, weight /= 10.0) value += (text[i] - '0') * weight;
  if (end) *end = text + i;
  return value;
}

double ParseDecimal(const char* text, int n, int m, const char** end) {
  const char* p = text;
  double whole = ParseDigits(p, n, &p);
  double fraction = ParseFraction(p, m, &p);
  if (end) *end = p;
  return whole + fraction;
}

double ParseSignChar(const char* text, const char* signs, const char** end) {
  double sign = 1.0;
  const char* p = text;
  // The NUL test keeps a one-character signs string from matching the end of the text and stepping
  // past it.
  if (*p != '\0' && *p == signs[0]) {
    sign = -1.0;
    ++p;
  } else if (*p != '\0' && *p == signs[1]) {
    ++p;
  }
  if (end) *end = p;
  return sign;
}

double ParseSignedDecimal(const char* text, int n, int m, const char** end) {
  const char* p = text;
  double sign = ParseSignChar(p, "-+", &p);
  return sign * ParseDecimal(p, n, m, end);
}

double ParseTimeOfDay(const char* text, const char** end) {
  const char* p = text;
  uint32_t hours = ParseDigits(p, 2, &p);
  uint32_t minutes = ParseDigits(p, 2, &p);
  double seconds = ParseDecimal(p, 2, 2, &p);
  if (end) *end = p;
  // 123519.50 gives 43200 + 2100 + 19.5 = 45319.5.
  return hours * double(kSecondsPerHour) + minutes * 60.0 + seconds;
}

// The first hemisphere letter is the negative one.
double ParseLatitude(const char* text, const char** end) { return ParseDegrees(text, 2, "SN", end); }

double ParseLongitude(const char* text, const char** end) { return ParseDegrees(text, 3, "WE", end); }

uint32_t ParseHex(const char* text, int n, const char** end) {
  uint32_t value = 0;
  int i = 0;
  for (; i < n; ++i) {
    char c = text[i];
    int digit = IsDigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    // Lower-case letters end the number too.
    if (digit < 0) break;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  if (end) *end = text + i;
  return value;
}

}  // namespace ostrel
