// The two zoom-limit tables of the map set, indexed by the map detail
// setting (0 Highest .. 4 Lowest): the first limits the layers of
// additional maps, the second decides the low-zoom state.
#pragma once
#include <array>
#include <cstdint>

#include "mapdb/config/map/layer_record.h"

namespace ostrel {

using ZoomLimitTable = std::array<uint8_t, kMapDetailCount>;

// Copy the built-in values in: 9, 8, 7, 7, 7 and 11, 10, 10, 10, 10.
void ResetZoomLimitTable();
void ResetSecondZoomLimitTable();
ZoomLimitTable& GetFirstZoomLimitTable();
ZoomLimitTable& GetSecondZoomLimitTable();

}  // namespace ostrel
