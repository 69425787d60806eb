// The soft input panel: the on-screen keyboard that text entry raises. The
// host keeps its state (shown or not, where it stands) for the host backend
// to draw and for tests to read. The panel floats over the full desktop, so
// the visible desktop is always the whole 240 x 320 screen.
#pragma once
#include <cstdint>

namespace ostrel::win {

struct PanelRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;  // exclusive
  int32_t bottom = 0;
};

struct SipInfo {
  uint32_t size = sizeof(SipInfo);
  uint32_t flags = 0;        // kSipfOn while shown
  PanelRect visibleDesktop;  // the desktop not covered by the panel
  PanelRect panel;           // where the panel stands
};

// Fills info with the panel's state. Always succeeds.
bool SipGetInfo(SipInfo& info);
// Shows or hides the panel (flags) and moves it to info.panel. False, with
// nothing changed, for an empty panel rectangle.
bool SipSetInfo(const SipInfo& info);
// Shows (kSipfOn) or hides (kSipfOff) the panel.
bool SipShowIM(uint32_t flags);

bool IsSoftInputPanelShown();
void ResetSoftInputPanel();  // hidden, at its start position

}  // namespace ostrel::win
