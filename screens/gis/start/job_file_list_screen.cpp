/*
 * Lists job files or feature libraries from storage and opens the chosen one. The constructor
 * fills names_ through ListFiles and adds rows whose ids are the table index plus 1. Choose closes
 * the screen and either passes a library to the job mode screen or opens a job, after which
 * NextAfterOpen picks the following screen from the job's content. When the job calls for a
 * restart, only a flag is set, and the destructor saves and quits.
 */
#include "screens/gis/start/job_file_list_screen.h"

#include <cstring>

#include "frame/device/memory_dat.h"
#include "frame/settings/settings_store.h"
#include "frame/window/program_quit.h"
#include "frame/storage/storage_entries.h"
#include "gis/job/builtin_libraries.h"
#include "frame/device/data_storage_root.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "screens/gis/feature/gis_screen_common.h"
#include "screens/gis/start/job_mode_screen.h"
#include "screens/gis/feature/new_feature_screen.h"
#include "screens/common/please_wait.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/storage/dos_attributes.h"
#include "ui/screen/basic_screen.h"

namespace ostrel {
namespace {

constexpr int32_t kStartupModeRestart = 2;
constexpr size_t kExtensionLength = 3;

// What the opened job asks for next.
enum class NextScreen { kNone, kJobMode, kNewFeature };

// Only the first entry is tested for a grid, which matches NewFeatureScreen: it lists grid types
// only while the job has no entries. A grid job, or one without feature types, opens no further
// screen.
NextScreen NextAfterOpen() {
  JobModelGuard lock;
  const JobDocument& document = GetJobDocument();
  if (document.jobKind == kJobKindLibrary) return NextScreen::kJobMode;
  const FeatureTypeRecord* firstType = document.entries.IsEmpty() ? nullptr : document.TypeOf(document.entries[0]);
  const bool gridJob = firstType != nullptr && firstType->IsGrid();
  return !document.featureTypes.IsEmpty() && !gridJob ? NextScreen::kNewFeature : NextScreen::kNone;
}

}  // namespace

// Looks at the first dot and compares three characters, case included: "JOB1.QVJ" matches,
// "JOB1.qvj" does not, and neither does "A.B.QVJ", where the comparison starts at "B.Q".
bool HasJobFileExtension(const char* name, const char* extension) {
  const char* dot = name ? std::strchr(name, '.') : nullptr;
  return dot != nullptr && std::strncmp(dot + 1, extension, kExtensionLength) == 0;
}

JobFileListScreen::JobFileListScreen(const char* title, bool libraries)
    : TitledListScreen(kFullScreenRect, title, nullptr, false), libraries_(libraries ? 1 : 0) {
  // Runs before the storage is listed, so libraries it puts there show up in this same list.
  if (libraries_) EnsureBuiltInLibraries();
  list_ = NewGisList(ClientRect(), kListId);
  ListFiles();
  // The last file found goes on top.
  for (int i = fileCount_ - 1; i >= 0; --i) AddGisListRow(list_, uint16_t(i + 1), names_[i]);
  list_->SetScrollMode(gui::kScrollAutoVertical);
  // With 3 files the rows have ids 3, 2, 1 from the top; asking for id 3 selects the top row and
  // sets the index to 2.
  if (const int row = SelectGisListRow(list_, fileCount_)) selectedIndex_ = uint16_t(row - 1);
  Add(list_, false);
}

JobFileListScreen::~JobFileListScreen() {
  if (!restartPending_) return;
  // Set before the save, so that the saved data already holds the restart mode.
  WriteSetting(setting::StartupMode, kStartupModeRestart);
  // A restart after a failed save would start from the old file and drop the
  // chosen job unseen; the program goes on with the choice kept in memory
  // (saved at the next shutdown), and the failed save shows as an alarm.
  if (SaveMemoryDat() == MemoryDatSave::kFailed) return;
  QuitApplication(kRestartQuitCode);
}

void JobFileListScreen::ListFiles() {
  const char* extension = libraries_ ? "QVF" : "QVJ";
  const int root = GetStorageRoot();
  StorageWalk walk;
  FileEntry entry{};
  // The loop's step also runs after a continue, so first is true for one call only, even if that
  // entry is skipped. A full table ends the walk before another entry is read.
  for (bool first = true; fileCount_ < kMostFiles && StorageFindEntry(walk, entry, first, root) == kStorageOk;
       first = false) {
    if (entry.attributes & storage::kAttributeDirectory) continue;
    // A longer name has no room in the table (and no job name is that long).
    if (std::strlen(entry.name) >= size_t(kNameSize)) continue;
    if (!HasJobFileExtension(entry.name, extension)) continue;
    // The length test above guarantees room for the name and its terminating zero.
    std::memcpy(names_[fileCount_], entry.name, std::strlen(entry.name) + 1);
    ++fileCount_;
  }
}

void JobFileListScreen::OpenChosenJob(const char* name) {
  gui::GuiWidget* wait = ShowPleaseWait(this);
  if (SelectJobMapAndPendingJob(name)) {
    restartPending_ = 1;
  } else {
    OpenJob(name);
  }
  if (wait) wait->Destroy();
  // The status is checked on both paths, and the wait window is already closed, so it does not lie
  // over the status box.
  const int status = GetJobOpenStatus();
  if (status != kJobOpened) {
    ShowJobOpenStatusBox(status, name);
    return;
  }
  // The restart takes over from here, so no further screen is opened.
  if (restartPending_) return;
  switch (NextAfterOpen()) {
    case NextScreen::kJobMode:
      OpenScreen(new JobModeScreen(""));
      break;
    case NextScreen::kNewFeature:
      OpenScreen(new NewFeatureScreen(false));
      break;
    case NextScreen::kNone:
      break;
  }
}

void JobFileListScreen::Choose() {
  if (gui::GuiWidget* current = list_->Current()) selectedIndex_ = uint16_t(current->Id() - 1);
  // The code below still uses names_ and may set restartPending_, so the object has to outlive
  // this call; the destructor must run only after Choose is done.
  Destroy();
  // Covers an empty list as well as an index outside the table.
  if (fileCount_ == 0 || selectedIndex_ >= fileCount_) return;
  const char* name = names_[selectedIndex_];
  if (libraries_) {
    OpenScreen(new JobModeScreen(name));
  } else {
    OpenChosenJob(name);
  }
}

int JobFileListScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgKeyDown) {
    if (gui::IsTypedCharacter(message)) return 0;
    switch (message.parameter) {
      case gui::kKeyMenu:
        if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) desktop->SetFocus(list_);
        break;
      case gui::kKeyEsc:
        Destroy();
        break;
      case gui::kKeyEnter:
        Choose();
        break;
      default:
        break;
    }
    return 0;
  }
  if (IsSignalOf(message, kListId, gui::kSignalSelect)) {
    // Row ids start at 1; a parameter of 0 would wrap to 65535, which the range test in Choose
    // turns away.
    selectedIndex_ = uint16_t(message.parameter - 1);
    return 0;
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
