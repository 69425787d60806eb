// The setup menu's "Alarms": a full-screen list of two entries, "Arrival"
// (id 2, highlighted at first) and "PDOP" (id 3).
//
// ENTER on Arrival runs the alarm distance picker titled "Arrival" on the
// set of DistanceUnits, at the stored ArrivalAlarmDistance; a choice stores
// the row's metres in ArrivalAlarmState and its id in ArrivalAlarmDistance
// and closes the screen (back to the setup menu); without one the screen
// stays. ENTER on PDOP runs PdopEntryScreen on the stored PdopAlarmLimit;
// the screen stays open. ESC closes it.
//
// PdopEntryScreen: a small popup captioned "PDOP" with "Range (0 - 99)", the
// hint that 0 means off, and a two-digit entry field (mask "nn") holding the
// limit as "%02d", editing at once. ENTER stores a number 0..99 as the float
// PdopAlarmLimit and closes; a field that reads as no number shows "Enter a
// number in range (0 - 99)" and edits again; ESC closes without storing.
#pragma once
#include <cstdint>

#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/entry/masked_edit_field.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

class AlarmsSetupScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr uint16_t kArrivalEntry = 2;
  static constexpr uint16_t kPdopEntry = 3;

  AlarmsSetupScreen();
  int Message(const gui::GuiMessage& message) override;

  gui::GuiVerticalList* List() const { return list_; }
  uint16_t Highlighted() const { return highlighted_; }

 private:
  void EnterArrival();
  void EnterPdop();

  gui::GuiVerticalList* list_ = nullptr;
  uint16_t highlighted_ = kArrivalEntry;
};

class PdopEntryScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kFieldId = 1;
  static constexpr int kLargestLimit = 99;

  // limit: the current limit as a whole number (0..99).
  PdopEntryScreen(int limit, gui::GuiWidget* setupScreen);
  int Message(const gui::GuiMessage& message) override;
  MaskedEditField* Field() const { return field_; }

  // The stored limit as the whole number the field shows: truncated and
  // brought into 0..99 (0 for a value that is not a number), so a damaged
  // setting never overflows the two-digit field.
  static int StoredLimit();

 private:
  void Entered();

  MaskedEditField* field_ = nullptr;
  gui::GuiWidget* setupScreen_;  // recorded only
};

}  // namespace ostrel
