// A window's title bar. Added to a GuiDecoratedWindow it lies along the
// window's top edge (inside the frame) and the window's client area starts
// below it.
//
// Height: the font's height + 2, at least 18 (but see the rule rows below).
// Colours: bar 1 (dark grey) with text 3 (black) while the window lacks the
// focus, bar 4 (blue) with text 0 (white) while it has it (colour slots 0/2
// and 1/3). The text starts 4
// pixels from the left (behind the close button when there is one) and 2
// pixels below the top, centred when bits 0xE0 of the style are 0x80. Style
// bit 0x800 adds a close button, id 1000, over (2, 2, 15, 15) from the bar's
// top-left corner; its click closes the window with result 1000. Style bit
// 0x2000 keeps an own copy of the text, else the caller's text is shown.
//
// A bar whose bottom rows a derived bar draws over (a rule under the text,
// SetRuleRows) draws its text in the bar above them, clipped there, so that
// the text-fit check judges it against that box. Where the font's glyphs
// fill their cell (their ink reaches its top row, as the double-byte glyphs
// do, and its last row as well) the bar is that many rows taller, so that
// the rule lies below the glyphs; a Latin font keeps clear rows below its
// letters, where the rule lies.
#pragma once
#include "platform/gui/controls/gui_text_part.h"
#include "platform/gui/core/gui_widget.h"

namespace ostrel::gui {

class GuiBitmapButton;

class GuiTitleBar : public GuiWidget {
 public:
  explicit GuiTitleBar(const char* text, uint16_t style = kFrameNone, const GuiFont* font = nullptr);

  void SetText(const char* text) { text_.Set(text, (style_ & kStyleOwnText) != 0); }
  const char* Text() const { return text_.Get(); }
  void SetFont(const GuiFont* font) { text_.SetFont(font); }
  const GuiFont* Font() const { return text_.Font(); }
  int PreferredHeight() const;
  GuiBitmapButton* CloseButton() const { return closeButton_; }

  void Resize(const GuiRect& rect) override;
  void Draw() override;

 protected:
  // The bar's bottom rows that are not the text's (0 unless set); the bar
  // takes its preferred height for them.
  void SetRuleRows(int rows);

 private:
  GuiTextPart text_;
  int ruleRows_ = 0;
  GuiBitmapButton* closeButton_ = nullptr;
};

}  // namespace ostrel::gui
