// Title bar of a decorated window.
#include "platform/gui/controls/gui_title_bar.h"

#include <algorithm>

#include "platform/gui/core/gui_bitmap_button.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "platform/gui/core/gui_kit_bitmaps.h"
#include "platform/gui/text/font_chain.h"

namespace ostrel::gui {

namespace {
// Lays out and paints a window's title bar. The height follows from the font and the rule rows,
// and every Resize puts the close button back at its fixed offset from the bar's corner. Draw
// takes its colours from the parent's focus, then places the text in the space the button leaves.
constexpr int kMinHeight = 18;
constexpr int kTextLeft = 4;
constexpr int kTextTop = 2;
constexpr GuiRect kCloseButton(2, 2, 15, 15);  // from the bar's top-left corner
}  // namespace

GuiTitleBar::GuiTitleBar(const char* text, uint16_t style, const GuiFont* font)
    : GuiWidget(GuiRect(0, 0, 99, kMinHeight - 1), 0, style) {
  colors_[kColorNormalBack] = kColorDarkGray;
  colors_[kColorFocusBack] = kColorBlue;
  colors_[kColorNormalText] = kColorBlack;
  colors_[kColorFocusText] = kColorWhite;
  text_.SetFont(font);
  SetText(text);
  if (style & kStyleCloseButton) {
    closeButton_ = GuiBitmapButton::MakeKitButton(kCloseButton, &KitCloseBitmap(), kIdClose);
    Attach(closeButton_, true);
  }
  // The base was built with a provisional height, because the preferred one depends on the font,
  // which is known only after text_ is set up.
  rect_ = GuiRect(0, 0, 99, PreferredHeight() - 1);
  GuiTitleBar::Resize(rect_);
}

int GuiTitleBar::PreferredHeight() const {
  const GuiFont* font = text_.Font();
  // Glyphs that fill their cell (their ink in its top row, as the
  // double-byte glyphs) reach its last row too: the rule rows go below it.
  const int rule = ruleRows_ > 0 && font != nullptr && font->type != 2 && TextInkTop(font) == 0 ? ruleRows_ : 0;
  // A 16 row font that fills its cell, with 3 rule rows, gives max(18, 16 + 2 + 3) = 21; without
  // the rule rows it stays at 18.
  return std::max(kMinHeight, FontHeight(font) + 2 + rule);
}

void GuiTitleBar::SetRuleRows(int rows) {
  ruleRows_ = rows;
  Resize(GuiRect(rect_.left, rect_.top, rect_.right, rect_.top + PreferredHeight() - 1));
}

void GuiTitleBar::Resize(const GuiRect& rect) {
  GuiWidget::Resize(rect);
  if (closeButton_) closeButton_->Resize(kCloseButton.Shifted(rect.left, rect.top));
}

void GuiTitleBar::Draw() {
  GuiDrawScope scope(this);
  if (!scope) return;
  const bool focused = parent_ && parent_->HasFocus();
  scope.Display().FillRect(rect_, focused ? colors_[kColorFocusBack] : colors_[kColorNormalBack]);
  const GuiColor textColour = focused ? colors_[kColorFocusText] : colors_[kColorNormalText];
  int left = rect_.left + kTextLeft;
  if (closeButton_) left = closeButton_->Rect().right + 1 + kTextLeft;
  int x = left;
  if ((style_ & kJustifyMask) == kJustifyCenter) {
    // On a 100 pixel bar at 0 without a close button, a 40 pixel text starts at 4 + (100 - 4 - 40)
    // / 2 = 32.
    x = left + (rect_.right + 1 - left - MeasureText(text_.Get(), text_.Font())) / 2;
  }
  // The text's box is the bar above the rule rows.
  GuiDisplay& display = scope.Display();
  // BeginDraw replaces the clip, so the current one is intersected here to keep the text inside
  // the widget's visible part.
  display.BeginDraw(display.GetClip().Intersect(GuiRect(rect_.left, rect_.top, rect_.right, rect_.bottom - ruleRows_)));
  PaintText(x, rect_.top + kTextTop, text_.Get(), GuiBrush{textColour, textColour, 0}, text_.Font());
  display.EndDraw();
  DrawChildren();
}

}  // namespace ostrel::gui
