/*
 * Compares an entered text with its mask position by position, treating each unbroken run of 'n'
 * as one number, and hands digit groups to the decimal reader. The check has to come first,
 * because the reader takes its start and count on trust.
 */
#include "geodesy/grids/grid_entry_text.h"

#include <cstring>

#include "geodesy/digits/digit_readers.h"
#include "geodesy/grids/grid_types.h"

namespace ostrel {
namespace {

// Positions [from, to) of a digit run: blanks, then at least one digit.
bool DigitRunFits(const char* text, size_t from, size_t to) {
  size_t i = from;
  while (i < to && text[i] == ' ') ++i;
  // Blanks alone are refused: "  12" fits four positions, "1  2" and "    " do not.
  if (i == to) return false;
  for (; i < to; ++i)
    if (!IsDigit(text[i])) return false;
  return true;
}

}  // namespace

bool TextFitsMask(const char* text, const char* mask) {
  if (text == nullptr || mask == nullptr) return false;
  // The bounded length keeps an unterminated buffer from being read past its end.
  const size_t length = strnlen(mask, kGridLineBytes);
  if (strnlen(text, kGridLineBytes) != length) return false;
  size_t i = 0;
  while (i < length) {
    if (mask[i] == 'n') {
      size_t end = i;
      while (end < length && mask[end] == 'n') ++end;
      if (!DigitRunFits(text, i, end)) return false;
      i = end;
      continue;
    }
    if (mask[i] == 'a' && !(text[i] >= 'A' && text[i] <= 'Z')) return false;
    ++i;
  }
  return true;
}

uint32_t ReadDigitGroup(const char* text, int start, int n) {
  return ParseDecimalDigits(text + start, n);
}

}  // namespace ostrel
