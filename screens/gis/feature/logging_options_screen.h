// LoggingOptionsScreen: the "Options" popup of the feature logging screen,
// the commands that apply to the open feature now. Rows, top to bottom,
// each only when it applies: Pause and Resume (lines and areas, by whether
// a level is logging), Repeat Attributes (the last finished feature has
// the open feature's type), Offset (always), Nest Feature, Logging Interval
// (lines and areas) and Delete (a feature started here and not finished).
// With no open feature the list is empty.
//
// ENTER closes the popup first and then acts on the selected row, so the
// feature logging screen is on top again when the command runs; ESC and the
// loss of the focus close it.
#pragma once
#include <cstdint>

#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

class LoggingOptionsScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;
  enum Row : uint16_t {
    kOffsetRow = 2,
    kPauseRow = 3,
    kResumeRow = 4,
    kNestRow = 5,
    kRepeatRow = 7,
    kIntervalRow = 8,
    kDeleteRow = 9,
  };

  LoggingOptionsScreen();

  int Message(const gui::GuiMessage& message) override;

  uint16_t SelectedRow() const { return selected_; }
  gui::GuiVerticalList* List() const { return list_; }

 private:
  void Carry(uint16_t row);

  uint16_t selected_ = 0;
  gui::GuiVerticalList* list_ = nullptr;
};

}  // namespace ostrel
