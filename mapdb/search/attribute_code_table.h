// The map set's table of coded attribute values: a code between the lowest
// and the highest stands for one text. The map files read so far carry no
// such table, so the map set's stays empty (no code lies in its range)
// until a map reader fills it. GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

struct AttributeCodeTable {
  int32_t lowest = 0;
  int32_t highest = -1;
  std::vector<std::string> texts;  // one per code from the lowest

  bool Contains(int64_t code) const { return code >= lowest && code <= highest; }
  // The code's text, or null outside the range or without a text.
  const char* Text(int64_t code) const {
    if (!Contains(code) || uint64_t(code - lowest) >= texts.size()) return nullptr;
    return texts[size_t(code - lowest)].c_str();
  }
};

// The current map set's code table.
AttributeCodeTable& MapAttributeCodes();

}  // namespace ostrel
