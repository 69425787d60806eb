// The small red window that tells the user of one alarm, over (13, 50)-(226,
// 219) with a 2-pixel frame, a caption bar (white on red while current) and
// the alarm's text, centred and wrapped in red. Two variants:
//
// - the pop-up (window id 20001), which ShowPendingAlarms opens for a newly
//   raised alarm: caption "ALARM"; any key closes it; a low-battery pop-up
//   also closes by itself on the periodic tick after its close-after count
//   ran out; it beeps when the beeper is on (BeeperMode 2 or 3), except for
//   the file-transfer alarm. An arrival pop-up while a goto to a job feature
//   is pending asks instead "You've arrived. Update <feature type>?" with
//   "Yes" (1006: close, then open data collection on the window beneath)
//   and "No" (1007), 16 pixels taller above and below; keys then work the
//   buttons and ESC closes it.
// - the title variant (id 0), which the Alarms screen's message list opens
//   for an alarm the user picked: captioned with the alarm's own title,
//   never beeping, and for an arrival alarm with "Erase" (1002: takes that
//   alarm off the active alarms and tells the Alarms screen) and "Cancel"
//   (1003).
//
// Both close when they lose the focus. The window keeps copies of what it
// shows and of the alarm's identity (week, time, kind, subject), never a
// pointer into an alarm list. The caller adds it to the desktop, which owns
// it from then on.
#pragma once
#include <cstdint>

#include "frame/device/alarms.h"
#include "platform/gui/windows/gui_text_box.h"
#include "platform/gui/controls/gui_text_button.h"
#include "ui/screen/basic_screen.h"
#include "ui/screen/caption_bar.h"

namespace ostrel {

constexpr uint16_t kAlarmWindowId = 20001;
constexpr uint16_t kAlarmsScreenId = 20000;
// Periodic ticks after which a low-battery pop-up closes by itself.
constexpr int kAlarmPopupTicks = 30;

// Posts kMsgAlarmListChanged.
void PostAlarmListChanged();
// Alarm windows beep while BeeperMode is 2 or 3.
bool AlarmBeepsOn();

class AlarmWindow : public BasicScreen {
 public:
  // The pop-up variant; closeAfter -1 never closes by itself.
  AlarmWindow(const AlarmRecord& record, int closeAfter);
  // The title variant.
  explicit AlarmWindow(const AlarmRecord& record);

  int Message(const gui::GuiMessage& message) override;
  // The decorated window's client area, 1 pixel in on every side and 1 more
  // at the top.
  void InitClient() override;

  AlarmKind Kind() const { return identity_.kind; }
  int16_t Subject() const { return identity_.subject; }
  bool IsPopup() const { return popup_; }
  int CloseAfter() const { return closeAfter_; }
  bool AnyKeyCloses() const { return anyKeyCloses_; }
  CaptionBar* Caption() const { return caption_; }
  gui::GuiTextBox* TextBox() const { return textBox_; }
  // The left ("Yes", "Erase") and right ("No", "Cancel") buttons, or null.
  gui::GuiTextButton* FirstButton() const { return first_; }
  gui::GuiTextButton* SecondButton() const { return second_; }

 protected:
  // Destroys the window (the desktop deletes it later).
  void CloseAlarm();

 private:
  struct Identity {
    uint32_t time = 0;
    int16_t week = 0;
    int16_t subject = 0;
    AlarmKind kind = AlarmKind::kArrival;
  };

  void Build(const AlarmRecord& record, bool pendingFeatureGoto, const char* featureType);
  void AddCaption(const char* text);
  void AddButtons();
  void Erase();
  void AnswerYes();

  Identity identity_;
  CaptionBar* caption_ = nullptr;
  gui::GuiTextBox* textBox_ = nullptr;
  gui::GuiTextButton* first_ = nullptr;
  gui::GuiTextButton* second_ = nullptr;
  int32_t closeAfter_ = -1;
  bool anyKeyCloses_ = false;
  bool popup_ = false;
};

}  // namespace ostrel
