// Copying the program's files from internal memory to the SD card: the
// selected file (a job with its waypoint and raw data files), all files, or
// the files changed since their last copy (archive bit set). Each copy is
// written under a temporary name and renamed when complete; the source then
// loses its archive bit. The open job's files are copied under the global
// data lock, so the receiver thread appends nothing meanwhile.
#pragma once
#include <string>

#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

// Copies the file from internal memory to the card; 1 on success, else 0.
int CopyFileToSdCard(const char* name);
// Whether the card has room for the files the copy would take: the summed
// size of the internal files (with onlyNew those with the archive bit) is
// below the card's free bytes.
bool HasRoomOnSdCard(bool onlyNew);
// With a name that is not a job ("*.QVJ"): copies it, 1 or -1. Otherwise
// copies every accepted file (of the job when one is named; with onlyNew
// only the changed ones) and returns their number, -1 at the first failed
// copy, 0 when internal memory cannot be read.
int CopyFilesToSdCard(const char* name, bool onlyNew);

class CopyToSdScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr uint16_t kAllFilesId = 2;
  static constexpr uint16_t kSelectedFileId = 3;
  static constexpr uint16_t kNewFilesId = 4;

  explicit CopyToSdScreen(const char* selectedName);
  int Message(const gui::GuiMessage& message) override;

  const std::string& SelectedName() const { return selected_; }
  gui::GuiVerticalList* List() const { return list_; }

 private:
  void Copy(uint16_t choice);

  std::string selected_;
  uint16_t kept_ = kAllFilesId;
  gui::GuiVerticalList* list_ = nullptr;
};

}  // namespace ostrel
