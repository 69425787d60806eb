/*
 * Both readers share one loop and differ only in the base and in the function that turns a
 * character into a digit value, or -1.
 */
#include "geodesy/digits/digit_readers.h"

namespace ostrel {
namespace {

int DecimalValue(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

int HexValue(char c) {
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return DecimalValue(c);
}

template <typename DigitValue>
uint32_t ParseDigits(const char* text, int32_t n, uint32_t base, DigitValue digitValue) {
  uint32_t value = 0;
  bool inDigits = false;
  for (int32_t i = 0; i < n && text[i] != '\0'; ++i) {
    int digit = digitValue(text[i]);
    if (digit < 0) {
      // Non-digits are skipped until a digit has been seen: "N12.5" gives 12.
      if (inDigits) break;
      continue;
    }
    inDigits = true;
    // Unsigned arithmetic wraps, so decimal 4294967296 reads as 0.
    value = value * base + static_cast<uint32_t>(digit);
  }
  return value;
}

}  // namespace

uint32_t ParseDecimalDigits(const char* text, int32_t n) {
  return ParseDigits(text, n, 10, DecimalValue);
}

uint32_t ParseHexDigits(const char* text, int32_t n) { return ParseDigits(text, n, 16, HexValue); }

}  // namespace ostrel
