// The map pages hand every kit message they receive to HandleHardwareKey:
// the arrow keys and Home, End, Page up and Page down (the diagonals) move
// the map cursor, which then reports its new screen position to the window
// on top (kit message 41, merged, x in the low and y in the high 16 bits).
// GUI thread only.
#pragma once
#include <cstdint>

#include "platform/gui/base/gui_message.h"

namespace ostrel {

// The map-cursor command of a kit key (low byte the vertical or single
// direction, high byte the horizontal part of a diagonal); 0 for a key that
// moves nothing.
uint16_t MapCursorCommandOfKey(int key);

void HandleHardwareKey(const gui::GuiMessage& message);

}  // namespace ostrel
