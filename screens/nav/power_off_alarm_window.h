// The window of the power-off countdown: opened by the periodic step when
// the battery is nearly empty on battery power. It shows its title and text,
// warns with a beep when the beeper setting asks for alarm sounds, and after
// 10 periodic messages (7 s) runs the power-off hook and quits the program
// in order (the shutdown saves MEMORY.DAT).
#pragma once
#include <string>

#include "platform/gui/gui_window.h"

namespace ostrel {

class PowerOffAlarmWindow : public gui::GuiWindow {
 public:
  static constexpr int kCountdownTicks = 10;

  PowerOffAlarmWindow(const std::string& title, const std::string& text);
  int Message(const gui::GuiMessage& message) override;
  int TicksLeft() const { return ticksLeft_; }

 private:
  std::string title_;
  std::string text_;
  int ticksLeft_ = kCountdownTicks;
};

}  // namespace ostrel
