/*
 * Drives the screen of one feature entry. The constructor builds the fixed parts; the attribute
 * list is first made when the screen gains the focus and is replaced at each later gain. Message
 * turns keys, ticks and button signals into the private actions, which read the job under its lock
 * and release it before they open a screen or ask a question. An edited menu or number goes
 * straight into the job's value, while an entered text comes back as a message. Done and
 * NextGridPoint end the feature and decide what follows.
 */
#include "screens/gis/feature/feature_logging_screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "frame/base/time_units.h"
#include "frame/language/message_format.h"
#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "frame/window/main_window.h"
#include "gis/job/feature_engine.h"
#include "gis/job/feature_values.h"
#include "gis/job/job_file.h"
#include "gis/job/job_grid.h"
#include "gis/job/job_state.h"
#include "gis/job/logging_settings.h"
#include "screens/gis/feature/area_unit_table.h"
#include "screens/gis/feature/attribute_choice_screen.h"
#include "screens/gis/feature/logging_options_screen.h"
#include "screens/gis/feature/new_feature_screen.h"
#include "screens/gis/feature/numeric_attribute_screen.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/controls/gui_text_part.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/menu_commands.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

constexpr int kPanelTop = 151;
constexpr int kPanelBottom = 219;
// (219 - 151 + 1) / 3 gives 23 with no remainder: the lines start at 151, 174 and 197, and the
// last one ends at 219, the bottom of the panel. A new panel height or line count should divide
// evenly too, or a strip stays unused below the last line.
constexpr int kStatusLineHeight = (kPanelBottom - kPanelTop + 1) / FeatureLoggingScreen::kStatusLines;
constexpr int kStatusMargin = 4;
constexpr int kListSpaceBelow = 168;
const gui::GuiRect kSatelliteBoxRect(2, 225, 115, 275);
const gui::GuiRect kPdopBoxRect(121, 225, 237, 275);
// The two button pairs overlap, which works because the constructor creates either Options and
// Done or Edit and Goto.
const gui::GuiRect kOptionsButtonRect(4, 279, 117, 309);
const gui::GuiRect kDoneButtonRect(121, 279, 235, 309);
const gui::GuiRect kEditButtonRect(121, 283, 230, 313);
const gui::GuiRect kGotoButtonRect(9, 283, 115, 313);

constexpr const char* kPerimeterFormat = "Perimeter: %.3lf %c";

// A row is the attribute's name, a blank and its value, cut to this many
// bytes on a character boundary.
constexpr size_t kRowTextBytes = 80;
// Decimals shown of a numeric value (the definition may ask for any number).
constexpr int kMostShownDecimals = 15;

// A private signal the screen queues to itself when it regains the focus
// with a text dialog noted: the dialog has gone (a delivered text arrives
// before it, within the dialog's own close).
constexpr uint16_t kDialogGoneId = 9;

gui::GuiMessageQueue* Queue() { return gui::GuiMessageQueue::Instance(); }

// The part new vertices go to and whose measures are shown: the geometry
// itself or the last part of a multi-part geometry.
const GeometryRecord* LastPart(const GeometryRecord* geometry) {
  // Null and single geometries come back as they are. A multi-part geometry without parts gives
  // null, since there is no last element to take. The result points into the job, so the caller
  // keeps the lock while using it.
  if (geometry == nullptr || geometry->Kind() != kGeometryMultiPart) return geometry;
  const auto& parts = static_cast<const MultiPartGeometry*>(geometry)->parts;
  return parts.IsEmpty() ? nullptr : parts.Back().get();
}

// Zero, infinite and NaN values count as not measured and leave their status line blank. Negative
// values pass, so the callers take the absolute value before they show one.
bool IsMeasure(double value) { return std::isfinite(value) && value != 0.0; }

std::string ValueText(const AttributeDefinition& definition, const AttributeValue* value) {
  // This test is what makes the casts below valid, as they follow the definition's kind and not
  // the value's. A missing or mismatched value yields an empty text, and the row then shows the
  // name alone.
  if (value == nullptr || value->Kind() != definition.Kind()) return {};
  switch (definition.Kind()) {
    case kAttributeMenu:
      return std::string(static_cast<const MenuAttributeValue*>(value)->GetText(
          static_cast<const MenuAttributeDefinition&>(definition)));
    case kAttributeNumeric: {
      // A definition asking for 20 decimals gets 15, one asking for 2 gets 2.
      const int decimals =
          std::min<int>(static_cast<const NumericAttributeDefinition&>(definition).decimals, kMostShownDecimals);
      char text[48];
      FormatText(text, "%.*lf", {decimals, static_cast<const NumericAttributeValue*>(value)->value});
      return text;
    }
    case kAttributeText:
      return static_cast<const TextAttributeValue*>(value)->text;
    default:
      return {};
  }
}

