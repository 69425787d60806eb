/*
 * Finds the state of a zip code in a built-in table of range starts. The leading digits become a
 * number, the last row starting at or below it gives a state code, and the state list turns that
 * into an abbreviation.
 */
#include "mapdb/search/state_for_zip.h"

#include <iterator>

#include "mapdb/config/mapset/state_list.h"

namespace ostrel {
namespace {

// The first zip code of each range and the state code that holds from it.
// The last row is Alaska's (code 2): its zip codes run from 99501 to 99999.
constexpr ZipRangeStart kZipRanges[] = {
    {1, 2}, {12, 6}, {87, 12}, {116, 22}, {125, 23}, {152, 24}, {159, 25}, {160, 27}, {168, 33}, {188, 48},
    {190, 50}, {195, 53}, {197, 4}, {198, 2}, {199, 4}, {203, 6}, {219, 8}, {220, 6}, {222, 12}, {236, 16},
    {238, 22}, {241, 27}, {243, 28}, {246, 30}, {250, 35}, {255, 40}, {257, 41}, {266, 49}, {267, 53},
    {276, 30}, {277, 53}, {278, 41}, {279, 16}, {280, 32}, {281, 16}, {282, 49}, {284, 50}, {285, 36},
    {286, 37}, {287, 2}, {401, 36}, {1001, 25}, {2801, 44}, {3031, 33}, {3901, 23}, {5001, 50}, {5501, 25},
    {5601, 50}, {6001, 9}, {6390, 36}, {6401, 9}, {7001, 34}, {10001, 36}, {15001, 42}, {19701, 10},
    {20001, 11}, {20040, 51}, {20042, 11}, {20101, 51}, {20201, 11}, {20331, 24}, {20332, 11}, {20335, 24},
    {20336, 11}, {20601, 24}, {22001, 51}, {24701, 54}, {27006, 37}, {29001, 45}, {30001, 13}, {32004, 12},
    {35004, 1}, {37010, 47}, {38601, 28}, {39901, 13}, {40003, 21}, {43001, 39}, {46001, 18}, {48001, 26},
    {50001, 19}, {53001, 55}, {55001, 27}, {57001, 46}, {58001, 38}, {59001, 30}, {60001, 17}, {63001, 29},
    {66002, 20}, {68001, 31}, {68119, 19}, {68122, 31}, {70001, 22}, {71233, 28}, {71234, 22}, {71601, 5},
    {73001, 40}, {73301, 48}, {73401, 40}, {75001, 48}, {75502, 5}, {75503, 48}, {80001, 8}, {82001, 56},
    {83201, 16}, {84001, 49}, {85001, 4}, {87001, 35}, {88510, 48}, {88901, 32}, {90001, 6}, {96701, 15},
    {97001, 41}, {98001, 53}, {99501, 2},
};
// Rows must stay in ascending order of start, because the lookup stops at the first larger one.
static_assert(std::size(kZipRanges) == 114);

constexpr size_t kZipChars = 5;

}  // namespace

std::span<const ZipRangeStart> ZipRangeTable() { return kZipRanges; }

std::string_view StateForZip(std::string_view zip) {
  const size_t end = zip.find('\0');
  if (end != std::string_view::npos) zip = zip.substr(0, end);
  // Longer texts, such as a zip code with an extension, give an empty result. This also keeps
  // value at 99999 or less.
  if (zip.size() > kZipChars) return {};
  uint32_t value = 0;
  for (char c : zip) {
    // 12a counts as 12. A text without leading digits gives 0, which lies below the first start
    // and finds no state.
    if (c < '0' || c > '9') break;
    value = value * 10 + uint32_t(c - '0');
  }
  const ZipRangeStart* row = nullptr;
  // For 90210 the last row passed starts at 90001, since the next start, 96701, ends the loop; the
  // state code is 6.
  for (const ZipRangeStart& r : kZipRanges) {
    if (r.start > value) break;
    row = &r;
  }
  return row != nullptr ? BuiltInStateAbbreviation(row->state) : std::string_view{};
}

}  // namespace ostrel
