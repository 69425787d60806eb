// FeatureOffsetScreen: the offset of the open feature from the antenna, full
// screen under the caption "Offset": a bearing in degrees (point and grid
// features) or the side Left/Right (lines and areas), and a horizontal and
// a vertical distance in the small unit of the distance units, each a
// three-digit entry. Down and Up move the focus through the fields and the
// OK button (wrapping); OK stores the values in the open feature's offset
// record (they reach the job file with its timing record) and closes; ESC
// closes without change.
//
// A stored value that three digits cannot show (1000 or more in the unit,
// negative or not a number) shows as the nearest value they can, and is
// kept as it was unless the user changes the field.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gui/windows/gui_decorated_window.h"
#include "platform/gui/controls/gui_text_button.h"
#include "ui/widgets/drop_down_field.h"
#include "ui/entry/masked_edit_field.h"

namespace ostrel {

class FeatureOffsetScreen : public gui::GuiDecoratedWindow {
 public:
  static constexpr uint16_t kBearingId = 1;
  static constexpr uint16_t kSideId = 2;
  static constexpr uint16_t kHorizontalId = 3;
  static constexpr uint16_t kVerticalId = 4;
  static constexpr uint16_t kOkId = 5;

  // For the open feature; the caller adds the screen to the desktop.
  FeatureOffsetScreen();

  int Message(const gui::GuiMessage& message) override;

  bool IsPointOffset() const { return point_; }
  uint16_t ChosenSide() const { return side_; }
  MaskedEditField* BearingField() const { return bearing_; }
  DropDownField* SideField() const { return sideField_; }
  MaskedEditField* HorizontalField() const { return horizontal_; }
  MaskedEditField* VerticalField() const { return vertical_; }
  gui::GuiTextButton* OkButton() const { return ok_; }

 private:
  // A three-digit entry and what it showed at first.
  struct Entry {
    MaskedEditField* field = nullptr;
    std::string shown;
    bool clamped = false;
    // The stored value, or the number the user typed in its place.
    double Value(double stored, double factor) const;
  };

  void AddEntry(Entry& entry, uint16_t id, int top, double value, const char* unit);
  void Store();

  bool point_ = true;
  uint16_t side_ = 0;
  double factor_ = 1.0;
  Entry bearingEntry_;
  Entry horizontalEntry_;
  Entry verticalEntry_;
  MaskedEditField* bearing_ = nullptr;
  MaskedEditField* horizontal_ = nullptr;
  MaskedEditField* vertical_ = nullptr;
  DropDownField* sideField_ = nullptr;
  gui::GuiWidget* firstField_ = nullptr;
  gui::GuiTextButton* ok_ = nullptr;
};

// The three-digit text of a value ("%03.0f"), and whether it had to be
// clamped to 000..999 to fit.
std::string ThreeDigitText(double value, bool* clamped);

}  // namespace ostrel