void OpenLoggingScreen(FeatureEntry* entry) { OpenScreen(new FeatureLoggingScreen(entry, true)); }

}  // namespace

FeatureLoggingScreen::FeatureLoggingScreen(FeatureEntry* entry, bool editable)
    : TitledListScreen(kFullScreenRect, "", nullptr, false), entry_(entry), editable_(editable) {
  // The open feature is editable whatever the caller passed; the flag matters only for other
  // entries.
  if (entry_ != nullptr && entry_ == GetOpenFeature()) editable_ = true;
  const gui::GuiRect c = client_;
  {
    JobModelGuard lock;
    const FeatureTypeRecord* type = entry_ ? GetJobDocument().TypeOf(*entry_) : nullptr;
    typeName_ = AddHeadingLine(this, type ? type->name : "");
  }

  panel_ = new gui::GuiWindow(gui::GuiRect(c.left, kPanelTop, c.right, kPanelBottom), 0, gui::kFrameThin);
  // The panel only displays text, so it is kept out of the focus; the list and the buttons are
  // what the user moves between.
  panel_->ClearStatus(gui::kStatusAcceptsFocus);
  for (int i = 0; i < kStatusLines; ++i) {
    const int top = kPanelTop + i * kStatusLineHeight;
    status_[i] = new gui::GuiPrompt(gui::GuiRect(c.left + kStatusMargin, top, c.right - 1, top + kStatusLineHeight - 1),
                                    "", 0, kGisLineStyle);
    panel_->AddToEnd(status_[i], false);
  }
  AddToEnd(panel_, false);

  fixBoxes_.Add(this, kSatelliteBoxRect, kPdopBoxRect);

  if (editable_) {
    FeatureEntry* edited;
    {
      // Only whether the pointer is null matters below, so a copy taken under the lock is enough.
      // A feature waiting to log again gives the button its "Log" text.
      JobModelGuard lock;
      edited = GetJobState().editedFeature;
    }
    AddToEnd(new gui::GuiTextButton(kOptionsButtonRect, GetUiMessage(edited ? text::kLog : text::kOptions),
                                    kOptionsId),
             false);
    AddToEnd(new gui::GuiTextButton(kDoneButtonRect, GetUiMessage(text::kDone), kDoneId), false);
  } else {
    // Without kStyleEnabled the Edit button is still shown, but disabled, while logging is
    // stopped.
    const uint16_t editStyle = IsLoggingStopped() ? uint16_t(0) : gui::kStyleEnabled;
    AddToEnd(new gui::GuiTextButton(kEditButtonRect, GetUiMessage(text::kEdit), kEditId, editStyle), false);
    AddToEnd(new gui::GuiTextButton(kGotoButtonRect, GetUiMessage(text::kGoto), kGotoId), false);
  }
  // One loop serves both modes: Button returns null for the two ids that were not created, and
  // these are skipped.
  for (uint16_t id : {kOptionsId, kDoneId, kEditId, kGotoId}) {
    if (gui::GuiTextButton* button = Button(id)) button->SetSignalMask(gui::SignalBit(gui::kSignalClicked));
  }
  Caption()->SetText(GetJobName().c_str());
}

gui::GuiTextButton* FeatureLoggingScreen::Button(uint16_t id) const {
  return dynamic_cast<gui::GuiTextButton*>(Find(id, false));
}

bool FeatureLoggingScreen::ShowsOpenFeature() const { return entry_ != nullptr && entry_ == GetOpenFeature(); }

// Once dropped, the entry stays null for the rest of the screen's life. Done and NextGridPoint
// call this while they already hold the lock, so the job model lock must allow the same thread to
// take it again.
FeatureEntry* FeatureLoggingScreen::ShownEntry() {
  JobModelGuard lock;
  // An entry no longer in the job (the job was closed, the feature deleted)
  // shows nothing; the pointer is compared, never followed.
  if (entry_ != nullptr && GetJobDocument().IndexOfFeatureEntry(entry_) < 0) entry_ = nullptr;
  return entry_;
}

