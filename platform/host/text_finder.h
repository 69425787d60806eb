// Finding a text on the 240 x 320 display by its look: the text is drawn in a
// font on a scratch display and its glyph pattern is searched for on the
// screen in any pair of colours (glyph pixels of one colour, the rest of its
// box another), so it is found in a title bar, a highlighted row or on the
// map alike. The script's "until MS text ..." step and the tests that judge
// snapshots by their content look for texts this way.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/base/gui_types.h"

namespace ostrel::host {

// Makes the scratch display the patterns are drawn on, if it is not there
// yet (a script player does so when it is made, before the program has
// opened anything: the display's memory is written once when it is made,
// and given back after each pattern).
void PrepareTextPatterns();

class TextPattern {
 public:
  TextPattern(const char* text, const gui::GuiFont* font);
  // pixels: 240 x 320 RGB values, row by row (a snapshot or a display's
  // surface). True when the text's glyphs lie inside the area.
  bool FoundIn(const uint32_t* pixels, const gui::GuiRect& area) const;
  bool FoundIn(const uint32_t* pixels) const;

 private:
  int width_ = 0;   // 0: the font draws nothing of the text
  int height_ = 0;  // the rows that carry ink
  std::vector<uint8_t> ink_;  // 1 for a glyph pixel, row by row
  // The first glyph pixel and the first other pixel (offsets into ink_):
  // where their colours are the same the text cannot lie.
  int firstInk_ = 0;
  int firstBack_ = -1;
};

// The text in one of the kit's built-in Latin fonts (the fonts the program's
// screens draw with in every language but Japanese).
class AnyFontText {
 public:
  explicit AnyFontText(const std::string& text);
  bool FoundIn(const uint32_t* pixels, const gui::GuiRect& area) const;
  bool FoundIn(const uint32_t* pixels) const;

 private:
  std::vector<TextPattern> patterns_;
};

}  // namespace ostrel::host
