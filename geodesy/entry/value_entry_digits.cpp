/*
 * Checks that a text is long enough and well formed before any digits are converted, so the
 * parsers can address groups by fixed position.
 */
#include "geodesy/entry/value_entry_digits.h"

#include <cstring>

#include "geodesy/digits/digit_readers.h"

namespace ostrel {

bool EntryTextHasLength(const char* text, size_t n) {
  return text != nullptr && n < kEntryTextBytes && strnlen(text, n) == n;
}

bool ReadDigitGroup(const char* text, int32_t at, int32_t n, uint32_t& value) {
  if (at < 0 || n <= 0 || !EntryTextHasLength(text, static_cast<size_t>(at + n))) return false;
  bool inDigits = false;
  for (int32_t i = at; i < at + n; ++i) {
    const char c = text[i];
    const bool digit = c >= '0' && c <= '9';
    // Blanks count only before the first digit: " 12" passes, "1 2" does not.
    if (!digit && (c != ' ' || inDigits)) return false;
    inDigits = inDigits || digit;
  }
  value = ParseDecimalDigits(text + at, n);
  return true;
}

}  // namespace ostrel
