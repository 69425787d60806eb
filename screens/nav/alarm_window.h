// The pop-up that shows one newly raised alarm (id 20001, caption "ALARM",
// the alarm's text in red). A key closes it; a low-battery pop-up also
// closes by itself after its close-after count of periodic ticks.
#pragma once
#include "frame/device/alarms.h"
#include "ui/basic_screen.h"

namespace ostrel {

constexpr uint16_t kAlarmWindowId = 20001;
constexpr int kAlarmPopupTicks = 30;

class AlarmWindow : public BasicScreen {
 public:
  AlarmWindow(const AlarmRecord& record, int closeAfter);
  int Message(const gui::GuiMessage& message) override;

  AlarmKind Kind() const { return kind_; }
  int16_t Subject() const { return subject_; }

 private:
  int16_t subject_;
  AlarmKind kind_;
  int closeAfter_;
};

}  // namespace ostrel
