// What several navigation pages share: the brush of their drawings, the
// pattern of their dotted lines, whether a position is there to show, and
// the trip odometer.
#pragma once
#include <cstdint>

#include "frame/base/atomic_section.h"
#include "frame/base/status_flags.h"
#include "navigation/fix/position_fix.h"
#include "platform/gui/base/gui_types.h"

namespace ostrel {

// The pattern of the pages' dotted lines: two pixels on, two off.
inline constexpr uint32_t kDottedLinePattern = 0x66666666;

constexpr gui::GuiBrush Brush(gui::GuiColor line, gui::GuiColor fill, bool filled) {
  return gui::GuiBrush{line, fill, uint8_t(filled ? gui::kBrushFill : 0)};
}

inline bool PositionAvailable() { return (StatusFlags().load() & kStatusPositionAvailable) != 0; }

// The trip odometer of the current fix, metres.
inline double TripOdometerMetres() {
  AtomicSection atomic;
  return GetCurrentFixBlock().tripOdometer;
}

}  // namespace ostrel
