/*
 * Holds the built-in state abbreviations and fills a StateList from them or from a map's own text.
 * Parse picks the source before it reads a token, so a list never mixes the two.
 */
#include "mapdb/config/mapset/state_list.h"

#include <iterator>

#include "mapdb/config/reader/config_source.h"

namespace ostrel {
namespace {

// Codes 1 to 74 in order.
constexpr std::string_view kBuiltInStates[] = {
    "AL", "AK", "",   "AZ", "AR", "CA", "",   "CO",  "CT",  "DE",  "DC",  "FL", "GA", "",   "HI",
    "ID", "IL", "IN", "IA", "KS", "KY", "LA", "ME",  "MD",  "MA",  "MI",  "MN", "MS", "MO", "MT",
    "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND",  "OH",  "OK",  "OR",  "PA", "",   "RI", "SC",
    "SD", "TN", "TX", "UT", "VT", "VA", "",   "WA",  "WV",  "WI",  "WY",  "",   "",   "",   "AS",
    "AUT", "BEL", "SZ", "UK", "IR", "FRA", "GM", "ITA", "SP", "PO", "LUX", "NL", "SW", "DNK"};
static_assert(std::size(kBuiltInStates) == kBuiltInStateLast - kBuiltInStateFirst + 1);

// The table has an empty code between GA and HI that this text lacks. Taken token by token, such a
// text would put HI one code too low, so Parse swaps in the table.
constexpr std::string_view kBuiltInMarker = "CO CT DE DC FL GA HI";

}  // namespace

std::string_view BuiltInStateAbbreviation(int32_t code) {
  if (code < kBuiltInStateFirst || code > kBuiltInStateLast) return {};
  return kBuiltInStates[code - kBuiltInStateFirst];
}

void StateList::SetBuiltIn() {
  First = kBuiltInStateFirst;
  Last = kBuiltInStateLast;
  BuiltIn = 1;
  Abbreviations.assign(std::begin(kBuiltInStates), std::end(kBuiltInStates));
}

void StateList::Parse(std::string_view text, int16_t first, int16_t last) {
  Abbreviations.clear();
  // Worked out in 32 bits, so -32768..32767 gives 65536 and is refused instead of wrapping.
  const int32_t span = int32_t(last) - first + 1;
  if (text.empty() || text.find(kBuiltInMarker) != std::string_view::npos || span < 1 || span > kMaxStateListCodes) {
    SetBuiltIn();
    return;
  }
  First = first;
  Last = last;
  BuiltIn = 0;
  const size_t codes = size_t(span);
  size_t i = 0;
  while (Abbreviations.size() < codes) {
    while (i < text.size() && IsConfigBlank(text[i])) ++i;
    if (i >= text.size()) break;
    size_t end = i;
    while (end < text.size() && !IsConfigBlank(text[end])) ++end;
    std::string_view token = text.substr(i, end - i);
    // The quote form keeps a place for a code without a name: for codes 5 to 7, AA "" CC leaves 6
    // empty and CC at 7.
    if (!Abbreviations.empty() && token.front() == '"') token = {};
    Abbreviations.emplace_back(token);
    i = end;
  }
}

}  // namespace ostrel
