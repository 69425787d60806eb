/*
 * Folds stored names to upper-case keys through a 256-entry table and, from keys already in order,
 * finds the first record of each initial class.
 */
#include "desktop/mapwrite/name_sort_key.h"

#include <algorithm>
#include <vector>

namespace ostrel::mapwrite {

const Cp1252Entry& Cp1252(uint8_t byte) {
  static const Cp1252Entry kTable[256] = {
#include "desktop/mapwrite/cp1252_upper.inc"
  };
  return kTable[byte];
}

std::string NameSortKey(std::string_view stored, std::string_view ends) {
  // Up to the first end character, at most kSortKeyChars of them.
  const size_t most = std::min(stored.size(), kSortKeyChars);
  size_t n = 0;
  while (n < most && std::find(ends.begin(), ends.end(), stored[n]) == ends.end()) ++n;
  std::string key(n, '\0');
  for (size_t i = 0; i < n; ++i) key[i] = char(Cp1252(uint8_t(stored[i])).upper);
  return key;
}

int KeyClass(std::string_view key) { return key.empty() ? 0 : Cp1252(uint8_t(key[0])).initialClass; }

// Since 0 marks a class with no name yet, first must be at least 1; with first 1, a class first
// met at index 4 gets 5, and later names leave it alone.
void LetterStarts(const std::vector<std::string>& sortedKeys, uint32_t first, uint32_t (&starts)[39]) {
  for (uint32_t& s : starts) s = 0;
  for (size_t i = 0; i < sortedKeys.size(); ++i) {
    uint32_t& start = starts[KeyClass(sortedKeys[i])];
    if (start == 0) start = first + uint32_t(i);
  }
}

}  // namespace ostrel::mapwrite