// Replaces the whole list widget, not just its rows. Row ids are the attribute indexes plus one,
// so the id of the old current row is enough to find the attribute again: row 3 is remembered as 3
// and ends up as index 2 in currentAttribute_.
void FeatureLoggingScreen::RebuildAttributeList() {
  ShownEntry();
  int rememberedRow = 0;
  // The focus and the current row have to be read before the old list is destroyed below.
  const bool listHadFocus = list_ != nullptr && list_->HasFocus();
  if (list_) {
    if (gui::GuiWidget* current = list_->Current()) rememberedRow = current->Id();
    list_->Destroy();
    list_ = nullptr;
  }
  const gui::GuiRect c = client_;
  const int h = gui::FontHeight(DefaultTextFont());
  list_ = NewGisList(gui::GuiRect(c.left, c.top + h, c.right, c.bottom - kListSpaceBelow), kListId);
  attributeCount_ = 0;
  {
    JobModelGuard lock;
    const char* line1 = "";
    // An entry that is not the open one shows a text only if it was revisited. An open feature
    // that is not logging reads as paused when new, but leaves the line blank when revisited.
    if (!ShowsOpenFeature()) {
      if (entry_ && entry_->IsRevisited()) line1 = GetUiMessage(text::kUpdated);
    } else if (IsAnyFeatureLogging()) {
      line1 = GetUiMessage(IsNestedFeatureOpen() ? text::kLoggingNested : text::kLogging);
    } else if (!entry_->IsRevisited()) {
      line1 = GetUiMessage(text::kPause);
    }
    status_[0]->SetText(line1);

    const FeatureTypeRecord* type = entry_ ? GetJobDocument().TypeOf(*entry_) : nullptr;
    if (type) {
      const AttributeValueList& values = GetFeatureAttributeValues(entry_);
      for (uint16_t i = 0; i < type->definitions.Count(); ++i) {
        const AttributeDefinition& definition = *type->definitions[i];
        // The value list may be shorter than the list of definitions; the extra definitions still
        // get a row, without a value.
        const AttributeValue* value = i < values.Count() ? values[i].get() : nullptr;
        const std::string row = CutText(std::string(definition.name) + " " + ValueText(definition, value),
                                        kRowTextBytes);
        AddGisListRow(list_, uint16_t(i + 1), row.c_str());
        ++attributeCount_;
      }
    }
  }
  list_->SetScrollMode(gui::kScrollAutoVertical);
  const int selected = SelectGisListRow(list_, rememberedRow);
  // With no row selected the index falls back to 0. That may lie outside an empty definition list,
  // so EditCurrentAttribute checks the range again.
  currentAttribute_ = selected > 0 ? selected - 1 : 0;
  UpdateMeasurements();
  Add(list_, false);
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  // The new list takes the focus only if the old one had it and the screen still holds it, so a
  // rebuild does not pull the focus away from another window. It must be added to the screen
  // first.
  if (listHadFocus && desktop && HasFocus()) desktop->SetFocus(list_);
}

// Both texts start empty on each call, so a measure that is no longer available disappears instead
// of leaving its last value. Only the texts are set here; the callers do the redrawing.
void FeatureLoggingScreen::UpdateMeasurements() {
  ShownEntry();
  line2_[0] = '\0';
  line3_[0] = '\0';
  {
    JobModelGuard lock;
    const FeatureTypeRecord* type = entry_ ? GetJobDocument().TypeOf(*entry_) : nullptr;
    const GeometryRecord* part = type ? LastPart(entry_->geometry.get()) : nullptr;
    const DistanceUnitRow& units = JobDistanceUnits();
    if (part == nullptr) {
      // No geometry yet: nothing to measure.
    } else if (type->IsGrid() || type->geometryKind == kFeaturePoint) {
      if (ShowsOpenFeature() && IsAnyFeatureLogging()) {
        const int32_t s = GetOpenFeatureOccupationSeconds();
        const ClockSplit clock = SplitSeconds(s);
        FormatText(line2_, GetUiMessage(text::kTimeOnPointFormat),
                   {static_cast<int32_t>(clock.hours), clock.minutes, clock.seconds});
      }
    } else if (type->geometryKind == kFeatureArea && part->Kind() == kGeometryArea) {
      const auto* area = static_cast<const AreaGeometryRecord*>(part);
      if (IsMeasure(area->area)) {
        const AreaUnitRow& unit = CurrentAreaUnit();
        FormatText(line3_, GetUiMessage(text::kAreaFormat), {std::fabs(area->area) * unit.factor, GetUiMessage(unit.nameMessage)});
      }
      if (IsMeasure(area->length)) {
        FormatText(line2_, kPerimeterFormat, {std::fabs(area->length) * double(units.bigFactor), units.bigGlyph[0]});
      }
    } else if (type->geometryKind == kFeatureLine && part->Kind() == kGeometryLine) {
      const auto* line = static_cast<const LineGeometryRecord*>(part);
      if (IsMeasure(line->length)) {
        FormatText(line2_, GetUiMessage(text::kLengthFormat), {std::fabs(line->length) * double(units.bigFactor), units.bigGlyph[0]});
      }
    }
  }
  status_[1]->SetText(line2_);
  status_[2]->SetText(line3_);
}

