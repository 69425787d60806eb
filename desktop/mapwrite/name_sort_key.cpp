#include "desktop/mapwrite/name_sort_key.h"

#include <vector>

namespace ostrel::mapwrite {

const Cp1252Entry& Cp1252(uint8_t byte) {
  static const Cp1252Entry kTable[256] = {
#include "desktop/mapwrite/cp1252_upper.inc"
  };
  return kTable[byte];
}

std::string NameSortKey(std::string_view stored, std::string_view ends) {
  std::string key;
  for (char c : stored) {
    if (ends.find(c) != std::string_view::npos || key.size() == kSortKeyChars) break;
    key.push_back(char(Cp1252(uint8_t(c)).upper));
  }
  return key;
}

int KeyClass(std::string_view key) { return key.empty() ? 0 : Cp1252(uint8_t(key[0])).initialClass; }

void LetterStarts(const std::vector<std::string>& sortedKeys, uint32_t first, uint32_t (&starts)[39]) {
  for (uint32_t& s : starts) s = 0;
  for (size_t i = 0; i < sortedKeys.size(); ++i) {
    uint32_t& start = starts[KeyClass(sortedKeys[i])];
    if (start == 0) start = first + uint32_t(i);
  }
}

}  // namespace ostrel::mapwrite
