// The state abbreviation of a five-digit US zip code, from the table of the
// first zip code of each state's ranges.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace ostrel {

struct ZipRangeStart {
  uint32_t start;  // the range holds from here up to the next row's start
  uint8_t state;   // built-in state code
};

// The abbreviation for a zip code text of at most 5 characters (its leading
// digits give the value); the empty text for longer texts and for values
// below the first start.
std::string_view StateForZip(std::string_view zip);

// The table's rows, starts ascending.
std::span<const ZipRangeStart> ZipRangeTable();

}  // namespace ostrel
