/*
 * Shifts the system's input panel as a whole rectangle, so it keeps its size, and switches the
 * keypad's character mode together with the panel.
 */
#include "ui/entry/soft_panel_placement.h"

#include "frame/window/key_translation.h"
#include "platform/win/soft_input_panel.h"
#include "platform/win/win_constants.h"

namespace ostrel {

void RaiseSoftPanelFor(int fieldClientTop) {
  win::SipInfo info{};
  info.size = sizeof info;
  win::SipGetInfo(info);
  const win::PanelRect& visible = info.visibleDesktop;
  win::PanelRect& panel = info.panel;
  const int half = (visible.bottom - visible.top) / 2;
  // For a visible desktop of 0..320, half is 160: a field at 160 puts the panel's bottom at 318.
  const int dy = fieldClientTop <= half ? (visible.bottom - 2) - panel.bottom : 2 - panel.top;
  const int dx = 2 - panel.left;
  panel.left += dx;
  panel.right += dx;
  panel.top += dy;
  panel.bottom += dy;
  info.flags = win::kSipfOn;
  win::SipSetInfo(info);
  SetKeypadCharMode(1);
}

void LowerSoftPanel() {
  win::SipShowIM(win::kSipfOff);
  SetKeypadCharMode(0);
}

}  // namespace ostrel
