// A push button showing a text, centred, in its font (the default text font
// when made without one). Sends the clicked signal 8; style 0x8000 enables it.
#pragma once
#include "platform/gui/core/gui_button.h"
#include "platform/gui/controls/gui_text_part.h"

namespace ostrel::gui {

class GuiTextButton : public GuiButton {
 public:
  GuiTextButton(const GuiRect& rect, const char* text, uint16_t id = 0, uint16_t style = kStyleEnabled,
                const GuiFont* font = nullptr);

  void SetText(const char* text) { text_.Set(text, true); }
  const char* Text() const { return text_.Get(); }
  void SetFont(const GuiFont* font) { text_.SetFont(font); }
  const GuiFont* Font() const { return text_.Font(); }
  void Draw() override;

 protected:
  GuiTextPart text_;
};

}  // namespace ostrel::gui
