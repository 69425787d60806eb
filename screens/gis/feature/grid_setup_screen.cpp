/*
 * Edits the four numbers of a grid type and turns them into grid points. The constructor copies
 * the type record under the job lock and fills the fields from that copy; Message sends OK to
 * Accept, the form keys to the shared handler and everything else to the base window. Between
 * those steps the screen remembers only the type's index, so Accept looks the record up again,
 * stores and tests the entries, creates the points and opens the logging screen. factor_
 * multiplies the spacing on its way to the field and divides it on the way back, so the record
 * keeps its own unit.
 */
#include "screens/gis/feature/grid_setup_screen.h"

#include <cmath>
#include <string>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "gis/job/feature_engine.h"
#include "gis/job/job_grid.h"
#include "gis/job/job_state.h"
#include "gis/job/logging_settings.h"
#include "screens/gis/feature/feature_logging_screen.h"
#include "screens/gis/feature/gis_screen_common.h"
#include "screens/common/please_wait.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_text_part.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/screen/short_caption.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

constexpr uint16_t kGridCaptionStyle = 1;
constexpr int kNameInset = 4;
constexpr int kLabelX = 4;
constexpr int kGridFieldLeft = 116;
constexpr int kGridFieldRight = 185;
constexpr int kGridFieldHeight = 31;
constexpr int kGridUnitX = 189;
constexpr int kSpacingTop = 80;
constexpr int kColumnsTop = 130;
constexpr int kRowsTop = 180;
constexpr int kHeadingTop = 230;
const gui::GuiRect kGridOkRect(59, 279, 179, 309);
constexpr const char* kSpacingMask = "nnnn";
constexpr const char* kThreeDigitMask = "nnn";
constexpr int kMostColumnsOrRows = 100;
constexpr double kMostHeading = 360.0;

// The grid type record of the open job at the index, or null.
GridFeatureTypeRecord* GridType(int32_t index) {
  // The result points into the job's own list, so callers hold JobModelGuard for as long as they
  // use it. Null also covers a type at that index which is not a grid type.
  JobDocument& document = GetJobDocument();
  if (index < 0 || index >= document.featureTypes.Count()) return nullptr;
  return dynamic_cast<GridFeatureTypeRecord*>(document.featureTypes[size_t(index)].get());
}

void ShowErrorText(gui::GuiWidget* owner, TextId message) {
  ShowMessageBox(GetUiMessage(message), GetUiMessage(text::kError), owner, kBoxUntilKey);
}

// A count for the type record: the entry's number saturated to 0..65535.
uint16_t CountValue(double value) {
  // Converting a double outside the range of uint16_t is undefined in C++, so the limits are
  // tested before the cast. Fractions are cut off: 12.9 gives 12.
  if (!std::isfinite(value) || value <= 0.0) return 0;
  return value >= 65535.0 ? uint16_t(65535) : uint16_t(value);
}

}  // namespace

double GridSetupScreen::Entry::Value() const { return ReadEntryNumber(field->Text()); }

GridSetupScreen::GridSetupScreen(int32_t typeIndex)
    : GuiDecoratedWindow(kFullScreenRect, 0, kGisFormStyle), typeIndex_(typeIndex) {
  SetColor(kColorNormalBack, gui::kColorDarkGray);
  Add(new ShortCaption(GetUiMessage(text::kGridSetup), nullptr, kGridCaptionStyle), false);
  const DistanceUnitRow& units = JobDistanceUnits();
  factor_ = units.smallFactor;

  std::string typeName;
  double columns = 0.0, rows = 0.0, spacing = 0.0, heading = 0.0;
  {
    // The guard covers only the copying; the widgets are built from the local values after it is
    // released. Without a grid type at the index the form still opens, with an empty name and
    // zeros.
    JobModelGuard lock;
    if (const GridFeatureTypeRecord* type = GridType(typeIndex)) {
      typeName = type->name;
      columns = type->columns;
      rows = type->rows;
      spacing = type->spacing;
      heading = type->rotation;
    }
  }
  const gui::GuiRect c = ClientRect();
  name_ = AddWhiteText(this, c.left + kNameInset, c.top + kNameInset, typeName.c_str(), DefaultTextFont());
  // Only the first character of the glyph text is shown; the second element is the terminator.
  const char glyph[2] = {units.smallGlyph[0], 0};
  // With a factor of 3, a stored spacing of 5 shows as "0015", and Accept turns 15 back into 5.
  // The field shows whole units, so a fraction in the stored spacing is rounded away once OK is
  // pressed.
  AddEntry(spacing_, kSpacingId, kSpacingTop, spacing * factor_, 4, kSpacingMask, GetUiMessage(text::kSpacing), glyph);
  AddEntry(columns_, kColumnsId, kColumnsTop, columns, 3, kThreeDigitMask, GetUiMessage(text::kColumns), nullptr);
  AddEntry(rows_, kRowsId, kRowsTop, rows, 3, kThreeDigitMask, GetUiMessage(text::kRows), nullptr);
  AddEntry(heading_, kHeadingId, kHeadingTop, heading, 3, kThreeDigitMask, GetUiMessage(text::kHeadingLabel),
           GetUiMessage(text::kDegrees));
  ok_ = new gui::GuiTextButton(kGridOkRect, GetUiMessage(text::kOk), kOkId);
  ok_->SetSignalMask(gui::SignalBit(gui::kSignalClicked));
  AddToEnd(ok_, false);
}

