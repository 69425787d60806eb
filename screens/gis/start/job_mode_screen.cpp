/*
 * Turns the choice between real-time and post-processing into either a new job or the kind of the
 * job already open. The constructor keeps the library name, and Choose tests that name to tell the
 * two cases apart. Message keeps selectedId_ in step with the list's signals and passes ENTER to
 * Choose. The job document is touched under JobModelGuard.
 */
#include "screens/gis/start/job_mode_screen.h"

#include <string>

#include "frame/language/message_format.h"
#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "screens/gis/feature/gis_screen_common.h"
#include "screens/gis/feature/new_feature_screen.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "frame/language/text_cut.h"

namespace ostrel {

void ShowJobOpenStatusBox(int status, const char* name) {
  char text[128];
  if (status == kJobLoadFailed) {
    FormatText(text, GetUiMessage(text::kCannotOpen), {name ? name : ""});
  } else if (status == kJobCreateFailed) {
    // A job file that could not be made is no longer the job's.
    const std::string fileName = NewJobFileName();
    FormatText(text, GetUiMessage(text::kCannotCreate), {fileName.c_str()});
  } else {
    return;
  }
  ShowMessageBox(text, GetUiMessage(text::kError), nullptr, kBoxUntilKey);
}

JobModeScreen::JobModeScreen(const char* libraryName)
    : TitledListScreen(kFullScreenRect, GetUiMessage(text::kJobMode), nullptr, false) {
  // A null name is stored as an empty one, so both lead Choose to set just the kind of the open
  // job.
  CopyCut(libraryName_, sizeof libraryName_, libraryName ? libraryName : "", kLibraryNameSize - 1);
  list_ = NewGisList(ClientRect(), kListId);
  AddGisListRow(list_, kRealTimeId, GetUiMessage(text::kRealTime));
  AddGisListRow(list_, kPostProcessingId, GetUiMessage(text::kPostProcessing));
  selectedId_ = uint16_t(SelectGisListRow(list_, kRealTimeId));
  Add(list_, false);
}

void JobModeScreen::Choose() {
  if (gui::GuiWidget* current = list_->Current()) selectedId_ = current->Id();
  // libraryName_ and selectedId_ are read after this call, so the object must outlive Destroy
  // until Choose returns.
  Destroy();
  const bool postProcessing = selectedId_ == kPostProcessingId;
  if (libraryName_[0] == 0) {
    JobModelGuard lock;
    GetJobDocument().jobKind = postProcessing ? kJobKindPostProcessing : kJobKindRealTime;
    return;
  }
  // The answer is carried out of the guarded block, so the New Feature list opens with the lock
  // released.
  bool hasTypes = false;
  if (CreateJob(libraryName_, postProcessing)) {
    JobModelGuard lock;
    hasTypes = !GetJobDocument().featureTypes.IsEmpty();
  }
  if (hasTypes) OpenScreen(new NewFeatureScreen(false));
  // Coming after OpenScreen, an error box is raised later than the New Feature list.
  ShowJobOpenStatusBox(GetJobOpenStatus(), libraryName_);
}

int JobModeScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgKeyDown) {
    if (gui::IsKeyPressed(message, gui::kKeyEnter)) Choose();
    return 0;
  }
  if (IsSignalOf(message, kListId, gui::kSignalSelect)) {
    selectedId_ = uint16_t(message.parameter);
    return 0;
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
