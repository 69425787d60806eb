#include "tests/support/shown_text.h"

#include <algorithm>

#include "platform/gui/display.h"

namespace ostrel::testing {

bool ShowsTextIn(const uint32_t* shot, const gui::GuiRect& area, const char* text, const gui::GuiFont* font) {
  gui::GuiDisplay display;
  display.FillRect(display.ScreenRect(), gui::kColorWhite);
  display.DrawText(0, 0, text, gui::GuiBrush{gui::kColorBlack, gui::kColorWhite, 0}, font);
  const int w = display.TextWidth(text, font);
  // The rows that carry ink: the empty rows of the text's box may lie under
  // other drawing (a caption's rule).
  int first = display.TextHeight(font), last = -1;
  for (int y = 0; y < display.TextHeight(font); ++y)
    for (int x = 0; x < w; ++x)
      if (display.GetPixel(x, y) == gui::kColorBlack) {
        first = std::min(first, y);
        last = std::max(last, y);
      }
  const int h = last - first + 1;
  if (!shot || w <= 0 || h <= 0) return false;
  std::vector<bool> ink(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ink[size_t(y) * w + x] = display.GetPixel(x, first + y) == gui::kColorBlack;
  const int left = std::max<int>(area.left, 0), top = std::max<int>(area.top, 0);
  const int right = std::min<int>(area.right, gui::kScreenWidth - 1);
  const int bottom = std::min<int>(area.bottom, gui::kScreenHeight - 1);
  for (int oy = top; oy + h - 1 <= bottom; ++oy)
    for (int ox = left; ox + w - 1 <= right; ++ox) {
      bool haveInk = false, haveBack = false, match = true;
      uint32_t inkColour = 0, backColour = 0;
      for (int y = 0; y < h && match; ++y)
        for (int x = 0; x < w && match; ++x) {
          const uint32_t c = shot[(oy + y) * gui::kScreenWidth + ox + x];
          bool& have = ink[size_t(y) * w + x] ? haveInk : haveBack;
          uint32_t& colour = ink[size_t(y) * w + x] ? inkColour : backColour;
          if (!have) {
            have = true;
            colour = c;
          }
          match = c == colour && !(haveInk && haveBack && inkColour == backColour);
        }
      if (match && haveInk && haveBack && inkColour != backColour) return true;
    }
  return false;
}

bool ShowsText(const uint32_t* shot, const char* text, const gui::GuiFont* font) {
  return ShowsTextIn(shot, gui::GuiRect(0, 0, gui::kScreenWidth - 1, gui::kScreenHeight - 1), text, font);
}

bool ShowsText(const std::vector<uint32_t>& shot, const char* text, const gui::GuiFont* font) {
  if (shot.size() != size_t(gui::kScreenWidth) * gui::kScreenHeight) return false;
  return ShowsText(shot.data(), text, font);
}

bool ShowsTextIn(const std::vector<uint32_t>& shot, const gui::GuiRect& area, const char* text,
                 const gui::GuiFont* font) {
  if (shot.size() != size_t(gui::kScreenWidth) * gui::kScreenHeight) return false;
  return ShowsTextIn(shot.data(), area, text, font);
}

}  // namespace ostrel::testing
