// The map page's program-wide bytes, which the menu and the map screens
// read and write:
//  - MapScreenActive: a map screen is on top and drives the map work;
//  - MapPageStripShown: the map page shows its data strip;
//  - MapPageCursorMode: the map page is in cursor mode.
// All start clear. So far no map page sets them: they stay as the callers
// leave them.
#pragma once
#include <cstdint>

namespace ostrel {

uint8_t& MapScreenActive();
uint8_t& MapPageStripShown();
uint8_t& MapPageCursorMode();

}  // namespace ostrel
