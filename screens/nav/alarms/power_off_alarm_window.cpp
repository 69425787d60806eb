/*
 * Counts down on periodic messages and then quits the program. countdown_ carries the whole state:
 * above 0 it is still counting, at 0 the next tick quits, and -1 means Quit has already begun.
 * KeepOnTop is static and finds the window by its class among the desktop's children.
 */
#include "screens/nav/alarms/power_off_alarm_window.h"

#include "frame/device/device_hooks.h"
#include "frame/device/device_power.h"
#include "frame/window/program_quit.h"
#include "mapview/canvas/drawing_state.h"
#include "platform/gui/core/gui_desktop.h"

namespace ostrel {
namespace {

constexpr int kKeyQuitNow = 12;

}  // namespace

PowerOffAlarmWindow::PowerOffAlarmWindow(const AlarmRecord& record) : AlarmWindow(record) {
  if (AlarmBeepsOn()) WarningBeep();
}

void PowerOffAlarmWindow::Quit() {
  countdown_ = -1;  // once: ticks still queued do nothing
  PowerOffHook();
  ClearCanvasBitmap();
  QuitApplication(0);
}

int PowerOffAlarmWindow::Message(const gui::GuiMessage& message) {
  switch (message.type) {
    case gui::kMsgPeriodic:
      if (message.parameter != 0) break;
      if (countdown_ > 0) {
        --countdown_;
      } else if (countdown_ == 0) {
        Quit();
      }
      return 0;
    case gui::kMsgKeyDown:
      // The countdown test keeps a second key press from running Quit twice.
      if (gui::IsKeyPressed(message, kKeyQuitNow) && countdown_ >= 0) Quit();
      return 0;
    case gui::kMsgFocusLost:
      return 0;  // never closed by a focus change: KeepOnTop takes the focus back
    default:
      break;
  }
  return AlarmWindow::Message(message);
}

bool PowerOffAlarmWindow::KeepOnTop() {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop) return false;
  for (gui::GuiWidget* window : desktop->Children()) {
    if (!dynamic_cast<PowerOffAlarmWindow*>(window)) continue;
    if (desktop->TopWindow() != window) {
      // Taking the window out and adding it again puts it on top. The loop must not continue after
      // this, since the children it walks may have changed; the return below ends it.
      desktop->Remove(window, false);
      desktop->Add(window, true);
    } else if (!window->HasFocus()) {
      desktop->SetFocus(window);
    }
    return true;
  }
  return false;
}

}  // namespace ostrel
