/*
 * Layers a rule and a private title copy over the kit's title bar; construction settles the style
 * and rule row before the text, and drawing adds the rule after the base has painted.
 */
#include "ui/screen/caption_bar.h"

#include "platform/gui/core/gui_draw_scope.h"

namespace ostrel {
namespace {

uint16_t CaptionStyle(uint16_t style) {
  // Clears 0x20, 0x40 and 0x80 before setting centre, so 0x00E1 becomes 0x0081.
  if (style & gui::kJustifyCenter) return uint16_t((style & 0xFF1F) | gui::kJustifyCenter);
  return style;
}

}  // namespace

CaptionBar::CaptionBar(const char* text, uint16_t style) : GuiTitleBar(nullptr, style) {
  SetStyle(CaptionStyle(style));
  // The rule along the bottom row is not the text's.
  SetRuleRows(1);
  SetText(text);
}

void CaptionBar::SetText(const char* text) {
  text_ = text ? text : "";
  GuiTitleBar::SetText(text_.c_str());
}

void CaptionBar::Draw() {
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  GuiTitleBar::Draw();
  scope.Display().Line(rect_.left, rect_.bottom, rect_.right, rect_.bottom, gui::kColorWhite);
}

}  // namespace ostrel
