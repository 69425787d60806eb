// The logging interval chain: three small popups through which the user
// sets how often position logging takes a fix. LogIntervalTypeScreen picks
// by time or by distance and writes LogIntervalType at once;
// LogIntervalMenuScreen offers the preset values of that type and "Other";
// LogIntervalValueScreen takes any value within the type's range. Each
// step reads the type back from the settings, writes LogTimeInterval or
// LogDistanceInterval, and closes on ENTER, ESC or the loss of the focus
// (the previous step closes when the next one takes the focus).
#pragma once
#include <cstdint>
#include <string>

#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/entry/masked_edit_field.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

// The name of the small distance unit of a DistanceUnits value ("yards",
// "Feet", "Meters", "Srv Feet"); empty for a value outside 0..4.
const char* DistanceUnitName(int32_t distanceUnits);

class LogIntervalTypeScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr uint16_t kByTimeRow = 2;
  static constexpr uint16_t kByDistanceRow = 3;

  LogIntervalTypeScreen();
  int Message(const gui::GuiMessage& message) override;

  int SelectedRow() const { return selected_; }
  gui::GuiVerticalList* List() const { return list_; }

 private:
  int32_t selected_ = kByTimeRow;
  gui::GuiVerticalList* list_ = nullptr;
  std::string unitName_;
};

class LogIntervalMenuScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr int kPresetCount = 6;

  // presets: kPresetCount values; the unit text is copied.
  LogIntervalMenuScreen(const int16_t* presets, int count, const char* unitText, int16_t current);
  int Message(const gui::GuiMessage& message) override;

  int SelectedRow() const { return selected_; }
  int OtherRow() const { return count_ + 2; }
  gui::GuiVerticalList* List() const { return list_; }

 private:
  void Choose();

  int32_t selected_ = 0;
  gui::GuiVerticalList* list_ = nullptr;
  const int16_t* presets_;
  int32_t count_;
  std::string unit_;
};

class LogIntervalValueScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kFieldId = 1;

  // The mask is "n" times the field's digits; current values outside the
  // range show as the nearest limit.
  LogIntervalValueScreen(int16_t current, int32_t minimum, int32_t maximum, const char* mask, const char* unitText);
  int Message(const gui::GuiMessage& message) override;

  MaskedEditField* Field() const { return field_; }
  gui::GuiPrompt* RangeLine() const { return range_; }

 private:
  void EditFinished(int key);

  int32_t minimum_;
  int32_t maximum_;
  std::string mask_;
  MaskedEditField* field_ = nullptr;
  gui::GuiPrompt* range_ = nullptr;
};

}  // namespace ostrel
