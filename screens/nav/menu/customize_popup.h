// CustomizePopup: the "Customize" list in which the user picks the kind of
// data that one field of a page shows. It edits one i32 element of a
// field-kind array in the settings (PositionPageFields, MapPageFields ...).
//
// The rows are NavFieldChoiceTable's, top to bottom, widget ids 1..16; the
// row of the field's current kind is highlighted (the top row when the kind
// has none). ENTER writes the highlighted row's kind into the field, even
// when it equals the stored one, and closes the popup; ESC closes it without
// writing; the device keys 5, 8, 9 and 17 close it and go on to the screen
// beneath. The owner sees the new kind when it regains the focus.
#pragma once
#include <cstdint>

#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

class CustomizePopup : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr int kMaxRows = 18;

  // field: the settings offset of the element that the popup edits.
  explicit CustomizePopup(uint32_t field);

  int Message(const gui::GuiMessage& message) override;

  gui::GuiVerticalList* List() const { return list_; }
  // The id of the highlighted row, 0 for none.
  int HighlightedRow() const { return highlighted_; }

 private:
  void Choose();

  uint32_t field_;
  gui::GuiVerticalList* list_ = nullptr;
  int32_t kinds_[kMaxRows] = {};
  int rowCount_ = 0;
  int highlighted_ = 0;
};

}  // namespace ostrel
