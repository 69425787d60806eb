// How the fixture writers sort names: by the upper-case form of the name as
// the index compares it (at most 41 characters), each byte folded through
// the code page 1252 table generated from Python's codec
// (cp1252_upper.inc), and the 39 classes of an initial character.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::mapwrite {

inline constexpr size_t kSortKeyChars = 41;

struct Cp1252Entry {
  uint8_t upper;
  uint8_t initialClass;
};

// The generated table, one entry per byte.
const Cp1252Entry& Cp1252(uint8_t byte);

// The name up to the first of `ends` (or its end), cut at 41 characters,
// folded to upper case.
std::string NameSortKey(std::string_view stored, std::string_view ends);
// The initial class of a sort key (class 0 for an empty key).
int KeyClass(std::string_view key);

// The letter-index starts of names in sorted order, numbered from first:
// per class the record of its first name, 0 when none.
void LetterStarts(const std::vector<std::string>& sortedKeys, uint32_t first, uint32_t (&starts)[39]);

}  // namespace ostrel::mapwrite
