/*
 * Shows and edits the offset record of the open feature. The constructor copies the record under
 * the job lock, lets its type choose between the bearing form and the side form, and fills the
 * fields in the display unit. Nothing reaches the job until OK, when Store fetches the record
 * again and converts the entries back. Each Entry keeps the text it first showed, so that a value
 * too large or too small for its field survives an untouched form.
 */
#include "screens/gis/feature/feature_offset_screen.h"

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "gis/job/feature_engine.h"
#include "gis/job/job_state.h"
#include "gis/job/logging_settings.h"
#include "screens/gis/feature/gis_screen_common.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_part.h"
#include "ui/screen/short_caption.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

constexpr uint16_t kCaptionStyle = 2049;
constexpr int kFieldLeft = 23;
constexpr int kFieldRight = 197;
constexpr int kFieldHeight = 25;
constexpr int kFirstTop = 50;
constexpr int kHorizontalTop = 104;
constexpr int kVerticalTop = 160;
constexpr int kUnitX = 201;
const gui::GuiRect kOkRect(69, 271, 170, 299);
constexpr const char* kMask = "nnn";
constexpr uint16_t kChooserStyle = gui::kStyleEnabled | gui::kFrameThin | gui::kJustifyLeft;

// The side chooser's table: the texts follow the UI language of the moment
// the screen is built.
const DropDownChoice* SideChoices() {
  // The choices point into texts, and both outlive the call because they are static. The table is
  // shared, so each call refreshes the texts for every user of it. The null entry marks the end
  // and is not counted in the 2 passed to the field.
  static const char* texts[2];
  static DropDownChoice choices[3];
  texts[0] = GetUiMessage(text::kLeft);
  texts[1] = GetUiMessage(text::kRight);
  choices[0] = {&texts[0], LineOffsetRecord::kLeft};
  choices[1] = {&texts[1], LineOffsetRecord::kRight};
  choices[2] = {nullptr, 0};
  return choices;
}

}  // namespace

std::string ThreeDigitText(double value, bool* clamped) { return DigitsText(value, 3, clamped); }

// Converts the entry back to the stored unit. With a factor of 1, a stored 1500 shows as 999 and
// is marked clamped: left alone it returns 1500, while a typed 120 returns 120. With a factor of
// 2, a typed 050 returns 25.
double FeatureOffsetScreen::Entry::Value(double stored, double factor) const {
  if (field == nullptr) return stored;
  if (clamped && shown == field->Text()) return stored;
  return ReadEntryNumber(field->Text()) / factor;
}

FeatureOffsetScreen::FeatureOffsetScreen() : GuiDecoratedWindow(kFullScreenRect, 0, kGisFormStyle) {
  SetColor(kColorNormalBack, gui::kColorDarkGray);
  Add(new ShortCaption(GetUiMessage(text::kOffset), nullptr, kCaptionStyle), false);
  const DistanceUnitRow& units = JobDistanceUnits();
  factor_ = units.smallFactor;

  double bearing = 0.0, horizontal = 0.0, vertical = 0.0;
  int16_t side = LineOffsetRecord::kNotSet;
  {
    // The values are copied so that the widgets can be built without the lock. If there is no
    // record of either type, the form stays a point form with zeros, and Store later finds nothing
    // to write to.
    JobModelGuard lock;
    JobRecord* record = GetFeatureOffsetRecord();
    if (auto* p = dynamic_cast<PointOffsetRecord*>(record)) {
      bearing = p->direction;
      horizontal = p->horizontal;
      vertical = p->vertical;
    } else if (auto* l = dynamic_cast<LineOffsetRecord*>(record)) {
      point_ = false;
      side = l->side;
      horizontal = l->horizontal;
      vertical = l->vertical;
    }
  }
  const gui::GuiFont* labelFont = ListRowFont();
  const int h = gui::FontHeight(labelFont);
  if (point_) {
    AddWhiteText(this, kFieldLeft, kFirstTop - h, GetUiMessage(text::kBearing), labelFont);
    AddEntry(bearingEntry_, kBearingId, kFirstTop, bearing, GetUiMessage(text::kDegrees));
    bearing_ = bearingEntry_.field;
    firstField_ = bearing_;
  } else {
    AddWhiteText(this, kFieldLeft, kFirstTop - h, GetUiMessage(text::kDirection), labelFont);
    // Whatever is not Right, including a side not yet set, starts as Left, so pressing OK on an
    // untouched form stores Left.
    side_ = side == LineOffsetRecord::kRight ? LineOffsetRecord::kRight : LineOffsetRecord::kLeft;
    sideField_ = new DropDownField(gui::GuiRect(kFieldLeft, kFirstTop, kFieldRight, kFirstTop + kFieldHeight - 1),
                                   SideChoices(), 2, int16_t(side_), kSideId, kChooserStyle);
    AddToEnd(sideField_, false);
    firstField_ = sideField_;
  }
  const char glyph[2] = {units.smallGlyph[0], 0};
  AddWhiteText(this, kFieldLeft, kHorizontalTop - h, GetUiMessage(text::kHorizontalDistance), labelFont);
  // Distances are multiplied by the factor for display, and Entry::Value divides by the same
  // factor on the way back. The bearing is in degrees and uses no factor.
  AddEntry(horizontalEntry_, kHorizontalId, kHorizontalTop, horizontal * factor_, glyph);
  horizontal_ = horizontalEntry_.field;
  AddWhiteText(this, kFieldLeft, kVerticalTop - h, GetUiMessage(text::kVerticalDistance), labelFont);
  AddEntry(verticalEntry_, kVerticalId, kVerticalTop, vertical * factor_, glyph);
  vertical_ = verticalEntry_.field;
  ok_ = new gui::GuiTextButton(kOkRect, GetUiMessage(text::kOk), kOkId);
  ok_->SetSignalMask(gui::SignalBit(gui::kSignalClicked));
  AddToEnd(ok_, false);
}

