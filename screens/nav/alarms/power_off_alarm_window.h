// The power-off countdown: the title variant of the alarm window for the
// shutdown record (kind 16, "SHUTDOWN", "EXTREME LOW POWER! SHUTTING DOWN"),
// which the periodic step opens when the battery is nearly empty. It beeps
// when the beeper is on, counts 10 periodic ticks and quits on the eleventh
// (about 7.7 s): the power-off hook, a blank map canvas, then an orderly
// quit with code 0 (the shutdown saves MEMORY.DAT). Key 12 quits at once;
// every other key is swallowed.
//
// Nothing cancels it: losing the focus (a tap elsewhere, a window opened
// over it) leaves it open, and the periodic step brings it back on top with
// the focus (KeepOnTop), so its ticks keep coming whatever else is open.
#pragma once
#include "screens/nav/alarms/alarm_window.h"

namespace ostrel {

class PowerOffAlarmWindow : public AlarmWindow {
 public:
  static constexpr int kCountdownTicks = 10;

  explicit PowerOffAlarmWindow(const AlarmRecord& record);
  int Message(const gui::GuiMessage& message) override;
  int Countdown() const { return countdown_; }

  // Brings the open countdown window (if any) in front of every other
  // window, with the focus; true when there is one.
  static bool KeepOnTop();

 private:
  void Quit();

  int32_t countdown_ = kCountdownTicks;
};

}  // namespace ostrel
