// JobFileListScreen: the job files (".QVJ") or the feature libraries
// (".QVF") of the data storage, full screen under the caller's title, the
// last one found on top. ENTER on a library opens the Job Mode screen for a
// new job from it; ENTER on a job opens it (then its New Feature list, or
// the Job Mode screen for a file without a job kind), unless a detail map
// named after the job is on the data storage: that map and the job are then
// chosen for the next start, and the program restarts once the list has
// closed. Key 8 gives the focus to the list; ESC closes; other keys are
// ignored.
//
// At most 255 files are listed. Only names with "QVJ" (or "QVF") right after
// their first '.' count, compared with case, and a name longer than 14
// characters is left out.
#pragma once
#include <cstdint>

#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

class JobFileListScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr int kMostFiles = 255;
  static constexpr int kNameSize = 15;

  // Libraries (with the built-in ones written first when missing) or jobs.
  // The caller adds the screen to the desktop.
  JobFileListScreen(const char* title, bool libraries);
  // With a restart pending: StartupMode 2, MEMORY.DAT saved and the quit
  // with the restart code.
  ~JobFileListScreen() override;

  int Message(const gui::GuiMessage& message) override;

  int FileCount() const { return fileCount_; }
  int SelectedIndex() const { return selectedIndex_; }
  const char* FileName(int index) const { return index >= 0 && index < fileCount_ ? names_[index] : ""; }
  bool IsRestartPending() const { return restartPending_ != 0; }
  gui::GuiVerticalList* List() const { return list_; }

 private:
  void ListFiles();
  void Choose();
  void OpenChosenJob(const char* name);

  int32_t libraries_;
  int32_t restartPending_ = 0;
  char names_[kMostFiles][kNameSize] = {};
  uint16_t fileCount_ = 0;
  uint16_t selectedIndex_ = 0;
  gui::GuiVerticalList* list_ = nullptr;
};

// The name has `extension` right after its first '.', compared with case.
bool HasJobFileExtension(const char* name, const char* extension);

}  // namespace ostrel