void FeatureLoggingScreen::UpdateFixBoxes() { fixBoxes_.Update(false); }

// Finds the value of the current row and opens the editor for its kind. The lock covers the lookup
// and the building of the editor and is released before OpenScreen.
void FeatureLoggingScreen::EditCurrentAttribute() {
  if (!editable_ || ShownEntry() == nullptr || !IsJobFileOpen()) return;
  // With no feature open, the shown one is resumed first. If another feature is open, nothing is
  // resumed and the comparison under the lock ends the edit.
  if (GetOpenFeature() == nullptr && !ResumeFeature(entry_)) return;
  const int index = currentAttribute_;
  gui::GuiWidget* editor = nullptr;
  {
    JobModelGuard lock;
    // Values are edited in the open feature's slot.
    if (GetOpenFeature() != entry_) return;
    const FeatureTypeRecord* type = GetJobDocument().TypeOf(*entry_);
    if (type == nullptr || index < 0 || index >= type->definitions.Count()) return;
    const AttributeDefinition& definition = *type->definitions[size_t(index)];
    AttributeValueList& values = GetFeatureAttributeValues(entry_);
    AttributeValue* value = index < values.Count() ? values[size_t(index)].get() : nullptr;
    // The casts below rely on the value having the definition's kind; a mismatch opens no editor.
    if (value == nullptr || value->Kind() != definition.Kind()) return;
    switch (definition.Kind()) {
      case kAttributeMenu:
        editor = new AttributeChoiceScreen(static_cast<const MenuAttributeDefinition&>(definition),
                                           static_cast<MenuAttributeValue*>(value));
        break;
      case kAttributeNumeric:
        editor = new NumericAttributeScreen(static_cast<const NumericAttributeDefinition&>(definition),
                                            static_cast<NumericAttributeValue*>(value));
        break;
      case kAttributeText: {
        const auto& text = static_cast<const TextAttributeDefinition&>(definition);
        // A negative limit becomes 0 and one above the dialog's capacity is cut to that capacity.
        const int maxLength = std::clamp<int>(text.maxLength, 0, TextEntryDialog::kMaxTextLength);
        // Unlike the other two editors, the dialog gets no pointer to the value. The screen notes
        // the dialog and the attribute index so that TakeEnteredText can fetch the text and find
        // where it belongs.
        dialog_ = new TextEntryDialog(definition.name, maxLength,
                                      static_cast<TextAttributeValue*>(value)->text.c_str(), nullptr);
        dialogAttribute_ = index;
        editor = dialog_;
        break;
      }
      default:
        return;
    }
  }
  OpenScreen(editor);
}

// Runs while the dialog still exists, as the text is read from it. The value is looked up afresh
// by index, and its kind is checked again, because the job may have changed while the dialog was
// open.
void FeatureLoggingScreen::TakeEnteredText() {
  if (dialog_ == nullptr || ShownEntry() == nullptr) return;
  {
    JobModelGuard lock;
    if (GetOpenFeature() == entry_) {
      AttributeValueList& values = GetFeatureAttributeValues(entry_);
      if (dialogAttribute_ >= 0 && dialogAttribute_ < values.Count()) {
        AttributeValue* value = values[size_t(dialogAttribute_)].get();
        if (value && value->Kind() == kAttributeText) static_cast<TextAttributeValue*>(value)->text = dialog_->Text();
      }
    }
  }
  dialog_ = nullptr;
  RebuildAttributeList();
  Redraw();
}

