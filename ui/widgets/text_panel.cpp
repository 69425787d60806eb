/*
 * Paints the text box from back to front: background and frame, the lines from the top line down,
 * the mark, then the children. Drawing a line returns the height it used, which places the next
 * line and is remembered for empty ones. Focus messages swap the colour set and repaint; other
 * messages go to the base text box.
 */
#include "ui/widgets/text_panel.h"

#include <algorithm>
#include <cstring>

#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "platform/gui/text/text_codec.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {

TextPanel::TextPanel(const gui::GuiRect& rect, uint16_t id, uint16_t style, const char* text, uint16_t maxLength)
    : gui::GuiTextBox(rect, id, style, text, maxLength), headingFont_(GlobalTextFont()) {}

void TextPanel::SetColumns(char separator, int count) {
  columnSeparator_ = separator;
  // The count is stored in one byte, so 300 becomes 255 instead of wrapping to 44.
  columnCount_ = uint8_t(std::clamp(count, 0, 255));
}

// Changes both colour pairs together, so the highlighted line stands out in either state: black on
// white in a focused panel, white on blue otherwise.
void TextPanel::SetFocusColours(bool focused) {
  SetColor(kColorNormalBack, focused ? gui::kColorBlue : gui::kColorWhite);
  SetColor(kColorFocusBack, focused ? gui::kColorWhite : gui::kColorBlue);
  SetColor(kColorNormalText, focused ? gui::kColorWhite : gui::kColorBlack);
  SetColor(kColorFocusText, focused ? gui::kColorBlack : gui::kColorWhite);
}

int TextPanel::Message(const gui::GuiMessage& message) {
  if (message.type != gui::kMsgFocusGained && message.type != gui::kMsgFocusLost) {
    return gui::GuiTextBox::Message(message);
  }
  if (message.type == gui::kMsgFocusLost) {
    SetFocusColours(false);
  } else if (HasStatus(gui::kStatusAcceptsFocus)) {
    SetFocusColours(true);
  }
  Invalidate();
  Draw();
  // Goes straight to the widget's handler, so the text box's own handling of focus messages is
  // bypassed.
  return gui::GuiWidget::Message(message);
}

void TextPanel::Draw() {
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  gui::GuiDisplay& display = scope.Display();
  display.FillRect(InnerRect(), colors_[kColorNormalBack]);
  DrawFrame();
  const gui::GuiRect area = client_.Inflated(-kMargin).Intersect(scope.Clip());
  if (!area.IsEmpty()) {
    display.BeginDraw(area);
    // Gives empty lines at the top a height before any text has been drawn.
    lastLineHeight_ = lineHeight_;
    int y = client_.top + kMargin;
    for (int line = topLine_; line < totalLines_ && y <= area.bottom; ++line) {
      y += std::max(1, DrawLine(line, client_.left + kMargin - horizontalOffset_, y, line == highlightLine_));
    }
    display.EndDraw();
  }
  DrawMark();
  DrawChildren();
}

// Pieces cut at the separator (or the end), at most columnCount of them.
void TextPanel::DrawColumns(const std::string& text, int x, int y, const gui::GuiBrush& brush) {
  // The caller ensures a count above 1, so the division is defined. Four columns start 51 pixels
  // apart; an empty piece still takes its column, and text after the last column is not drawn.
  const int step = kColumnSpan / columnCount_;
  size_t start = 0;
  for (int k = 0; k < columnCount_ && start <= text.size(); ++k) {
    size_t end = text.find(columnSeparator_, start);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, std::min<size_t>(end - start, kMaxPieceBytes));
    gui::PaintText(x + k * step, y, piece.c_str(), brush, text_.Font());
    if (end >= text.size()) break;
    start = end + 1;
  }
}

int TextPanel::DrawLine(int line, int x, int y, bool highlighted) {
  std::string text = LineText(line);
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  // The bar is filled before the test for empty text, so a highlighted empty line shows too.
  if (highlighted && display) {
    display->FillRect(gui::GuiRect(client_.left + kMargin, y, client_.right - kMargin, y + lineHeight_ - 1),
                      colors_[kColorFocusBack]);
  }
  if (text.empty()) return lastLineHeight_;
  const gui::GuiColor colour = highlighted ? colors_[kColorFocusText] : colors_[kColorNormalText];
  const gui::GuiBrush brush{colour, colour, 0};
  const gui::GuiFont* font = text_.Font();
  // Centred lines return here, before headings and columns are looked at, and ignore x and with it
  // the horizontal offset.
  if ((style_ & gui::kJustifyMask) == gui::kJustifyCenter) {
    gui::PaintText(client_.left + (client_.Width() - gui::MeasureText(text.c_str(), font)) / 2, y, text.c_str(),
                   brush, font);
    return lastLineHeight_ = gui::FontHeight(font);
  }
  const char first = text[0];
  if (first == kHeadingUnderlined || first == kHeadingPlain) {
    text.erase(0, 1);
    const int top = y + (first == kHeadingUnderlined ? 8 : 4);
    gui::PaintText(x, top, text.c_str(), brush, headingFont_);
    if (first == kHeadingUnderlined && display) {
      const int row = top + gui::FontHeight(headingFont_) - 1;
      display->Line(x, row, x + gui::MeasureText(text.c_str(), headingFont_), row, colour);
    }
    return lastLineHeight_ = gui::FontHeight(headingFont_) + 6;
  }
  if (columnCount_ > 1 && columnSeparator_ != 0) {
    DrawColumns(text, x, y, brush);
  } else {
    gui::PaintText(x, y, text.c_str(), brush, font);
  }
  return lastLineHeight_ = gui::FontHeight(font);
}

void TextPanel::DrawMark() {
  const char* text = Text();
  const int length = int(std::strlen(text));
  if (markPosition_ < 1 || markPosition_ > length) return;
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  if (!display) return;
  const int index = markPosition_ - 1;
  // The position counts bytes, so a double-byte character is measured with both of its bytes; the
  // length test keeps the pair inside the text.
  const int bytes = index + 1 < length && gui::IsDoubleByteAt(text + index) ? 2 : 1;
  const gui::GuiFont* font = text_.Font();
  const int width = gui::MeasureText(text + index, font, bytes);
  const int x = client_.left - horizontalOffset_ + 2 + gui::MeasureText(text, font, index);
  const int y = client_.top + 2 + gui::FontHeight(font);
  display->Line(x, y, x + width, y, gui::kColorBlack);
  display->Line(x, y + 1, x + width, y + 1, gui::kColorBlack);
  markX_ = int16_t(x);
  markY_ = int16_t(y);
  // The field is a signed byte, so a wider mark is stored as 127 although its line is drawn in
  // full.
  markWidth_ = int8_t(std::min(width, 127));
}

}  // namespace ostrel
