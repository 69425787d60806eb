// NewFeatureScreen: the list of the job's feature types from which the user
// starts the next feature, full screen under the job name, with the "Num
// Sat" and "PDOP" boxes of the current fix. Nested (inside the open line or
// area) it reads "Nested Feature" and its right button is Cancel (back to
// the parent's logging screen); otherwise "New Feature" and Done, which
// offers to close the job. Grid types are left out when nested and once the
// job has features.
//
// ENTER (or Log) starts a feature of the selected type and opens its
// logging screen; a grid type goes to the grid setup instead. Nothing
// starts without a fix or when the job file cannot be reopened; a type
// whose geometry kind is unknown (a damaged record) shows "Invalid" and its
// name in an error box and starts nothing. Key 5
// closes the screen, key 8 opens the context menu; other keys are ignored.
#pragma once
#include <cstdint>

#include "screens/gis/feature/gis_screen_common.h"
#include "platform/gui/controls/gui_text_button.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "screens/nav/pages/data_field_box.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

class NewFeatureScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr uint16_t kLogId = 2;
  static constexpr uint16_t kDoneId = 3;
  static constexpr uint16_t kCancelId = 4;

  // The caller adds the screen to the desktop.
  explicit NewFeatureScreen(bool nested);

  int Message(const gui::GuiMessage& message) override;

  int SelectedType() const { return selectedType_; }
  bool IsNested() const { return nested_; }
  bool HasRows() const { return hasRows_; }
  gui::GuiVerticalList* List() const { return list_; }
  gui::GuiPrompt* HeadingLine() const { return heading_; }
  DataFieldBox* SatelliteBox() const { return fixBoxes_.Satellites(); }
  DataFieldBox* PdopBox() const { return fixBoxes_.Pdop(); }
  gui::GuiTextButton* Button(uint16_t id) const;

 private:
  void Start();
  void CancelNested();

  int32_t selectedType_ = 0;
  bool nested_;
  gui::GuiVerticalList* list_ = nullptr;
  gui::GuiPrompt* heading_ = nullptr;
  FixBoxes fixBoxes_;
  bool hasRows_ = false;
};

}  // namespace ostrel
