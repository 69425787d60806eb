// A selectable text row of a list: a prompt whose id is the row's command or
// row number. It keeps a copy of its text. With style 0x8000 it takes the
// focus (a list shows its current row so); a list stretches its rows to its
// width. Sized from its text, a row is as high as a row of its font
// (FontRowHeight) plus its frame. The text and font can be changed in place
// (the row's height follows a new font).
#pragma once
#include "platform/gui/controls/gui_prompt.h"

namespace ostrel::gui {

class GuiTextItem : public GuiPrompt {
 public:
  GuiTextItem(int x, int y, const char* text, uint16_t id = 0,
              uint16_t style = kStyleEnabled | kJustifyLeft | kFrameNone, const GuiFont* font = nullptr);
  GuiTextItem(const GuiRect& rect, const char* text, uint16_t id = 0,
              uint16_t style = kStyleEnabled | kJustifyLeft | kFrameNone, const GuiFont* font = nullptr);

  // A new font; the row takes the font's height.
  void ChangeFont(const GuiFont* font);
};

}  // namespace ostrel::gui
