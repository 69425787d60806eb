/*
 * Brings four overloads down to one glyph search: the whole-screen forms pass the display's
 * inclusive bounds, and the vector forms check the size before handing on a bare pointer.
 */
#include "tests/support/shown_text.h"

#include "platform/host/text_finder.h"

namespace ostrel::testing {

bool ShowsTextIn(const uint32_t* shot, const gui::GuiRect& area, const char* text, const gui::GuiFont* font) {
  return host::TextPattern(text, font).FoundIn(shot, area);
}

bool ShowsText(const uint32_t* shot, const char* text, const gui::GuiFont* font) {
  return ShowsTextIn(shot, gui::GuiRect(0, 0, gui::kScreenWidth - 1, gui::kScreenHeight - 1), text, font);
}

bool ShowsText(const std::vector<uint32_t>& shot, const char* text, const gui::GuiFont* font) {
  // A bare pointer carries no length, so a shot of other than 240 x 320 = 76800 pixels, an empty
  // one included, counts as not showing the text.
  if (shot.size() != size_t(gui::kScreenWidth) * gui::kScreenHeight) return false;
  return ShowsText(shot.data(), text, font);
}

bool ShowsTextIn(const std::vector<uint32_t>& shot, const gui::GuiRect& area, const char* text,
                 const gui::GuiFont* font) {
  if (shot.size() != size_t(gui::kScreenWidth) * gui::kScreenHeight) return false;
  return ShowsTextIn(shot.data(), area, text, font);
}

}  // namespace ostrel::testing
