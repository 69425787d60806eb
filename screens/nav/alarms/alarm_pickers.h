// The two modal choosers of the alarm settings, each a captioned list (id 1,
// wrapping, rows in the list-row font) without an owner:
//
// - AlarmDistancePicker, full screen: the labels of rows 0..6 of a set of
//   the alarm distance table ("Off" first), row id + 1 as widget ids, the
//   row of the current id highlighted (row 0 when the set has none);
// - AlarmOnOffPicker over (23, 40)-(208, 140): "On" (id 1) above "Off"
//   (id 2), "Off" highlighted for a current value of 0, else "On".
//
// ENTER closes a picker with the highlighted choice (the row id; 1 for "On",
// 0 for "Off"); ESC and the keys 5, 8, 9, 12 and 17 close it with -1. The
// choice is written to the caller's int before the picker closes itself
// (posting the clicked signal of 1002 with the key as parameter, which ends
// the modal run), so nothing is read from a destroyed window. Run() builds
// a picker, runs it modally and returns the choice.
#pragma once
#include <cstdint>

#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

// The list of the alarm choosers and of the alarms setup screen: over a
// screen's client area, id 1, thin frame, wrapping; rows enabled, left, in
// the list-row font, added top to bottom.
gui::GuiVerticalList* MakeAlarmChoiceList(const gui::GuiRect& client);
void AddAlarmChoiceRow(gui::GuiVerticalList* list, const char* text, uint16_t id);

class AlarmPicker : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr int kNoChoice = -1;

  int Message(const gui::GuiMessage& message) override;
  gui::GuiVerticalList* List() const { return list_; }

 protected:
  AlarmPicker(const gui::GuiRect& rect, const char* title, int* result);
  // Adds a row below the others.
  void AddRow(const char* text, uint16_t id);
  // The choice that a row id stands for.
  virtual int ChoiceOf(uint16_t rowId) const = 0;
  // Runs the picker modally; the choice, or -1 (also when it cannot be shown).
  static int RunPicker(AlarmPicker* picker, const int& result);

 private:
  void CloseWith(int choice, const gui::GuiMessage& key);

  gui::GuiVerticalList* list_ = nullptr;
  int* result_;
  uint16_t highlighted_ = 0;  // the id of the last row the list reported
};

class AlarmDistancePicker : public AlarmPicker {
 public:
  // set 0..3 of the alarm distance table; current: the stored row id.
  AlarmDistancePicker(const char* title, int set, int32_t current, int* result);
  static int Run(const char* title, int set, int32_t current);

 protected:
  int ChoiceOf(uint16_t rowId) const override { return rowId - 1; }
};

class AlarmOnOffPicker : public AlarmPicker {
 public:
  static constexpr uint16_t kOnRow = 1;
  static constexpr uint16_t kOffRow = 2;

  AlarmOnOffPicker(const char* title, int current, int* result);
  static int Run(const char* title, int current);

 protected:
  int ChoiceOf(uint16_t rowId) const override { return rowId == kOnRow ? 1 : 0; }
};

}  // namespace ostrel
