// A static text: one line in its font (the default text font when made
// without one), justified by style bits 0xE0 (0x40 left, 0x20 right, 0x80
// centred; left when none) and centred vertically in the client area.
//
// Style 0x2000 keeps an own copy of the text (else the caller's text is
// shown, and may change under it); 0x4000 paints no background (the parent
// shows through); 0x8000 lets the prompt take the focus. A focused prompt is
// painted in the focus colours (background slot 1, text slot 3) and redrawn
// when the focus comes or goes.
#pragma once
#include "platform/gui/controls/gui_text_part.h"
#include "platform/gui/core/gui_widget.h"

namespace ostrel::gui {

class GuiPrompt : public GuiWidget {
 public:
  // The room between the client area's edge and a left- or right-justified text.
  static constexpr int kTextMargin = 2;

  GuiPrompt(const GuiRect& rect, const char* text, uint16_t id = 0, uint16_t style = kFrameNone | kJustifyLeft,
            const GuiFont* font = nullptr);
  // Sized to the text: as wide as the text plus 4 pixels, as high as the font,
  // plus the frame.
  GuiPrompt(int x, int y, const char* text, uint16_t id = 0, uint16_t style = kFrameNone | kJustifyLeft,
            const GuiFont* font = nullptr);

  void SetText(const char* text) { text_.Set(text, copyText_ || (style_ & kStyleOwnText) != 0); }
  const char* Text() const { return text_.Get(); }
  void SetFont(const GuiFont* font) { text_.SetFont(font); }
  const GuiFont* Font() const { return text_.Font(); }
  void SetStyle(uint16_t style) override;  // 0x8000 sets the tab stop

  int Message(const GuiMessage& message) override;
  void Draw() override;

 protected:
  static GuiRect SizeFromText(int x, int y, const char* text, uint16_t style, const GuiFont* font);
  // For a prompt that is a list row: as high as a row of its font
  // (FontRowHeight) plus the frame, its top kept.
  void FitRowHeight();
  void PaintLine(const char* text, GuiColor textColour);

  GuiTextPart text_;
  bool copyText_ = false;  // keeps a copy whatever the style says
};

}  // namespace ostrel::gui
