/*
 * Shows two user-chosen values side by side and lets the keys customize them. Messages steer the
 * walk over the boxes, and each draw formats the texts the boxes were given.
 */
#include "screens/nav/pages/two_field_panel.h"

#include "navigation/format/nav_field_format.h"
#include "screens/common/screen_messages.h"
#include "screens/nav/pages/data_field_box.h"
#include "ui/base/program_messages.h"

namespace ostrel {
namespace {

bool IsArrowKey(int key) {
  return key == gui::kKeyLeft || key == gui::kKeyRight || key == gui::kKeyUp || key == gui::kKeyDown;
}

}  // namespace

TwoFieldPanel::TwoFieldPanel(const gui::GuiRect& rect)
    : GuiWindow(rect, 0, gui::kFrameNone), walk_(setting::MapPageFields) {
  SetColor(kColorNormalBack, gui::kColorDarkGray);
  walk_.LoadKinds();
  FormatValues();
  const gui::GuiRect c = ClientRect();
  // The edges are inclusive: for columns 0 to 239 half is 120, so the left box spans 4 to 117 and
  // the right one 122 to 235.
  const int half = (c.right - c.left + 1) / 2;
  auto* left = new DataFieldBox(gui::GuiRect(c.left + 4, c.top + 2, c.right - half - 2, c.bottom - 4), values_[0], this);
  auto* right = new DataFieldBox(gui::GuiRect(c.left + half + 2, c.top + 2, c.right - 4, c.bottom - 4), values_[1], this);
  Add(left, false);
  Add(right, false);
  walk_.SetBox(0, left);
  walk_.SetBox(1, right);
  walk_.LoadKinds();
}

void TwoFieldPanel::FormatValues() {
  for (int i = 0; i < 2; ++i) FormatNavField(walk_.Kind(i), values_[i]);
}

int TwoFieldPanel::Message(const gui::GuiMessage& message) {
  if (message.type == kMsgCustomizeFields) {
    walk_.Start();
    Invalidate();
    Redraw();
    return 0;
  }
  if (message.type == gui::kMsgFocusGained) {
    walk_.LoadKinds();
    GuiWindow::Message(message);
    // Resume follows the kit's own focus handling, so the walk has the last word on which box
    // holds the focus.
    walk_.Resume();
    Invalidate();
    Redraw();
    return 0;
  }
  if (walk_.IsOn() && IsKeyDown(message)) {
    if (message.parameter == gui::kKeyEnter) {
      walk_.OpenPopup();
      return 0;
    }
    if (message.parameter == gui::kKeyEsc) {
      walk_.SetMode(false);
      Redraw();
      return 0;
    }
    // Swallowed, so that the kit window does not see the arrows while the walk is on.
    if (IsArrowKey(message.parameter)) return 0;
  }
  return GuiWindow::Message(message);
}

void TwoFieldPanel::Draw() {
  FormatValues();
  GuiWindow::Draw();
}

}  // namespace ostrel
