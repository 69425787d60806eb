/*
 * Draws a prompt's text as several separately aligned lines. On each Draw, SplitLines cuts the
 * current text afresh, so no line list has to be kept in step with it. The background and frame
 * are painted first, then the lines from the top down, the optional bottom line and the children.
 */
#include "ui/widgets/multi_line_prompt.h"

#include <string>
#include <vector>

#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "frame/language/text_cut.h"

namespace ostrel {

namespace {

// Gives at least one line, even for null text, and keeps empty ones: "A$$B" yields "A", "" and
// "B".
std::vector<std::string> SplitLines(const char* text) {
  std::vector<std::string> lines;
  std::string all = text ? text : "";
  size_t start = 0;
  while (true) {
    const size_t end = all.find(MultiLinePrompt::kLineBreak, start);
    lines.push_back(CutText(all.substr(start, end == std::string::npos ? std::string::npos : end - start),
                            MultiLinePrompt::kMaxLineBytes));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

MultiLinePrompt::MultiLinePrompt(const gui::GuiRect& rect, const char* text, uint16_t id, uint16_t style)
    : gui::GuiPrompt(rect, text, id, style) {}

void MultiLinePrompt::Draw() {
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  gui::GuiDisplay& display = scope.Display();
  const bool focused = HasFocus();
  const bool transparent = (style_ & gui::kStyleTransparent) != 0;
  const gui::GuiColor background =
      transparent && parent_ ? parent_->GetColor(kColorNormalBack) : colors_[kColorNormalBack];
  if (!transparent) display.FillRect(rect_, background);
  // Without focus the frame is still drawn, in the background colour, which wipes out the focused
  // frame even when the fill is skipped.
  const gui::GuiBrush frame{focused ? gui::GuiColor(gui::kColorDarkGray) : background, background, 0};
  display.Rectangle(rect_, frame, 1);
  const gui::GuiColor textColour = focused ? gui::kColorBlack : gui::kColorGray;
  const gui::GuiFont* font = Font();
  int y = client_.top + 2;
  for (const std::string& line : SplitLines(Text())) {
    const int width = gui::MeasureText(line.c_str(), font);
    // A 41-pixel line in a 100-pixel client starts 29 pixels in. If both style bits are set, left
    // wins over right.
    int x = client_.left + (client_.Width() - width) / 2;
    if (style_ & gui::kJustifyLeft) {
      x = client_.left + 1;
    } else if (style_ & gui::kJustifyRight) {
      x = client_.right - width - 1;
    }
    gui::PaintText(x, y, line.c_str(), gui::GuiBrush{textColour, textColour, 0}, font);
    y += gui::FontHeight(font) + 2;
  }
  if (style_ & kStyleBottomLine) {
    display.Line(client_.left, client_.bottom, client_.right, client_.bottom, gui::kColorBlack);
  }
  DrawChildren();
}

}  // namespace ostrel
