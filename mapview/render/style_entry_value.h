// The renderer's filter of valued points: whether a range's category of the
// point-of-interest search is shown.
#pragma once
#include <cstdint>

namespace ostrel {

class RecordSearch;

// The shown flag of category `category` of range `range` (both numbers
// from 1); 0 without a search, for range 0 or beyond the ranges, for a
// range that is not shown, and for a category that does not exist.
int16_t GetStyleEntryValue(const RecordSearch* search, uint32_t range, uint32_t category);

}  // namespace ostrel
