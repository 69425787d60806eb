#include "app/window/periodic_step.h"

#include <algorithm>
#include <new>

#include "frame/device/alarms.h"
#include "frame/device/device_power.h"
#include "frame/texts/text_ids.h"
#include "frame/window/main_window.h"
#include "frame/settings/settings_store.h"
#include "navigation/state/status_monitor.h"
#include "frame/window/tick_counter.h"
#include "frame/language/ui_messages.h"
#include "frame/base/status_flags.h"
#include "mapview/screen/map_update.h"
#include "navigation/guidance/simulator.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/win/message_loop.h"
#include "screens/nav/alarms/pending_alarms.h"
#include "screens/nav/alarms/power_off_alarm_window.h"

namespace ostrel {
namespace {

constexpr int32_t kMapPageIndex = 1;
constexpr uint64_t kTickMs = 50;

int32_t timerTickCount = 0;
bool powerOffWarningShown = false;
uint32_t periodicMessagesPosted = 0;

// The 50 ms ticks, counted from the message loop's clock. The window timer
// is set for the next tick that has work (the periodic step, or the first kit
// timer that falls due), and the ticks in between are counted when it comes.
class WindowTickClock : public gui::GuiMessageQueue::TickDriver {
 public:
  // The ticks to count at this timer message: those since the last counted
  // one, at most as many as the timer was set for (a timer that comes late
  // because the GUI thread was busy counts as once due, as a window timer
  // that posts no burst), at least one.
  uint32_t Advance(win::WindowHandle window, uint32_t id) {
    const uint64_t now = win::NowMs();
    if (!anchored_ || window != window_ || id != id_) {
      anchored_ = true;
      window_ = window;
      id_ = id;
      lastTickMs_ = now >= kTickMs ? now - kTickMs : 0;
      armedTicks_ = 1;
    }
    const uint64_t passed = Passed(now);
    lastTickMs_ = passed == 0 ? now : lastTickMs_ + passed * kTickMs;
    return static_cast<uint32_t>(std::clamp<uint64_t>(passed, 1, armedTicks_));
  }

  // Sets the window timer for the next tick with work.
  void Arm(gui::GuiMessageQueue* queue) {
    if (!anchored_) return;
    uint32_t next = static_cast<uint32_t>(kTimerTicksPerPeriodicStep - timerTickCount);
    if (queue) {
      next = std::min(next, queue->TicksToNextTimer());
      if (queue->GetTickDriver() != this) queue->SetTickDriver(this);
    }
    armedTicks_ = std::max<uint32_t>(next, 1);
    const uint64_t due = lastTickMs_ + armedTicks_ * kTickMs;
    const uint64_t now = win::NowMs();
    win::SetTimer(window_, id_, static_cast<uint32_t>(due > now ? due - now : 1));
  }

  // Ticks that have passed and are not counted yet, short of the one the
  // window timer is due at.
  uint32_t Uncounted() const {
    if (!anchored_) return 0;
    return static_cast<uint32_t>(std::min<uint64_t>(Passed(win::NowMs()), armedTicks_ - 1));
  }

  // A kit timer is about to be set: the ticks before it count for the
  // timers already running, not for the new one.
  void BeforeTimerSet() override {
    const uint32_t ticks = Uncounted();
    if (ticks == 0) return;
    lastTickMs_ += ticks * kTickMs;
    armedTicks_ -= ticks;
    timerTickCount += static_cast<int32_t>(ticks);
    if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) queue->TimerTick(ticks);
  }
  void AfterTimerSet() override {
    gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance();
    if (anchored_ && queue && queue->TicksToNextTimer() < armedTicks_) Arm(queue);
  }

  void Reset() { anchored_ = false; }

 private:
  uint64_t Passed(uint64_t now) const { return now > lastTickMs_ ? (now - lastTickMs_) / kTickMs : 0; }

  bool anchored_ = false;
  win::WindowHandle window_ = nullptr;
  uint32_t id_ = 0;
  uint64_t lastTickMs_ = 0;  // when the last counted tick was
  uint32_t armedTicks_ = 1;  // ticks from it to the window timer's due time
};

WindowTickClock& TickClock() {
  static WindowTickClock clock;
  return clock;
}

void PostPeriodicMessage() {
  if (!powerOffWarningShown || !PowerOffAlarmWindow::KeepOnTop()) {
    if (IsMapUpdateActive()) return;
    if (GetKeyRepeatCount() != 0 && ReadSetting(setting::NavPageIndex) == kMapPageIndex) return;
  }
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) {
    queue->Push(gui::GuiMessage(gui::kMsgPeriodic, 0));
    ++periodicMessagesPosted;
  }
}

// Only a battery whose level is known counts as nearly empty: an unknown
// state never powers the device off.
bool IsBatteryNearlyEmpty() {
  return !IsOnExternalPower() && IsBatteryStateKnown() && GetBatteryPermille() <= kPowerOffPermille;
}

// The shutdown record is shown only, never posted to the alarm list.
void OpenPowerOffWarning() {
  AlarmRecord record;
  record.Init(AlarmKind::kPowerOffCountdown, GetUiMessage(text::kShutdown), GetUiMessage(text::kExtremeLowPower),
              false);
  auto* window = new (std::nothrow) PowerOffAlarmWindow(record);
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (window && desktop) {
    desktop->Add(window, true);
  } else {
    delete window;
  }
  powerOffWarningShown = true;
}

}  // namespace

void RunTimerWork(win::WindowHandle window, uint32_t timerId) {
  const uint32_t ticks = TickClock().Advance(window, timerId);
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) queue->TimerTick(ticks);
  timerTickCount += static_cast<int32_t>(ticks);
  if (timerTickCount >= kTimerTicksPerPeriodicStep) RunPeriodicStep();
  TickClock().Arm(gui::GuiMessageQueue::Instance());
}

void RunPeriodicStep() {
  PowerStatusSnapshot power;  // one reading of the power status for the whole step
  PostPeriodicMessage();
  timerTickCount = 0;
  AdvanceTickCounter();
  if (StatusFlags().load() & kStatusSimulation) RunSimulatorStep();
  MonitorDeviceStatus();
  if (powerOffWarningShown) return;
  if (!IsBatteryNearlyEmpty()) {
    ShowPendingAlarms();
    return;
  }
  OpenPowerOffWarning();
}

int32_t GetTimerTickCount() { return timerTickCount + static_cast<int32_t>(TickClock().Uncounted()); }
bool IsPowerOffWarningShown() { return powerOffWarningShown; }
uint32_t PeriodicMessagesPosted() { return periodicMessagesPosted; }

void ResetPeriodicStep() {
  timerTickCount = 0;
  TickClock().Reset();
  powerOffWarningShown = false;
}

}  // namespace ostrel
