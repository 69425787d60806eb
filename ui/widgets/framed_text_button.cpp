/*
 * Paints a push button whose colours follow the focus. Message switches the colours on focus gain
 * and loss, tells the parent of a gain before repainting, and leaves other messages to the kit's
 * text button. Draw opens the drawing scope and calls DrawButtonFace, which fills the client area
 * with those colours and draws the frame on the outer pixel ring that InitClient leaves free.
 */
#include "ui/widgets/framed_text_button.h"

#include <cstring>

#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "ui/base/text_entry_font.h"

namespace ostrel {

namespace {

// Halves, rounding away from zero.
int HalfAwayFromZero(int n) { return n >= 0 ? (n + 1) / 2 : -((-n + 1) / 2); }

// A lone letter with a descender sits one pixel higher, so that it looks
// centred.
bool IsLoneDescender(const char* text) {
  // The length test must come first: for an empty text, strchr would find the terminator and
  // report a match.
  return std::strlen(text) == 1 && std::strchr("gpqy", text[0]) != nullptr;
}

}  // namespace

FramedTextButton::FramedTextButton(const gui::GuiRect& rect, const char* text, uint16_t id, uint16_t userValue,
                                   const gui::GuiFont* font)
    : gui::GuiTextButton(rect, text, id, kStyle, font ? font : TextEntryFont()), userValue_(userValue) {
  FramedTextButton::InitClient();
  SetFocusColours(false);
}

void FramedTextButton::InitClient() { client_ = rect_.Inflated(-1); }

void FramedTextButton::SetFocusColours(bool focused) {
  SetColor(kColorNormalBack, focused ? gui::kColorBlue : gui::kColorWhite);
  SetColor(kColorNormalText, focused ? gui::kColorWhite : gui::kColorBlack);
}

int FramedTextButton::Message(const gui::GuiMessage& message) {
  switch (message.type) {
    case gui::kMsgFocusGained:
      gui::GuiWidget::Message(message);
      SetFocusColours(true);
      if (parent_) {
        // The user value is passed as signed 16-bit, so 40000 goes out as -25536.
        gui::GuiMessage focus = MakeSignal(gui::kSignalSelect, int16_t(userValue_));
        focus.target = parent_;
        focus.source = this;
        parent_->Message(focus);
      }
      Redraw();
      return 0;
    case gui::kMsgFocusLost:
      gui::GuiWidget::Message(message);
      SetFocusColours(false);
      Redraw();
      return 0;
    default:
      return gui::GuiTextButton::Message(message);
  }
}

void FramedTextButton::DrawButtonFace() {
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  if (!display) return;
  display->FillRect(client_, colors_[kColorNormalBack]);
  const char* text = Text();
  const int width = gui::MeasureText(text, Font());
  const int height = gui::FontHeight(Font());
  const int x = client_.left + (client_.Width() - width + 1) / 2;
  // With a client height of 20 and a font height of 12, the 9 is halved to 5; a lone "g" then
  // starts at 4. A font of 14 in a height of 10 gives -3, halved to -2.
  const int y = client_.top + HalfAwayFromZero(client_.Height() - height + 1) - (IsLoneDescender(text) ? 1 : 0);
  gui::PaintText(x, y, text, gui::GuiBrush{colors_[kColorNormalText], colors_[kColorNormalBack], 0}, Font());
  const bool sunk = (style_ & kStylePressed) != 0 || IsPressed();
  const gui::GuiColor lit = sunk ? gui::kColorGray : gui::kColorDarkGray;
  const gui::GuiColor shade = sunk ? gui::kColorWhite : gui::kColorBlack;
  const gui::GuiRect& r = rect_;
  display->Line(r.left, r.top, r.right, r.top, lit);
  display->Line(r.left, r.top, r.left, r.bottom, lit);
  // The shaded lines come last, so they take the bottom-left and top-right corners, which the lit
  // lines also cover.
  display->Line(r.left, r.bottom, r.right, r.bottom, shade);
  display->Line(r.right, r.top, r.right, r.bottom, shade);
}

void FramedTextButton::Draw() {
  if (style_ & gui::kStyleTransparent) return;
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  DrawButtonFace();
  DrawChildren();
}

}  // namespace ostrel