// One button with two roles, chosen by editedFeature: null opens the options, otherwise the
// reopened feature starts logging. Each early return leaves editedFeature set, so the button keeps
// its Log role and the user can try again.
void FeatureLoggingScreen::OptionsOrLog() {
  FeatureEntry* edited;
  {
    JobModelGuard lock;
    edited = GetJobState().editedFeature;
  }
  if (edited == nullptr) {
    OpenScreen(new LoggingOptionsScreen);
    return;
  }
  if (!HasPositionFix()) {
    ShowNoFixBox(this);
    return;
  }
  if (!ReopenJobFileBehindPleaseWait(this)) {
    ShowCannotUpdateBox(this);
    return;
  }
  // Logging works on the open feature, so the edited one is resumed before logging begins.
  if (GetOpenFeature() == nullptr) ResumeFeature(edited);
  BeginFeatureLogging();
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) desktop->SetFocus(Button(kDoneId));
  if (gui::GuiTextButton* button = Button(kOptionsId)) {
    button->SetText(GetUiMessage(text::kOptions));
    button->Redraw();
  }
  status_[0]->SetText(GetUiMessage(text::kLogging));
  status_[0]->Redraw();
  // Clearing this last completes the change of role: the next press of the button opens the
  // options, matching its new text.
  JobModelGuard lock;
  GetJobState().editedFeature = nullptr;
}

void FeatureLoggingScreen::GotoShownFeature() {
  Destroy();
  GotoSelectedFeature();
  SetLastKeyCode(gui::kKeyPage);
}

// The job file is reopened and the feature resumed before anything on the screen changes, so a
// failure leaves the view-only screen in place. On success editedFeature is set before the new
// screen is built, because its constructor reads it to label the button.
void FeatureLoggingScreen::EditShownFeature() {
  if (ShownEntry() == nullptr) return;
  if (!ReopenJobFileBehindPleaseWait(this)) {
    ShowCannotUpdateBox(this);
    return;
  }
  if (!ResumeFeature(entry_)) return;
  {
    JobModelGuard lock;
    GetJobState().editedFeature = entry_;
  }
  Destroy();
  OpenLoggingScreen(entry_);
}

void FeatureLoggingScreen::Done() {
  ShownEntry();
  // An active feature without a logged position cannot be finished; the user is told and the
  // screen stays open.
  if (IsFeatureLoggingActive() && !HasFeaturePositionLogged()) {
    ShowNoFixBox(this, true);
    return;
  }
  // These facts are gathered under one lock and kept in locals, since the question must run
  // without the lock and the calls further down change the job.
  bool grid = false, moreGridPoints = false, isGoto = false, isPicked = false;
  {
    JobModelGuard lock;
    JobState& state = GetJobState();
    state.editedFeature = nullptr;
    state.lastDoneFeature = entry_;
    const FeatureTypeRecord* type = entry_ ? GetJobDocument().TypeOf(*entry_) : nullptr;
    grid = type != nullptr && type->IsGrid();
    // With 3 of 5 grid points visited the question is asked; at 5 of 5 the feature simply ends.
    moreGridPoints = grid && state.gridPointsVisited < state.gridPointCount;
    isGoto = entry_ != nullptr && entry_ == state.gotoFeature;
    isPicked = entry_ != nullptr && entry_ == state.pickedFeature;
  }
  if (moreGridPoints) {
    // The timing is closed before the question, so the time the user takes to answer is not part
    // of it.
    CloseFeatureTiming();
    gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
    auto* question = new YesNoDialog(GetUiMessage(text::kNextGridPoint), GetUiMessage(text::kAttention),
                                     desktop ? desktop->TopWindow() : nullptr, 0);
    if (question->Run() == kAnswerYes) {
      // Yes does not move on directly but queues a signal to this screen, and NextGridPoint runs
      // when Message receives it. Any other answer falls through and ends the feature as usual.
      if (gui::GuiMessageQueue* queue = Queue()) {
        gui::GuiMessage next(gui::SignalType(kNextGridPointId, gui::kSignalClicked), kNextGridPointId, this);
        queue->Push(next);
      }
      return;
    }
  }
  Destroy();
  {
    JobModelGuard lock;
    if (grid && ShownEntry() != nullptr) entry_->typeField |= kRevisitedBit;
  }
  // The feature is finished before the job is closed, and the job is closed only if logging has
  // stopped.
  if (GetOpenFeature() != nullptr) FinishFeature(false);
  if (IsLoggingStopped()) CloseJob(true);
  if (isGoto) {
    ClearFeatureGoto();
  } else if (!isPicked) {
    // A feature still open after the finish is the one the finished feature was nested in, and its
    // screen comes back. Otherwise a new feature is offered, but only in an open job that is still
    // logging and has no grid points.
    if (FeatureEntry* parent = GetOpenFeature()) {
      OpenLoggingScreen(parent);
    } else if (IsJobOpen() && !IsLoggingStopped()) {
      int32_t gridPoints;
      {
        JobModelGuard lock;
        gridPoints = GetJobState().gridPointCount;
      }
      if (gridPoints == 0) OpenScreen(new NewFeatureScreen(false));
    }
  }
}

