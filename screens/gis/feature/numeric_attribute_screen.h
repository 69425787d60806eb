// NumericAttributeScreen: takes a number within a numeric attribute's
// limits through a masked entry field, full screen under the title
// "Attribute Value" with the attribute's name as heading. The field starts
// in edit mode; when its editing ends (ENTER, or ESC, which restores the
// text it had and is handled alike) the text is read as a number: within
// the limits it is stored and the screen closes, otherwise "Please enter a
// number in a range" shows the limits and the screen stays (ENTER edits
// again). ENTER or ESC reaching the screen while the field is idle closes
// it without change; other keys are ignored.
//
// The field follows the limits: as many integer digits as the larger limit
// has, a sign position when the minimum is negative, and the definition's
// decimals, all within 19 characters (decimals are dropped first, then
// integer digits). A value the field cannot hold shows as the largest it
// can.
#pragma once
#include <cstdint>
#include <string>

#include "gis/job/attribute_values.h"
#include "ui/entry/masked_edit_field.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

struct NumericEntryFormat {
  static constexpr int kMostWidth = 19;
  int digits = 1;     // integer digits
  int decimals = 0;   // decimals shown and entered
  bool sign = false;  // a sign position in front
  int width = 1;      // characters of text and mask
  std::string mask;   // "t" sign, "n" digit, "s" the decimal point (fixed)
};

NumericEntryFormat MakeNumericEntryFormat(double minimum, double maximum, int decimals);
// The value as the field shows it: printed to the format's width, sign and
// decimals; 0 for a value that is not finite or is negative without a sign
// position; the largest value of its sign the field holds when it does not
// fit.
std::string FormatNumericEntry(const NumericEntryFormat& format, double value);

class NumericAttributeScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kFieldId = 1;

  // The value belongs to the open feature and outlives the screen; the
  // caller adds the screen to the desktop.
  NumericAttributeScreen(const NumericAttributeDefinition& definition, NumericAttributeValue* value);

  int Message(const gui::GuiMessage& message) override;

  MaskedEditField* Field() const { return field_; }
  const NumericEntryFormat& Format() const { return format_; }

 private:
  void EditFinished();

  double minimum_;
  double maximum_;
  NumericAttributeValue* value_;
  NumericEntryFormat format_;
  MaskedEditField* field_ = nullptr;
};

}  // namespace ostrel
