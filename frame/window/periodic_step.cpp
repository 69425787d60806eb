/*
 * Drives the recurring work of the main window from its timer. RunTimerWork ticks the kit's timers
 * on each call and starts RunPeriodicStep once enough ticks have been counted. That step runs its
 * tasks in a fixed order and refreshes the device status before it looks at the battery. A flag
 * makes the power-off warning a one-time event.
 */
#include "frame/window/periodic_step.h"

#include <new>

#include "frame/device/device_power.h"
#include "frame/window/main_window.h"
#include "frame/settings/settings_store.h"
#include "frame/device/status_monitor.h"
#include "frame/window/tick_counter.h"
#include "frame/language/ui_messages.h"
#include "geodesy/earth/status_flags.h"
#include "mapview/view/map_update.h"
#include "navigation/guidance/simulator.h"
#include "platform/gui/gui_constants.h"
#include "platform/gui/gui_desktop.h"
#include "platform/gui/gui_message_queue.h"
#include "screens/nav/pending_alarms.h"
#include "screens/nav/power_off_alarm_window.h"

namespace ostrel {
namespace {

constexpr int32_t kMapPageIndex = 1;

int32_t timerTickCount = 0;
bool powerOffWarningShown = false;

void PostPeriodicMessage() {
  if (IsMapUpdateActive()) return;
  // A nonzero repeat count means that a key is down; only the map page holds the message back for
  // that.
  if (GetKeyRepeatCount() != 0 && ReadSetting(setting::NavPageIndex) == kMapPageIndex) return;
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) queue->Push(gui::GuiMessage(gui::kMsgPeriodic, 0));
}

// Only a battery whose level is known counts as nearly empty: an unknown
// state never powers the device off.
bool IsBatteryNearlyEmpty() {
  // The limit itself counts as nearly empty: 10 permille qualifies, 11 does not.
  return !IsOnExternalPower() && IsBatteryStateKnown() && GetBatteryPermille() <= kPowerOffPermille;
}

void OpenPowerOffWarning() {
  auto* window = new (std::nothrow)
      PowerOffAlarmWindow(GetUiMessage(kMsgTextShutdown), GetUiMessage(kMsgTextExtremeLowPower));
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (window && desktop) {
    desktop->Add(window, true);
  } else {
    // Reached when the allocation failed or there is no desktop; deleting a null pointer does
    // nothing.
    delete window;
  }
  // Set even if no window could be opened, so the attempt is made only once.
  powerOffWarningShown = true;
}

}  // namespace

void RunTimerWork() {
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) queue->TimerTick();
  if (++timerTickCount < kTimerTicksPerPeriodicStep) return;
  RunPeriodicStep();
}

void RunPeriodicStep() {
  PostPeriodicMessage();
  // Cleared here and not in RunTimerWork, so a direct call of this function also starts a new full
  // period.
  timerTickCount = 0;
  AdvanceTickCounter();
  if (StatusFlags().load() & kStatusSimulation) RunSimulatorStep();
  MonitorDeviceStatus();
  // From the warning on, pending alarms are no longer shown either, until ResetPeriodicStep clears
  // the flag.
  if (powerOffWarningShown) return;
  if (!IsBatteryNearlyEmpty()) {
    ShowPendingAlarms();
    return;
  }
  OpenPowerOffWarning();
}

int32_t GetTimerTickCount() { return timerTickCount; }
bool IsPowerOffWarningShown() { return powerOffWarningShown; }

void ResetPeriodicStep() {
  timerTickCount = 0;
  powerOffWarningShown = false;
}

}  // namespace ostrel
