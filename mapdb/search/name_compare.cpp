/*
 * Compares names regardless of case by folding both sides byte by byte, and steps through initial
 * letters in either direction.
 */
#include "mapdb/search/name_compare.h"

#include <algorithm>

#include "platform/storage/code_page.h"

namespace ostrel {
namespace {

unsigned char FoldedAt(std::string_view text, size_t i) {
  // Past its end a text reads as 0, so a name sorts before any longer one it begins.
  return i < text.size() ? storage::FoldUpperCp1252(static_cast<unsigned char>(text[i])) : 0;
}

}  // namespace

int CompareUpperCaseN(std::string_view a, std::string_view b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const unsigned char ca = FoldedAt(a, i);
    const unsigned char cb = FoldedAt(b, i);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

int CompareUpperCase(std::string_view a, std::string_view b) {
  return CompareUpperCaseN(a, b, std::max(a.size(), b.size()) + 1);
}

char NextInitialLetter(char c, int direction) {
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  // Bytes from 128 up are negative here, so a step back from them gives 'Z'.
  const signed char s = static_cast<signed char>(c);
  if (direction == 1) return s < 'Z' ? char(s + 1) : ' ';
  if (direction == -1) return s <= ' ' ? 'Z' : char(s - 1);
  return c;
}

}  // namespace ostrel
