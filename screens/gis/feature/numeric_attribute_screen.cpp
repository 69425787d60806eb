/*
 * Turns a numeric attribute's limits into an entry mask, shows the current value in it and stores
 * the edited number if it lies within the limits. MakeNumericEntryFormat fixes digits, decimals,
 * sign and mask; FormatNumericEntry prints a value to exactly that shape, since text and mask must
 * agree position by position. The screen opens with the field in edit mode, and the field's edited
 * message leads to EditFinished, which stores and closes or reports the range. The shared value is
 * read and written under the job model lock.
 */
#include "screens/gis/feature/numeric_attribute_screen.h"

#include <cmath>
#include <cstdio>

#include "frame/language/message_format.h"
#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "gis/job/job_state.h"
#include "screens/gis/feature/gis_screen_common.h"
#include "ui/entry/mask_letters.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

constexpr int kNumberFieldHeight = 30;
// Digits beyond the widest field: log10 is not taken of larger limits.
constexpr double kBeyondAnyField = 1e20;

// Counts the digits before the decimal point of the larger limit by magnitude. The small addition
// keeps a power of ten from falling one short if its logarithm comes out slightly low: 1000 gives
// 3.000001, cut to 3, plus 1 makes 4, while 999 gives 3.
int IntegerDigits(double minimum, double maximum) {
  const double a = std::fabs(minimum);
  const double b = std::fabs(maximum);
  const double m = a > b ? a : b;
  // Limits below 1 (0 among them) and limits that are not numbers need one
  // digit; log10 of 0 has no value.
  if (!(m >= 1.0)) return 1;
  // One more than the widest field, which makes MakeNumericEntryFormat cut the digits back to what
  // fits.
  if (m >= kBeyondAnyField) return NumericEntryFormat::kMostWidth + 1;
  const int d = int(std::trunc(std::log10(m) + 0.000001)) + 1;
  return d < 1 ? 1 : d;
}

// The decimal point counts only when there are decimals: 3 digits, 2 decimals and a sign take 3 +
// 3 + 1 = 7 characters.
int WidthOf(const NumericEntryFormat& f) { return f.digits + (f.decimals > 0 ? f.decimals + 1 : 0) + (f.sign ? 1 : 0); }

bool FitsMask(const std::string& text, const std::string& mask) {
  if (text.size() != mask.size()) return false;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = text[i];
    switch (mask[i]) {
      case kMaskSign:
        if (c != '+' && c != '-') return false;
        break;
      case 'n':
        if (c < '0' || c > '9') return false;
        break;
      default:
        if (c != '.') return false;
    }
  }
  return true;
}

}  // namespace

// Limits of -50 and 150 with 2 decimals give 3 digits, a sign and width 7. When too wide, decimals
// go one at a time: 15 digits with 6 decimals need 22 characters and end at 3 decimals, exactly
// 19.
NumericEntryFormat MakeNumericEntryFormat(double minimum, double maximum, int decimals) {
  NumericEntryFormat f;
  f.digits = IntegerDigits(minimum, maximum);
  f.sign = minimum < 0.0;
  f.decimals = decimals < 0 ? 0 : decimals;
  while (WidthOf(f) > NumericEntryFormat::kMostWidth && f.decimals > 0) --f.decimals;
  // Reached with no decimals left, so only the sign still takes a place from the digits: 18 remain
  // with it, 19 without.
  if (WidthOf(f) > NumericEntryFormat::kMostWidth) f.digits = NumericEntryFormat::kMostWidth - (f.sign ? 1 : 0);
  f.width = WidthOf(f);
  if (f.sign) f.mask += kMaskSign;
  f.mask.append(size_t(f.digits), 'n');
  if (f.decimals > 0) {
    // The decimal point is a fixed position of the field, which the cursor
    // skips.
    f.mask += kMaskFixed;
    f.mask.append(size_t(f.decimals), 'n');
  }
  return f;
}

std::string FormatNumericEntry(const NumericEntryFormat& format, double value) {
  if (!std::isfinite(value) || (!format.sign && value < 0.0)) value = 0.0;
  // Roomy enough for the largest double, which prints 309 integer digits, with sign, point and
  // decimals.
  char text[400];
  // The width includes sign and point, and zeros fill it: 3.5 at width 7 with 2 decimals and a
  // sign becomes "+003.50".
  std::snprintf(text, sizeof text, format.sign ? "%+0*.*f" : "%0*.*f", format.width, format.decimals, value);
  if (FitsMask(text, format.mask)) return text;
  // The mask serves as the template for the largest value: 12345 in a signed field of 3 digits and
  // 2 decimals shows as "+999.99".
  std::string largest = format.mask;
  for (char& c : largest) {
    if (c == kMaskSign) c = value < 0.0 ? '-' : '+';
    if (c == 'n') c = '9';
    if (c == kMaskFixed) c = '.';
  }
  return largest;
}

NumericAttributeScreen::NumericAttributeScreen(const NumericAttributeDefinition& definition,
                                               NumericAttributeValue* value)
    : TitledListScreen(kFullScreenRect, GetUiMessage(text::kAttributeValue), nullptr, false),
      minimum_(definition.minimum),
      maximum_(definition.maximum),
      value_(value),
      format_(MakeNumericEntryFormat(definition.minimum, definition.maximum, definition.decimals)) {
  gui::GuiRect below;
  AddHeadingLine(this, definition.name, &below);
  double current = 0.0;
  {
    JobModelGuard lock;
    if (value_) current = value_->value;
  }
  const std::string text = FormatNumericEntry(format_, current);
  field_ = new MaskedEditField(gui::GuiRect(below.left, below.top, below.right, below.top + kNumberFieldHeight),
                               text.c_str(), format_.mask.c_str(), kFieldId, kGisFieldStyle,
                               uint16_t(format_.width), DefaultTextFont());
  // An unsigned value keeps its leading zeros ("05") when an edit ends; a
  // signed one starts with its sign, before which nothing is blanked.
  field_->KeepLeadingZeros();
  Add(field_, false);
  field_->BeginEdit();
}

void NumericAttributeScreen::EditFinished() {
  const double x = ReadEntryNumber(field_->Text());
  // The mask limits only the number of digits, so 200 can be typed where the maximum is 150 and is
  // refused here. A NaN fails both comparisons and is refused too.
  if (minimum_ <= x && x <= maximum_) {
    {
      JobModelGuard lock;
      if (value_) value_->value = x;
    }
    Destroy();
    return;
  }
  char text[160];
  // Uses the field's decimals, which can be fewer than the definition's when the width limit cut
  // them.
  FormatText(text, GetUiMessage(text::kPleaseEnterNumberInRange), {format_.decimals, minimum_, format_.decimals, maximum_});
  ShowErrorBox(text, this, kBoxUntilKey);
}

int NumericAttributeScreen::Message(const gui::GuiMessage& message) {
  if (message.type == kMsgFieldEdited) {
    EditFinished();
    return 0;
  }
  if (message.type != gui::kMsgKeyDown) return TitledListScreen::Message(message);
  if (!gui::IsTypedCharacter(message) &&
      (message.parameter == gui::kKeyEnter || message.parameter == gui::kKeyEsc)) {
    Destroy();
  }
  return 0;
}

}  // namespace ostrel