// Marks the current point as revisited and heads for the next one. When logging has stopped, the
// job is closed instead and no further point is sought.
void FeatureLoggingScreen::NextGridPoint() {
  Destroy();
  {
    JobModelGuard lock;
    if (ShownEntry() != nullptr) entry_->typeField |= kRevisitedBit;
  }
  if (IsLoggingStopped()) {
    CloseJob(true);
    return;
  }
  if (GetOpenFeature() != nullptr) FinishFeature(false);
  GotoNextGridPoint();
}

int FeatureLoggingScreen::Message(const gui::GuiMessage& message) {
  switch (message.type) {
    case gui::kMsgFocusGained: {
      // The dialog is not forgotten at once, because its text may still arrive after the focus has
      // returned. The queued signal clears the pointer later, which also covers a dialog closed
      // without a text.
      if (dialog_ != nullptr) {
        if (gui::GuiMessageQueue* queue = Queue())
          queue->Push(gui::GuiMessage(gui::SignalType(kDialogGoneId, gui::kSignalClicked), 0, this));
      }
      RebuildAttributeList();
      UpdateFixBoxes();
      Redraw();
      const int result = TitledListScreen::Message(message);
      // In view-only mode the focus goes to Goto after the base class has handled the gain, so the
      // base class cannot override the choice.
      if (!editable_) {
        gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
        if (gui::GuiTextButton* goto_ = Button(kGotoId); desktop && goto_ && HasFocus()) desktop->SetFocus(goto_);
      }
      return result;
    }
    // A tick refreshes the figures and redraws the panel, but leaves the attribute list alone, so
    // the user's selection is not disturbed.
    case gui::kMsgPeriodic:
      UpdateMeasurements();
      panel_->Redraw();
      fixBoxes_.Update(true);
      return 0;
    case kMsgTextEntered:
      TakeEnteredText();
      return 0;
    case gui::kMsgKeyDown:
      if (gui::IsTypedCharacter(message)) return 0;
      if (message.parameter == gui::kKeyEnter) {
        EditCurrentAttribute();
        return 0;
      }
      // ESC is swallowed in editable mode, where the feature has to be ended through Done.
      if (message.parameter == gui::kKeyEsc) {
        if (!editable_) Destroy();
        return 0;
      }
      break;
    default:
      break;
  }
  // Gets the messages not settled above, ahead of the button signals, together with
  // currentAttribute_, the index that ENTER edits.
  if (HandleFeatureListMessage(this, message, kListId, kMenuFeatureLogging, currentAttribute_)) return 0;
  if (IsSignalOf(message, kDialogGoneId, gui::kSignalClicked)) {
    dialog_ = nullptr;
    return 0;
  }
  if (IsSignalOf(message, kOptionsId, gui::kSignalClicked)) {
    OptionsOrLog();
    return 0;
  }
  if (IsSignalOf(message, kDoneId, gui::kSignalClicked)) {
    Done();
    return 0;
  }
  if (IsSignalOf(message, kGotoId, gui::kSignalClicked)) {
    GotoShownFeature();
    return 0;
  }
  if (IsSignalOf(message, kEditId, gui::kSignalClicked)) {
    EditShownFeature();
    return 0;
  }
  if (IsSignalOf(message, kNextGridPointId, gui::kSignalClicked)) {
    NextGridPoint();
    return 0;
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
