// The Alarms screen (id 20000, caption "Alarms"): the four alarm settings of
// navigation with their values (Anchor, Arrival, XTE, GPS Fix, each behind a
// small red icon), and below them the message list of the alarms active
// now. ENTER on a value opens its picker and stores the choice; ENTER on a
// listed alarm opens its window (the title variant, with Erase for arrival
// alarms). MENU (key 8) closes the screen; ESC and the device keys 5, 9, 17
// close it as any screen; up and down move between the values and the list.
//
// The list follows the alarm list: on kMsgAlarmListChanged it is rebuilt at
// once while the screen has the focus, else when the screen gets the focus
// back (after a picker, an alarm window or a box closed).
//
// Anchor: a choice (Off included) needs a current fix, whose position
// becomes the anchor (AnchorLatitude, AnchorLongitude), with the row's
// metres in AnchorAlarmState and the row id in AnchorAlarmDistance; without
// a fix the error box "Need position to set anchor alarm" changes nothing.
// The distance set is the one of DistanceUnits when the screen was built.
#pragma once
#include <cstdint>

#include "frame/device/alarms.h"
#include "frame/texts/text_id.h"
#include "platform/gui/core/display.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {

// Copies of up to 10 active alarms, one row each: "TITLE  hh:mm" and the
// time's two-character suffix ("AM"/"PM", "U " for UTC, two blanks); one row
// "No Messages" when none is active. Rows carry the ids 1, 2, 3 ...; ENTER
// on row n opens the title variant of the alarm window on copy n.
class AlarmMessageList : public gui::GuiVerticalList {
 public:
  static constexpr int kCopies = 10;

  AlarmMessageList(const gui::GuiRect& rect, uint16_t id);

  // Copies the alarm list (under GlobalDataLock) and rebuilds the rows,
  // reusing the ones there are. When a row that goes is the remembered
  // focus (or the highlighted row), the last remaining row is highlighted
  // and becomes the remembered focus.
  void Refresh(gui::GuiWidget*& rememberedFocus);
  gui::GuiWidget* GetSelected() const { return Current(); }
  int AlarmCount() const { return count_; }
  // Copy n (1-based), or null.
  const AlarmRecord* AlarmCopy(int n) const { return n >= 1 && n <= count_ ? &copies_[n - 1] : nullptr; }

  int Message(const gui::GuiMessage& message) override;

 private:
  AlarmRecord copies_[kCopies];
  int count_ = 0;
};

class AlarmsScreen : public TitledScreen {
 public:
  enum Value { kAnchorValue, kArrivalValue, kXteValue, kGpsFixValue, kValueCount };
  static constexpr uint16_t kListId = 1;
  static constexpr uint16_t kFirstValueId = 2;  // the values' ids: 2..5 in the order above
  static constexpr size_t kValueTextSize = 24;

  AlarmsScreen();
  int Message(const gui::GuiMessage& message) override;

  // Each distance value shows the label of its stored row in the screen's
  // set; GPS Fix shows "On" or "Off".
  void UpdateValueTexts();

  AlarmMessageList* MessageList() const { return list_; }
  gui::GuiPrompt* ValuePrompt(Value value) const { return values_[value]; }
  int DistanceSet() const { return set_; }
  bool IsActive() const { return active_; }
  bool IsRefreshPending() const { return refreshPending_; }

 private:
  void AddRow(Value value, const gui::GuiBitmap* icon, TextId label);
  void RefreshList();
  void EnterOnValue(Value value);
  void SetAnchor(int choice);

  AlarmMessageList* list_ = nullptr;
  gui::GuiPrompt* values_[kValueCount] = {};
  char valueTexts_[kValueCount][kValueTextSize] = {};
  int set_ = 0;
  bool active_ = false;
  bool refreshPending_ = false;
  gui::GuiWidget* rememberedFocus_ = nullptr;
};

}  // namespace ostrel
