// The map set's list of state abbreviations: the abbreviation of state code
// v (First <= v <= Last) is Abbreviations[v - First]. The built-in list
// holds codes 1 to 74: the US FIPS state codes with their postal
// abbreviations (codes naming no state are empty) and a few European
// countries from 61 on.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

inline constexpr int16_t kBuiltInStateFirst = 1;
inline constexpr int16_t kBuiltInStateLast = 74;
// The most codes a map's list may span; a longer span takes the built-in
// list.
inline constexpr int32_t kMaxStateListCodes = 256;

// The built-in abbreviation of a code ("" for codes naming no state and
// codes outside 1..74).
std::string_view BuiltInStateAbbreviation(int32_t code);

struct StateList {
  int16_t First = 0;
  int16_t Last = -1;
  int16_t BuiltIn = 0;
  // The codes the list text holds; the codes after them are empty.
  std::vector<std::string> Abbreviations;

  // The abbreviation of a code, or null outside First..Last.
  const std::string* Find(uint16_t code) const {
    static const std::string kNone;
    if (int32_t(code) < First || int32_t(code) > Last) return nullptr;
    size_t k = size_t(int32_t(code) - First);
    return k < Abbreviations.size() ? &Abbreviations[k] : &kNone;
  }

  // Fills the list from an ABB_LIST text for the codes first..last: the
  // blank-separated tokens in order (a token after the first that starts
  // with a double quote is empty). The built-in list is taken instead when
  // the text is empty, holds "CO CT DE DC FL GA HI", last < first or the
  // span holds more than kMaxStateListCodes codes.
  void Parse(std::string_view text, int16_t first, int16_t last);
  void SetBuiltIn();
};

}  // namespace ostrel
