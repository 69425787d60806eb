// The caption line at the top of a screen or box: the kit's title bar with a
// white rule along its bottom row, which its text stays above (with the
// Japanese fonts, whose glyphs fill their cell, the bar is a row taller).
// Style bit 0x80 centres the title whatever bits 0x20 and 0x40 say; 0x800
// adds the close button (id 1000). The bar keeps its own copy of the text,
// so a caller's buffer may go away.
#pragma once
#include <string>

#include "platform/gui/controls/gui_title_bar.h"

namespace ostrel {

class CaptionBar : public gui::GuiTitleBar {
 public:
  static constexpr uint16_t kStylePlain = 1;
  static constexpr uint16_t kStyleCentred = 128;
  static constexpr uint16_t kStyleClose = 2049;

  CaptionBar(const char* text, uint16_t style);
  void SetText(const char* text);
  void Draw() override;

 private:
  std::string text_;
};

}  // namespace ostrel
