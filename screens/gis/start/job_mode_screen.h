// JobModeScreen: whether a new job is "Real-time" or "Post-processing" (a
// job that also records raw GNSS data), full screen under "Job Mode". With
// a library name ENTER creates the job from that library and opens the New
// Feature list (or tells why the job could not be made); with an empty name
// it only sets the kind of the job just opened (a file that had none). ESC
// and every other key are ignored: the choice must be made.
#pragma once
#include <cstdint>

#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

class JobModeScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr uint16_t kRealTimeId = 2;
  static constexpr uint16_t kPostProcessingId = 3;
  static constexpr int kLibraryNameSize = 16;

  // The caller adds the screen to the desktop.
  explicit JobModeScreen(const char* libraryName);

  int Message(const gui::GuiMessage& message) override;

  const char* LibraryName() const { return libraryName_; }
  uint16_t SelectedId() const { return selectedId_; }
  gui::GuiVerticalList* List() const { return list_; }

 private:
  void Choose();

  char libraryName_[kLibraryNameSize] = {};
  uint16_t selectedId_ = kRealTimeId;
  gui::GuiVerticalList* list_ = nullptr;
};

// "Cannot$open file$<name>" (status 1, the name given) or "Cannot$create
// file$<job file name>" (status 2), titled "Error"; nothing for status 0.
void ShowJobOpenStatusBox(int status, const char* name);

}  // namespace ostrel
