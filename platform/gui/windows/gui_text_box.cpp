// Multi-line text window with double-byte aware line breaking.
#include "platform/gui/windows/gui_text_box.h"

#include <algorithm>
#include <cstring>

#include "platform/gui/core/gui_draw_scope.h"
#include "platform/gui/core/gui_scroll_bar.h"
#include "platform/gui/text/text_codec.h"

namespace ostrel::gui {

namespace {

// Cuts one text into lines by walking it from the front and shows the stretch of them that starts
// at topLine_. NextLineStart alone decides where a line ends. Recount runs it over the whole text
// for the line total and the widest line, and RebuildCache runs it again to fill the table of
// starts behind LineStart, LineText and DrawLine. Whatever changes the text, font, gap or size
// must therefore end in Recount, which also empties that table and pulls the scroll positions back
// into range.
bool IsBreakChar(uint8_t c) { return c == ' ' || c == ',' || c == '-'; }

// Length of the character at p by the lead-and-trail rule (never past the end).
int CharLength(const char* p) { return IsDoubleByteAt(p) ? 2 : 1; }

int g_defaultLineGap = 0;

}  // namespace

void GuiTextBox::SetDefaultLineGap(int rows) { g_defaultLineGap = std::max(0, rows); }

GuiTextBox::GuiTextBox(const GuiRect& rect, uint16_t id, uint16_t style, const char* text, uint16_t maxLength)
    : GuiWindow(rect, id, style), maxLength_(maxLength) {
  type_ = kTypeTextBox;
  lineGap_ = g_defaultLineGap;
  text_.Set(text, (style & (kStyleOwnText | kStyleEditable)) != 0);
  Recount();
}

// ---- text -----------------------------------------------------------------

void GuiTextBox::SetText(const char* text) {
  text_.Set(text, (style_ & (kStyleOwnText | kStyleEditable)) != 0);
  // Recount pulls a top line beyond the new text back to the last full view; one still inside it
  // is kept.
  Recount();
  if (topLine_ + visibleLines_ >= totalLines_) ScrollToEnd();
  AfterLayoutChange();
}

void GuiTextBox::SetFont(const GuiFont* font) {
  text_.SetFont(font);
  AfterLayoutChange();
}

void GuiTextBox::SetLineGap(int rows) {
  lineGap_ = std::max(0, rows);
  AfterLayoutChange();
}

void GuiTextBox::AppendText(const char* text, bool redraw) {
  std::string& s = text_.Edit();
  s += text ? text : "";
  // With a limit of 10, 13 bytes give a cut of 3; if the text starts with two-byte characters, the
  // boundary found is 4 and 9 bytes stay. At exactly the limit the cut is 0 and nothing is
  // dropped.
  if (maxLength_ > 0 && s.size() >= maxLength_) {
    const size_t cut = s.size() - maxLength_;
    size_t at = 0;  // the first character boundary at or after the cut
    while (at < cut) at += size_t(CharLength(s.c_str() + at));
    s.erase(0, at);
  }
  // ScrollToEnd works from totalLines_, so the lines have to be counted before it.
  Recount();
  ScrollToEnd();
  AfterLayoutChange();
  if (redraw) Redraw();
}

void GuiTextBox::ScrollToEnd() { topLine_ = std::max(0, totalLines_ - visibleLines_); }

// After the text, font or size changed: the bars follow, and a bar that came
// or went changes the width, so the lines are counted again.
void GuiTextBox::AfterLayoutChange() {
  // The scroll info methods report these counts, so they must be current before the bars are
  // updated.
  Recount();
  if (UpdateScrollBars()) Recount();
}

// ---- lines ----------------------------------------------------------------

int GuiTextBox::NextLineStart(int position, int maxWidth) {
  const char* t = text_.Get();
  const int length = int(std::strlen(t));
  // A text that ends in a line end has its last start at length, so it counts one more, empty
  // line: "a\n" has two.
  if (position < 0 || position >= length) return -1;
  const SingleByteTextScope singleByte(SingleByteText());
  const bool doubleByte = DoubleByteTextActive();
  // With neither word wrap nor horizontal scrolling no width is needed: the walk only looks for
  // line ends, and widestLine_ keeps the 0 set by Recount.
  const bool measure = (style_ & kStyleWordWrap) || (scrollMode_ & kScrollHorizontal);
  const bool wrap = (style_ & kStyleWordWrap) != 0;
  const GuiFont* font = text_.Font();
  int lastBreak = -1;
  int previous = -1;  // start of the character before the current one
  int sum = 0;
  for (int p = position; p < length;) {
    const uint8_t c = uint8_t(t[p]);
    // At the last byte t[p + 1] is the terminating zero, so looking ahead stays inside the string.
    if (c == '\r') return (t[p + 1] == '\n') ? p + 2 : p + 1;
    if (c == '\n') return p + 1;
    if (IsBreakChar(c)) lastBreak = p;
    // A lead byte that ends the text counts as one byte; a step of two would pass the terminator.
    const bool lead = doubleByte && IsLeadOnlyByte(c) && t[p + 1] != '\0';
    const int step = lead ? 2 : 1;
    if (measure) {
      // A two-byte character is measured whole: its lead byte alone has no
      // glyph of its own in the double-byte fonts.
      sum += MeasureText(t + p, font, step);
      widestLine_ = std::max(widestLine_, sum);
      if (wrap && sum >= maxWidth) {
        // For 8-pixel characters and a width of 40, "ab cdef" reaches the limit at 'd'; the break
        // at offset 2 makes the next line start at 3, with 'c'.
        int next = lastBreak >= 0 ? lastBreak + 1 : previous;
        // Needed only without a break character: previous is -1 when the first character is
        // already too wide, and equals position when the second is. The result is then still
        // beyond position, even for a width of zero or less, and the loops in Recount and
        // RebuildCache rely on that to end.
        if (next <= position) next = p > position ? p : p + step;  // at least one character per line
        return next;
      }
    }
    previous = p;
    p += step;
  }
  return -1;
}

void GuiTextBox::Recount() {
  const GuiFont* font = text_.Font();
  // A 16-row font with no clear rows and a gap of 1 gives 17; with 3 clear rows it stays 16. The
  // minimum of 1 keeps the division below valid.
  lineHeight_ = std::max(1, FontHeight(font) + std::max(0, lineGap_ - FontClearRows(font)));
  visibleLines_ = std::max(0, (client_.Height() - 2 * kMargin) / lineHeight_);
  // NextLineStart only ever raises this, so it has to start again from 0 before the walk.
  widestLine_ = 0;
  const int maxWidth = MaxLineWidth();
  int lines = 1;
  for (int p = 0; (p = NextLineStart(p, maxWidth)) >= 0;) ++lines;
  totalLines_ = lines;
  // The table holds offsets for the previous text and width.
  cacheFirst_ = cacheLast_ = -1;
  topLine_ = std::clamp(topLine_, 0, std::max(0, totalLines_ - visibleLines_));
  horizontalOffset_ = std::clamp(horizontalOffset_, 0, MaxHorizontalOffset());
}

void GuiTextBox::RebuildCache(int firstLine) {
  const int maxWidth = MaxLineWidth();
  int position = 0;
  int line = 0;
  while (line < firstLine && position >= 0) {
    // Must use the same width as Recount, or line numbers here would not match totalLines_.
    position = NextLineStart(position, maxWidth);
    ++line;
  }
  cacheFirst_ = cacheLast_ = -1;
  if (position < 0) return;
  int count = 0;
  while (count < kLineTableSize && position >= 0) {
    lineTable_[count++] = position;
    position = NextLineStart(position, maxWidth);
  }
  cacheFirst_ = firstLine;
  cacheLast_ = firstLine + count - 1;
}

int GuiTextBox::LineStart(int line) {
  if (line < 0 || line >= totalLines_) return -1;
  if (cacheFirst_ < 0 || line < cacheFirst_ || line > cacheLast_) {
    RebuildCache(std::max(0, line < cacheFirst_ ? line - 25 : line - 50));
  }
  if (cacheFirst_ < 0 || line < cacheFirst_ || line > cacheLast_) return -1;
  return lineTable_[line - cacheFirst_];
}

std::string GuiTextBox::LineText(int line) {
  const int start = LineStart(line);
  if (start < 0) return std::string();
  const char* t = text_.Get();
  int end = (line + 1 < totalLines_) ? LineStart(line + 1) : int(std::strlen(t));
  if (end < start) end = int(std::strlen(t));
  // LF is taken off before CR, so that CR LF goes as a pair and a lone CR or LF goes too.
  if (end > start && t[end - 1] == '\n') --end;
  if (end > start && t[end - 1] == '\r') --end;
  int length = 0;  // whole characters, at most 255 bytes
  while (start + length < end) {
    const int n = CharLength(t + start + length);
    // A two-byte character that would start at byte 254 is left out whole, not halved.
    if (length + n > kMaxLineBytes || start + length + n > end) break;
    length += n;
  }
  return std::string(t + start, size_t(length));
}

// ---- scrolling ------------------------------------------------------------

void GuiTextBox::ScrollTo(int line) {
  // One line further than ScrollToEnd goes: 30 lines with 8 visible allow a top line of 23 here,
  // 22 there.
  const int maxTop = std::max(0, totalLines_ - visibleLines_ + 1);
  topLine_ = std::clamp(line, 0, maxTop);
  if (UpdateScrollBars()) Recount();
  Redraw();
}

void GuiTextBox::LineUp() {
  if (topLine_ <= 0) return;
  // With a bar the step is handed to it as a click on its button; without one the box scrolls
  // itself.
  if (vbar_) {
    vbar_->Message(GuiMessage(SignalType(kIdScrollUp, kSignalClicked), int16_t(kIdScrollUp), vbar_));
  } else {
    ScrollTo(topLine_ - 1);
  }
}

void GuiTextBox::LineDown() {
  if (topLine_ + visibleLines_ >= totalLines_) return;
  if (vbar_) {
    vbar_->Message(GuiMessage(SignalType(kIdScrollDown, kSignalClicked), int16_t(kIdScrollDown), vbar_));
  } else {
    ScrollTo(topLine_ + 1);
  }
}

void GuiTextBox::FitHeightToText() {
  // The rows between the client area and the window's lower edge are kept as they are. The -1
  // below is there because bottom is the last row inside the rectangle.
  const int below = rect_.bottom - client_.bottom;
  const int bottom = client_.top + lineHeight_ * totalLines_ + 2 * kMargin - 1 + below;
  Resize(GuiRect(rect_.left, rect_.top, rect_.right, std::min(bottom, 32767)));
  Invalidate();
}

void GuiTextBox::SetScrollMode(uint8_t mode) {
  // This value is a command, not a mode: scrollMode_ keeps what it had.
  if (mode == kTextBoxScrollToStart) {
    topLine_ = 0;
    horizontalOffset_ = 0;
    if (UpdateScrollBars()) Recount();
    Redraw();
    return;
  }
  scrollMode_ = mode;
  AfterLayoutChange();
  Redraw();
}

// Has to match the range in HScrollInfo: a widest line of 300 in a view of 200 gives a range of
// 318 and a largest offset of 118.
int GuiTextBox::MaxHorizontalOffset() const { return std::max(0, widestLine_ + 18 - MaxLineWidth()); }

bool GuiTextBox::VScrollInfo(GuiScrollInfo& info) {
  info = GuiScrollInfo{0, std::max(1, totalLines_), topLine_, 1, visibleLines_};
  return true;
}

bool GuiTextBox::HScrollInfo(GuiScrollInfo& info) {
  info = GuiScrollInfo{0, widestLine_ + 18, horizontalOffset_, client_.Width() / 16 + 1, MaxLineWidth()};
  return true;
}

void GuiTextBox::Resize(const GuiRect& rect) {
  GuiWindow::Resize(rect);
  AfterLayoutChange();
}

// ---- messages and drawing -------------------------------------------------

int GuiTextBox::Message(const GuiMessage& message) {
  switch (message.type) {
    case kMsgVScroll:
      ScrollTo(message.scrollPosition);
      return 0;
    case kMsgHScroll:
      horizontalOffset_ = std::clamp(int(message.scrollPosition), 0, MaxHorizontalOffset());
      Redraw();
      return 0;
    case kMsgKeyDown:
      if (IsKeyPressed(message, kKeyPageUp)) ScrollTo(topLine_ - visibleLines_);
      if (IsKeyPressed(message, kKeyPageDown)) ScrollTo(topLine_ + visibleLines_);
      return GuiWindow::Message(message);
    default:
      return GuiWindow::Message(message);
  }
}

int GuiTextBox::DrawLine(int line, int x, int y, bool highlighted) {
  const std::string text = LineText(line);
  GuiDisplay* display = GuiDisplay::Instance();
  if (highlighted && display) {
    // Only a highlighted line fills its own background; the others rely on the fill in Draw.
    display->FillRect(GuiRect(client_.left + kMargin, y, client_.right - kMargin, y + lineHeight_ - 1),
                      colors_[kColorFocusBack]);
  }
  if ((style_ & kJustifyMask) == kJustifyCenter) {
    // Replaces the x passed in, so a centred line ignores the horizontal offset.
    x = client_.left + (client_.Width() - MeasureText(text.c_str(), text_.Font())) / 2;
  }
  const GuiColor colour = highlighted ? colors_[kColorFocusText] : colors_[kColorNormalText];
  PaintText(x, y, text.c_str(), GuiBrush{colour, colour, 0}, text_.Font());
  return lineHeight_;
}

void GuiTextBox::Draw() {
  GuiDrawScope scope(this);
  if (!scope) return;
  GuiDisplay& display = scope.Display();
  display.FillRect(InnerRect(), colors_[kColorNormalBack]);
  DrawFrame();
  const GuiRect area = client_.Inflated(-kMargin).Intersect(scope.Clip());
  if (!area.IsEmpty()) {
    display.BeginDraw(area);
    int y = client_.top + kMargin;
    for (int line = topLine_; line < totalLines_ && y <= area.bottom; ++line) {
      y += std::max(1, DrawLine(line, client_.left + kMargin - horizontalOffset_, y, line == highlightLine_));
    }
    display.EndDraw();
  }
  // Children come after the text so that they lie over it, and are drawn even when no text area is
  // left.
  DrawChildren();
}

}  // namespace ostrel::gui
