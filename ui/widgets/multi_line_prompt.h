// A prompt whose text breaks into lines at '$', each line aligned on its own
// (style 0x40 left, 0x20 right, else centred); style 0x100 adds a line along
// the bottom row. Framed dark grey and drawn black while focused, framed in
// the background colour and drawn grey otherwise.
#pragma once
#include <cstdint>

#include "platform/gui/controls/gui_prompt.h"

namespace ostrel {

class MultiLinePrompt : public gui::GuiPrompt {
 public:
  static constexpr char kLineBreak = '$';
  static constexpr int kMaxLineBytes = 95;
  static constexpr uint16_t kStyleBottomLine = 0x0100;

  MultiLinePrompt(const gui::GuiRect& rect, const char* text, uint16_t id, uint16_t style);

  void Draw() override;
};

}  // namespace ostrel
