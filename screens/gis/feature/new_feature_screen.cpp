/*
 * Lists the job's feature types and starts a feature of the chosen one. Rows carry the type index
 * plus 1, and selectedType_ holds the index itself, so conversions happen wherever a row id comes
 * in. ENTER and the Log button both end in Start, which checks the type, the position fix and the
 * job file before it changes the model, then replaces this screen with the next one. The nested
 * flag decides the heading, the right button and whether grids are listed.
 */
#include "screens/gis/feature/new_feature_screen.h"

#include <string>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "gis/job/feature_engine.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "screens/gis/feature/feature_logging_screen.h"
#include "screens/gis/feature/grid_setup_screen.h"
#include "platform/gui/base/gui_message_queue.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/menu_commands.h"
#include "ui/dialogs/message_box.h"
#include "ui/screen/basic_screen.h"

namespace ostrel {
namespace {

// Leaves room for the fix boxes and the buttons, which together span y 223 to 309.
constexpr int kNewFeatureListSpaceBelow = 96;
const gui::GuiRect kNewFeatureSatelliteBoxRect(4, 223, 117, 271);
const gui::GuiRect kNewFeaturePdopBoxRect(121, 223, 237, 271);
const gui::GuiRect kLogButtonRect(4, 279, 117, 309);
const gui::GuiRect kRightButtonRect(121, 279, 235, 309);
// Row ids are type index + 1 and stay below the ids that send no signals.
constexpr uint16_t kMostRows = 1015;

}  // namespace

NewFeatureScreen::NewFeatureScreen(bool nested)
    : TitledListScreen(kFullScreenRect, "", nullptr, false), nested_(nested) {
  gui::GuiRect below;
  heading_ = AddHeadingLine(this, GetUiMessage(nested ? text::kNestedFeature : text::kNewFeature), &below);
  list_ = NewGisList(gui::GuiRect(below.left, below.top, below.right, below.bottom - kNewFeatureListSpaceBelow), kListId);
  int selectedRow = 0;
  {
    JobModelGuard lock;
    const JobDocument& document = GetJobDocument();
    const bool hideGrids = nested || !document.entries.IsEmpty();
    // No index equals -1, so without a repeatable feature selectedRow stays 0 and no particular
    // type is asked for.
    int repeatType = -1;
    if (CanRepeatFeature()) repeatType = document.entries.Back().TypeIndex();
    for (uint16_t i = 0; i < document.featureTypes.Count() && i < kMostRows; ++i) {
      const FeatureTypeRecord& type = *document.featureTypes[i];
      // A skipped grid leaves a gap in the ids instead of shifting them: with a grid at index 0,
      // the first row has id 2 and still leads to type index 1.
      if (hideGrids && type.IsGrid()) continue;
      AddGisListRow(list_, uint16_t(i + 1), type.name);
      if (int(i) == repeatType) selectedRow = i + 1;
    }
  }
  list_->SetScrollMode(gui::kScrollAutoVertical);
  // A result of 0 means there is no row to select; hasRows_ then stays false, which leaves the Log
  // button without its enabled style and makes ENTER do nothing.
  if (const int row = SelectGisListRow(list_, selectedRow)) {
    selectedType_ = row - 1;
    hasRows_ = true;
  }
  Add(list_, false);
  fixBoxes_.Add(this, kNewFeatureSatelliteBoxRect, kNewFeaturePdopBoxRect);

  AddToEnd(new gui::GuiTextButton(kLogButtonRect, GetUiMessage(text::kLog), kLogId,
                                  hasRows_ ? gui::kStyleEnabled : uint16_t(0)),
           false);
  if (nested) {
    AddToEnd(new gui::GuiTextButton(kRightButtonRect, GetUiMessage(text::kCancel), kCancelId), false);
  } else {
    AddToEnd(new gui::GuiTextButton(kRightButtonRect, GetUiMessage(text::kDone), kDoneId), false);
  }
  // Only one of Done and Cancel exists on a given screen, so the lookup of the other gives null
  // and is passed over.
  for (uint16_t id : {kLogId, kDoneId, kCancelId}) {
    if (gui::GuiTextButton* button = Button(id)) button->SetSignalMask(gui::SignalBit(gui::kSignalClicked));
  }
  Caption()->SetText(GetJobName().c_str());
}

gui::GuiTextButton* NewFeatureScreen::Button(uint16_t id) const {
  return dynamic_cast<gui::GuiTextButton*>(Find(id, false));
}

void NewFeatureScreen::Start() {
  bool grid = false;
  bool loggable = true;
  std::string name;
  {
    // What is needed from the type record is copied out under the lock, because the boxes and
    // screens below run without it.
    JobModelGuard lock;
    const JobDocument& document = GetJobDocument();
    if (selectedType_ >= 0 && selectedType_ < document.featureTypes.Count()) {
      const FeatureTypeRecord& type = *document.featureTypes[size_t(selectedType_)];
      grid = type.IsGrid();
      loggable = type.IsLoggable();
      name = type.name;
    }
  }
  if (!loggable) {
    // A damaged type record: the type is listed but takes no feature.
    ShowErrorBox((std::string(GetUiMessage(text::kInvalid)) + "$" + name).c_str(), this, kBoxUntilKey);
    return;
  }
  if (!HasPositionFix()) {
    ShowNoFixBox(this);
    return;
  }
  // Grids branch off before the job file is reopened and before any feature is started; the setup
  // screen receives the type index.
  if (grid) {
    Destroy();
    OpenScreen(new GridSetupScreen(selectedType_));
    return;
  }
  // Comes before the first change to the model, so a failure leaves the running feature logging
  // and this screen open.
  if (!ReopenJobFileBehindPleaseWait(this)) {
    ShowCannotUpdateBox(this);
    return;
  }
  // With a nested start the parent may still be logging; its timing is closed before the new
  // feature begins.
  if (IsAnyFeatureLogging()) CloseFeatureTiming();
  StartFeature(selectedType_, nested_);
  Destroy();
  // The outcome of StartFeature is read from the model: an open feature starts logging and gets
  // its screen, and with none open a stopped logging state closes the job.
  if (FeatureEntry* open = GetOpenFeature()) {
    BeginFeatureLogging();
    OpenScreen(new FeatureLoggingScreen(open, true));
  } else if (IsLoggingStopped()) {
    CloseJob(true);
  }
}

void NewFeatureScreen::CancelNested() {
  Destroy();
  if (FeatureEntry* parent = GetOpenFeature()) OpenScreen(new FeatureLoggingScreen(parent, true));
}

int NewFeatureScreen::Message(const gui::GuiMessage& message) {
  switch (message.type) {
    case gui::kMsgFocusGained: {
      fixBoxes_.Update(false);
      Redraw();
      return TitledListScreen::Message(message);
    }
    case gui::kMsgPeriodic:
      // Periodic updates touch only the boxes and end here, whereas gaining the focus also redraws
      // the whole screen.
      fixBoxes_.Update(true);
      return 0;
    case gui::kMsgKeyDown:
      if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
        if (hasRows_) {
          if (gui::GuiWidget* current = list_->Current()) selectedType_ = current->Id() - 1;
          Start();
        }
        return 0;
      }
      break;
    default:
      break;
  }
  if (HandleFeatureListMessage(this, message, kListId, kMenuNewFeature, selectedType_)) return 0;
  if (IsSignalOf(message, kLogId)) {
    // Log is turned into an ENTER key message to this screen, so the click takes the same path as
    // the key, including the hasRows_ test and the reading of the current row.
    if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance())
      queue->Push(gui::GuiMessage(gui::kMsgKeyDown, gui::kKeyEnter, this));
    return 0;
  }
  if (IsSignalOf(message, kDoneId)) {
    if (AskCloseJob(this)) Destroy();
    return 0;
  }
  if (IsSignalOf(message, kCancelId)) {
    CancelNested();
    return 0;
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