void FeatureOffsetScreen::AddEntry(Entry& entry, uint16_t id, int top, double value, const char* unit) {
  // The shown text is kept because Entry::Value compares the field with it to tell whether a
  // clamped value was edited.
  entry.shown = ThreeDigitText(value, &entry.clamped);
  entry.field = new MaskedEditField(gui::GuiRect(kFieldLeft, top, kFieldRight, top + kFieldHeight - 1),
                                    entry.shown.c_str(), kMask, id, kGisFieldStyle, 3, DefaultTextFont());
  // The numbers show their leading zeros ("033"), before an edit and after it.
  entry.field->KeepLeadingZeros();
  AddToEnd(entry.field, false);
  AddWhiteText(this, kUnitX, top, unit, DefaultTextFont());
}

// The record is looked up again instead of being remembered from the constructor, as the job may
// have changed meanwhile. Its type must still match the form that was built; otherwise nothing is
// written.
void FeatureOffsetScreen::Store() {
  JobModelGuard lock;
  JobRecord* record = GetFeatureOffsetRecord();
  if (auto* p = dynamic_cast<PointOffsetRecord*>(record); p && point_) {
    p->direction = bearingEntry_.Value(p->direction, 1.0);
    p->horizontal = horizontalEntry_.Value(p->horizontal, factor_);
    p->vertical = verticalEntry_.Value(p->vertical, factor_);
  } else if (auto* l = dynamic_cast<LineOffsetRecord*>(record); l && !point_) {
    l->side = side_ == LineOffsetRecord::kRight ? LineOffsetRecord::kRight : LineOffsetRecord::kLeft;
    l->horizontal = horizontalEntry_.Value(l->horizontal, factor_);
    l->vertical = verticalEntry_.Value(l->vertical, factor_);
  }
}

int FeatureOffsetScreen::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalOf(message, kSideId, gui::kSignalSelect)) {
    // Store takes the side from side_ and not from the drop-down, so each selection has to be
    // recorded here.
    side_ = uint16_t(message.parameter);
    return 0;
  }
  if (gui::IsSignalOf(message, kOkId)) {
    Store();
    Destroy();
    return 0;
  }
  if (message.type == gui::kMsgFocusGained) {
    const int result = GuiDecoratedWindow::Message(message);
    Redraw();
    return result;
  }
  // In the line form the first stop for the focus is the prompt inside the drop-down, not the
  // drop-down itself. In the point form sideField_ is null and the bearing field is used directly.
  gui::GuiWidget* first = firstField_ == sideField_ && sideField_ ? sideField_->Prompt() : firstField_;
  gui::GuiWidget* const order[] = {first, horizontal_, vertical_, ok_};
  // The array gives the order in which Down and Up visit the fields, so it has to follow their
  // layout from top to bottom.
  if (HandleFormKeys(this, message, order)) return 0;
  return GuiDecoratedWindow::Message(message);
}

}  // namespace ostrel
