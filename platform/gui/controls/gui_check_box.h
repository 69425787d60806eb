// A check box: a small box, checked or not, followed by a text. ENTER while
// it has the focus, or a pen tap, toggles it. Style 0x8000 lets it take the
// focus; a focused check box shows its text in the focus colours. Each
// toggle by the user sends the clicked signal 8 to the parent (SetChecked
// sends none).
#pragma once
#include "platform/gui/controls/gui_text_part.h"
#include "platform/gui/core/gui_widget.h"

namespace ostrel::gui {

class GuiCheckBox : public GuiWidget {
 public:
  GuiCheckBox(const GuiRect& rect, const char* text, uint16_t id = 0, uint16_t style = kStyleEnabled | kFrameNone,
              bool checked = false, const GuiFont* font = nullptr);

  bool IsChecked() const { return checked_; }
  void SetChecked(bool checked, bool redraw = true);
  void Toggle();
  void SetText(const char* text) { text_.Set(text, true); }
  const char* Text() const { return text_.Get(); }
  void SetFont(const GuiFont* font) { text_.SetFont(font); }
  void SetStyle(uint16_t style) override;

  int Message(const GuiMessage& message) override;
  void Draw() override;

 private:
  GuiTextPart text_;
  bool checked_;
};

}  // namespace ostrel::gui