void GridSetupScreen::AddEntry(Entry& entry, uint16_t id, int top, double value, int digits, const char* mask,
                               const char* label, const char* unit) {
  // Centres the label on the field's height: a font 17 high starts (31 - 17) / 2 = 7 below the
  // top.
  const int labelTop = top + (kGridFieldHeight - gui::FontHeight(DefaultTextFont())) / 2;
  AddWhiteText(this, kLabelX, labelTop, label, DefaultTextFont());
  const std::string shown = DigitsText(value, digits, nullptr);
  entry.field = new MaskedEditField(gui::GuiRect(kGridFieldLeft, top, kGridFieldRight, top + kGridFieldHeight - 1),
                                    shown.c_str(), mask, id, kGisFieldStyle, uint16_t(digits), DefaultTextFont());
  // The numbers show their leading zeros ("003"), before an edit and after it.
  entry.field->KeepLeadingZeros();
  AddToEnd(entry.field, false);
  if (unit) AddWhiteText(this, kGridUnitX, top, unit, DefaultTextFont());
}

void GridSetupScreen::Accept() {
  bool fits = false;
  // Only the message id leaves the locked block, so the error box goes up after the guard is
  // released.
  std::optional<TextId> refused;
  {
    JobModelGuard lock;
    GridFeatureTypeRecord* type = GridType(typeIndex_);
    if (type == nullptr) return;
    // Both counts are stored before either is tested. When one is refused, the record has the new
    // counts but still its old heading and spacing.
    type->columns = CountValue(columns_.Value());
    type->rows = CountValue(rows_.Value());
    if (type->columns < 1 || type->columns > kMostColumnsOrRows) {
      refused = text::kEnterNumberOfColumns;
    } else if (type->rows < 1 || type->rows > kMostColumnsOrRows) {
      refused = text::kEnterNumberOfRows;
    } else {
      type->rotation = heading_.Value();
      // Written as a negated range test so that NaN, which fails every comparison, is refused as
      // well. Both 0 and 360 pass.
      if (!(type->rotation >= 0.0 && type->rotation <= kMostHeading)) {
        refused = text::kEnterHeadingBetween;
      } else {
        type->spacing = spacing_.Value() / factor_;
      }
    }
  }
  if (refused) {
    ShowErrorText(this, *refused);
    return;
  }
  // The check and the creation below receive only the index, so the entries must already be in the
  // record at this point.
  fits = CanCreateGridFeatures(typeIndex_);
  if (!fits) {
    ShowErrorText(this, text::kTooBig);
    return;
  }
  gui::GuiWidget* wait = ShowPleaseWait(this);
  CreateGridFeatures(typeIndex_);
  if (wait) wait->Destroy();
  FeatureEntry* open = GetOpenFeature();
  // Without an open feature after the creation there is nothing to log, and this screen stays up.
  if (open == nullptr) return;
  BeginFeatureLogging();
  {
    JobModelGuard lock;
    // The counter belongs to the shared job state, so it is raised under the guard, before the
    // logging screen opens.
    ++GetJobState().gridPointsVisited;
  }
  Destroy();
  OpenScreen(new FeatureLoggingScreen(open, true));
}

int GridSetupScreen::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalOf(message, kOkId)) {
    Accept();
    return 0;
  }
  if (message.type == gui::kMsgFocusGained) {
    // The base window handles the focus first, so the redraw shows the state it leaves; its result
    // is passed on unchanged.
    const int result = GuiDecoratedWindow::Message(message);
    Redraw();
    return result;
  }
  // This is the order on the screen from top to bottom, not the order of the ids. Down from OK
  // wraps to the spacing.
  gui::GuiWidget* const order[] = {spacing_.field, columns_.field, rows_.field, heading_.field, ok_};
  if (HandleFormKeys(this, message, order)) return 0;
  return GuiDecoratedWindow::Message(message);
}

}  // namespace ostrel
