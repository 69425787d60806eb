/*
 * Holds one panel state for the process, a shown flag and a rectangle, and guards it with one
 * mutex so that both are read and changed as a pair. SipSetInfo writes both, SipShowIM the flag
 * alone, and the reset restores both.
 */
#include "platform/win/soft_input_panel.h"

#include <mutex>

#include "platform/win/win_constants.h"

namespace ostrel::win {
namespace {

constexpr PanelRect kScreen{0, 0, 240, 320};
// The keyboard's start position: full width, 80 pixels high, at the bottom.
constexpr PanelRect kStartPanel{0, 240, 240, 320};

struct PanelState {
  bool shown = false;
  PanelRect panel = kStartPanel;
};

std::mutex& PanelMutex() {
  static std::mutex m;
  return m;
}

PanelState& SipState() {
  static PanelState s;
  return s;
}

}  // namespace

bool SipGetInfo(SipInfo& info) {
  std::lock_guard lock(PanelMutex());
  info.size = sizeof(SipInfo);
  info.flags = SipState().shown ? kSipfOn : kSipfOff;
  info.visibleDesktop = kScreen;
  info.panel = SipState().panel;
  return true;
}

bool SipSetInfo(const SipInfo& info) {
  const PanelRect& r = info.panel;
  // Equal edges count as empty, so {0, 240, 240, 240} is refused. The rectangle is not checked
  // against the screen.
  if (r.right <= r.left || r.bottom <= r.top) return false;
  std::lock_guard lock(PanelMutex());
  SipState().panel = r;
  // Only the kSipfOn bit counts: flags without it hide the panel.
  SipState().shown = (info.flags & kSipfOn) != 0;
  return true;
}

bool SipShowIM(uint32_t flags) {
  std::lock_guard lock(PanelMutex());
  SipState().shown = (flags & kSipfOn) != 0;
  return true;
}

bool IsSoftInputPanelShown() {
  std::lock_guard lock(PanelMutex());
  return SipState().shown;
}

void ResetSoftInputPanel() {
  std::lock_guard lock(PanelMutex());
  SipState() = PanelState{};
}

}  // namespace ostrel::win
