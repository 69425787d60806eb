// Finding a text on the 240 x 320 display by its look: the text is drawn in
// the font on a scratch display and its glyph pattern is searched for, in any
// pair of colours (glyph pixels of one colour, the rest of its box another).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gui/base/gui_types.h"

namespace ostrel::testing {

// pixels: 240 x 320 RGB values, row by row (a snapshot or a display's
// surface).
bool ShowsText(const uint32_t* pixels, const char* text, const gui::GuiFont* font);
bool ShowsText(const std::vector<uint32_t>& pixels, const char* text, const gui::GuiFont* font);
// The same, with the glyphs lying inside an area of the screen.
bool ShowsTextIn(const uint32_t* pixels, const gui::GuiRect& area, const char* text, const gui::GuiFont* font);
bool ShowsTextIn(const std::vector<uint32_t>& pixels, const gui::GuiRect& area, const char* text,
                 const gui::GuiFont* font);

}  // namespace ostrel::testing
