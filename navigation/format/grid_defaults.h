// Default positions and display names of the grids: a position inside each
// grid's area (WGS 84, radians) for a screen that has no position yet, and
// the grid's name as the grid list shows it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "frame/texts/text_id.h"
#include "navigation/fix/position_fix.h"

namespace ostrel {

constexpr size_t kGridNameBytes = 64;

// A position record with the grid's name behind it (144 bytes).
struct GridDefaultRecord {
  PositionFix position;
  char name[kGridNameBytes];
};
static_assert(sizeof(GridDefaultRecord) == 144);
static_assert(offsetof(GridDefaultRecord, name) == 80);

// Writes latitude, longitude, height 0 and the name (cleared, then the text
// of the current language; empty for a grid without a name). Every other
// field keeps its value. formatSlot 4 or 6 reads the zones of position
// format 2, any other value those of format 1.
void GetGridDefaultPosition(int32_t grid, int32_t formatSlot, GridDefaultRecord& record);

// The UI message of a grid's display name; nothing when it has none.
std::optional<TextId> GridDisplayNameMessage(int32_t grid);

}  // namespace ostrel
