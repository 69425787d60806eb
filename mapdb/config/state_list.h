// The map set's list of state abbreviations: the abbreviation of state code
// v (First <= v <= Last) is Abbreviations[v - First].
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

struct StateList {
  int16_t First = 0;
  int16_t Last = -1;
  std::vector<std::string> Abbreviations;

  // The abbreviation of a code, or null outside the list.
  const std::string* Find(uint16_t code) const {
    if (int32_t(code) < First || int32_t(code) > Last) return nullptr;
    size_t k = size_t(int32_t(code) - First);
    return k < Abbreviations.size() ? &Abbreviations[k] : nullptr;
  }
};

}  // namespace ostrel
