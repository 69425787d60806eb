/*
 * Keeps three bytes private to this file and hands out references, through which callers both read
 * and set them.
 */
#include "screens/nav/state/map_page_flags.h"

namespace ostrel {
namespace {

uint8_t screenActive = 0;
uint8_t stripShown = 0;
uint8_t cursorMode = 0;

}  // namespace

uint8_t& MapScreenActive() { return screenActive; }
uint8_t& MapPageStripShown() { return stripShown; }
uint8_t& MapPageCursorMode() { return cursorMode; }

}  // namespace ostrel
