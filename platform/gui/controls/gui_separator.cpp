// Divider row.
#include "platform/gui/controls/gui_separator.h"

#include "platform/gui/core/gui_draw_scope.h"

namespace ostrel::gui {

// Fills its whole rectangle with the normal background, then draws one grey line at mid-height
// (row 2 of rows 0 to 4), two pixels in from either side.
GuiSeparator::GuiSeparator(const GuiRect& rect, uint16_t id)
    : GuiWidget(rect, id, uint16_t(kFrameNone | kStyleNotSelectable)) {}

void GuiSeparator::Draw() {
  GuiDrawScope scope(this);
  if (!scope) return;
  scope.Display().FillRect(rect_, colors_[kColorNormalBack]);
  const int y = (rect_.top + rect_.bottom) / 2;
  scope.Display().Line(rect_.left + 2, y, rect_.right - 2, y, kColorGray);
}

}  // namespace ostrel::gui
