/*
 * Builds a popup list of commands for the open feature and carries out the one chosen. The
 * constructor reads the job model once, under its lock, and adds only rows that fit the feature's
 * type and logging state. Message keeps selected_ in step with the list and, on ENTER, closes the
 * popup before handing the row to Carry. The helpers above the class depend on that order: they
 * look for the logging screen as the desktop's top window, so they find it only once the popup is
 * gone.
 */
#include "screens/gis/feature/logging_options_screen.h"

#include <string>

#include "frame/language/message_format.h"
#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "gis/job/feature_engine.h"
#include "gis/job/feature_values.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "screens/gis/feature/feature_logging_screen.h"
#include "screens/gis/feature/feature_offset_screen.h"
#include "screens/gis/feature/gis_screen_common.h"
#include "screens/gis/feature/log_interval_screens.h"
#include "screens/gis/feature/new_feature_screen.h"
#include "frame/device/map_refresh_flags.h"
#include "platform/gui/core/gui_desktop.h"
#include "ui/screen/basic_screen.h"
#include "frame/language/text_cut.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

const gui::GuiRect kOptionsRect(34, 80, 205, 207);
constexpr size_t kOptionRowTextBytes = 60;

// "<command> <feature type>".
std::string WithTypeName(TextId message, const char* typeName) {
  // The cut applies to the joined text, so a long type name loses its end while the command in
  // front stays readable.
  return CutText(std::string(GetUiMessage(message)) + " " + typeName, kOptionRowTextBytes);
}

// The feature logging screen on top, when it is.
FeatureLoggingScreen* TopLoggingScreen() {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  return desktop ? dynamic_cast<FeatureLoggingScreen*>(desktop->TopWindow()) : nullptr;
}

// Does nothing when another kind of window is on top, since the cast in TopLoggingScreen then
// gives null.
void CloseTopLoggingScreen() {
  if (FeatureLoggingScreen* screen = TopLoggingScreen()) screen->Destroy();
}

// The logging screen on top shows the logging state a command changed.
void RefreshTopLoggingScreen() {
  if (FeatureLoggingScreen* screen = TopLoggingScreen()) {
    screen->RebuildAttributeList();
    screen->Redraw();
  }
}

// After the deletion, GetOpenFeature tells where to go: a nested feature leaves its parent open,
// whose logging screen returns, while a top-level one leaves nothing open and leads to the list of
// types.
void AfterDeleteOrFinish() {
  if (FeatureEntry* parent = GetOpenFeature()) {
    OpenScreen(new FeatureLoggingScreen(parent, true));
  } else {
    OpenScreen(new NewFeatureScreen(false));
  }
}

}  // namespace

LoggingOptionsScreen::LoggingOptionsScreen()
    : TitledListScreen(kOptionsRect, GetUiMessage(text::kOptions), nullptr, false) {
  SetCloseOnFocusLoss(1);
  list_ = NewGisList(client_, kListId);
  auto addRow = [this](uint16_t id, const std::string& text) { AddGisListRow(list_, id, text.c_str()); };
  {
    JobModelGuard lock;
    const FeatureEntry* open = GetOpenFeature();
    const FeatureTypeRecord* type = open ? GetJobDocument().TypeOf(*open) : nullptr;
    if (type) {
      // A grid type is kept out whatever its geometry kind says, so it gets no Pause, Resume or
      // Interval row.
      const bool lineOrArea =
          !type->IsGrid() && (type->geometryKind == kFeatureLine || type->geometryKind == kFeatureArea);
      const bool logging = IsAnyFeatureLogging();
      if (lineOrArea && logging) addRow(kPauseRow, WithTypeName(text::kPause, type->name));
      // Not logging is not enough for Resume: while logging is stopped, neither Pause nor Resume
      // is offered.
      if (lineOrArea && !logging && !IsLoggingStopped()) addRow(kResumeRow, WithTypeName(text::kResume, type->name));
      if (IsSelectedFeatureOfOpenType()) addRow(kRepeatRow, GetUiMessage(text::kRepeatAttributes));
      addRow(kOffsetRow, GetUiMessage(text::kOffset));
      if (CanStartNestedFeature()) addRow(kNestRow, GetUiMessage(text::kNestFeature));
      if (lineOrArea) addRow(kIntervalRow, GetUiMessage(text::kLoggingInterval));
      if (IsNewFeatureOpen()) addRow(kDeleteRow, WithTypeName(text::kJobDelete, type->name));
    }
  }
  selected_ = uint16_t(SelectGisListRow(list_, 0));
  Add(list_, false);
}

void LoggingOptionsScreen::Carry(uint16_t row) {
  switch (row) {
    case kPauseRow:
      CloseFeatureTiming();
      RefreshTopLoggingScreen();
      break;
    case kResumeRow:
      if (HasPositionFix()) {
        BeginFeatureLogging();
        RefreshTopLoggingScreen();
      } else {
        ShowNoFixBox(TopLoggingScreen());
      }
      break;
    case kRepeatRow:
      CopySelectedFeatureAttributes();
      RefreshTopLoggingScreen();
      break;
    case kOffsetRow:
      OpenScreen(new FeatureOffsetScreen);
      break;
    case kNestRow:
      CloseTopLoggingScreen();
      OpenScreen(new NewFeatureScreen(true));
      break;
    case kIntervalRow:
      OpenScreen(new LogIntervalTypeScreen);
      break;
    case kDeleteRow: {
      std::string typeName;
      {
        // The name is copied under the lock and the lock released before the dialog runs, so the
        // job model is not held while the user makes up their mind.
        JobModelGuard lock;
        const FeatureEntry* open = GetOpenFeature();
        const FeatureTypeRecord* type = open ? GetJobDocument().TypeOf(*open) : nullptr;
        if (type == nullptr) return;
        typeName = type->name;
      }
      char question[96];
      FormatText(question, "%s$%s?", {GetUiMessage(text::kJobDelete), typeName.c_str()});
      auto* dialog = new YesNoDialog(question, GetUiMessage(text::kWarning), this, 0);
      if (dialog->Run() != kAnswerYes) return;
      // The logging screen was opened for the feature about to be deleted, so it goes first;
      // AfterDeleteOrFinish then opens a screen that matches what is left.
      CloseTopLoggingScreen();
      DeleteLastFeature();
      RequestMapRefresh(kMapRefreshFull);
      AfterDeleteOrFinish();
      break;
    }
    // Row ids start at 2, so a selection still at its initial 0 ends here and ENTER merely closes
    // the popup.
    default:
      break;
  }
}

int LoggingOptionsScreen::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalOf(message, kListId, gui::kSignalSelect)) {
    selected_ = uint16_t(message.parameter);
    return 0;
  }
  if (message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message)) {
    if (message.parameter == gui::kKeyEnter) {
      if (gui::GuiWidget* current = list_->Current()) selected_ = current->Id();
      // The row is copied before Destroy, and Carry works from this copy instead of reading the
      // list or selected_ again.
      const uint16_t row = selected_;
      Destroy();
      Carry(row);
      return 0;
    }
    // ESC goes on to the base class; other keys that are not typed characters stop here.
    if (message.parameter != gui::kKeyEsc) return 0;
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
