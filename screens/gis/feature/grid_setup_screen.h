// GridSetupScreen: the spacing, columns, rows and heading of a grid feature
// type before its points are laid out, full screen under "Grid Setup" with
// the type's name. Spacing is a four-digit entry in the small unit of the
// distance units, the others three-digit entries. Down and Up move the focus
// through the fields and the OK button (wrapping); ESC closes without
// creating anything.
//
// OK stores the values in the type record as they are tested (so a refused
// value shows again next time): columns and rows must lie in 1..100 and the
// heading in 0..360; the spacing is not tested. A grid whose points do not
// fit the job is refused ("Grid is too big"); otherwise the points are laid
// out around the current position behind the Please-wait popup and the
// first point's logging screen takes the place of this one.
//
// A stored value the entry cannot show (from a library file: too large,
// negative, not a number) shows as the nearest value it can; OK stores what
// the fields show.
#pragma once
#include <cstdint>

#include "platform/gui/windows/gui_decorated_window.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_button.h"
#include "ui/entry/masked_edit_field.h"

namespace ostrel {

class GridSetupScreen : public gui::GuiDecoratedWindow {
 public:
  static constexpr uint16_t kHeadingId = 1;
  static constexpr uint16_t kSpacingId = 2;
  static constexpr uint16_t kRowsId = 3;
  static constexpr uint16_t kColumnsId = 4;
  static constexpr uint16_t kOkId = 1002;

  // For the grid type of the open job; the caller adds the screen to the
  // desktop.
  explicit GridSetupScreen(int32_t typeIndex);

  int Message(const gui::GuiMessage& message) override;

  int32_t TypeIndex() const { return typeIndex_; }
  MaskedEditField* SpacingField() const { return spacing_.field; }
  MaskedEditField* ColumnsField() const { return columns_.field; }
  MaskedEditField* RowsField() const { return rows_.field; }
  MaskedEditField* HeadingField() const { return heading_.field; }
  gui::GuiTextButton* OkButton() const { return ok_; }
  gui::GuiPrompt* NameLine() const { return name_; }

 private:
  // The number a field shows.
  struct Entry {
    MaskedEditField* field = nullptr;
    double Value() const;
  };

  void AddEntry(Entry& entry, uint16_t id, int top, double value, int digits, const char* mask, const char* label,
                const char* unit);
  void Accept();

  int32_t typeIndex_;
  double factor_ = 1.0;
  Entry spacing_;
  Entry columns_;
  Entry rows_;
  Entry heading_;
  gui::GuiPrompt* name_ = nullptr;
  gui::GuiTextButton* ok_ = nullptr;
};

}  // namespace ostrel
