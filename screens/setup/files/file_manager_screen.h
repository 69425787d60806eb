// The file manager: the program's data and map files on one storage root
// (0 internal memory, 2 SD card), oldest first, each marked '+' while its
// archive bit is set (changed since its last copy to the card) and '-'
// otherwise; the date, size and free room of the selected file; deleting one
// file (a job with its waypoint and raw data files) or all listed files; and,
// from internal memory, copying to the card (CopyToSdScreen).
//
// Files the program holds open (the open job, a raw data file being
// recorded, an open map container or raster map) are never deleted: the
// holder would go on writing into a file that no name reaches.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/windows/gui_decorated_window.h"
#include "platform/gui/windows/gui_text_box.h"
#include "platform/gui/controls/gui_text_button.h"
#include "platform/gui/windows/gui_vertical_list.h"

namespace ostrel {

// The filter of the program's files: job files, feature libraries, detail
// and base map containers and raster maps (extensions QVJ QVF IMI VKX TIF,
// matched whole), raw data files (an 'R' or 'O' name with a numeric
// extension, or an extension R00..R99) and, with includeWaypointFiles, the
// waypoint and route files (extension beginning "QVW"). The extension is the
// text after the first '.'; a name without one is refused.
bool IsDataOrMapFile(std::string_view name, bool includeWaypointFiles);
// The text before the first '.' and the upper-case text after it.
std::string_view FileBaseName(std::string_view name);
std::string FileExtension(std::string_view name);
// Whether `name` is one of the files of the job `jobName` ("A.QVJ"): the
// same base name, compared without case, never a longer name that begins
// with it.
bool IsJobCompanion(std::string_view name, std::string_view jobName);
// An extension of a job's raw data file: 'R' and two digits.
bool IsJobRawExtension(std::string_view extension);
// Whether the program holds the file open, or it is the open job's file.
bool IsFileInUse(std::string_view name, int root);
// Sum of the sizes of the root's files that the filter (with the waypoint
// files) accepts; with onlyNew only those whose archive bit is set.
uint64_t SumDataFileSizes(int root, bool onlyNew);

class FileManagerScreen : public gui::GuiDecoratedWindow {
 public:
  static constexpr uint16_t kTypeFileManager = 162;
  static constexpr int kMaxEntries = 1000;
  static constexpr int kFirstRowId = 7;
  static constexpr uint16_t kListId = 1;
  static constexpr uint16_t kDoneId = 2;
  static constexpr uint16_t kDeleteId = 3;
  static constexpr uint16_t kInfoId = 4;
  static constexpr uint16_t kDeleteAllId = 5;
  static constexpr uint16_t kCopyId = 6;
  static constexpr size_t kInfoSize = 150;

  // The second argument is not used.
  FileManagerScreen(int storageRoot, int unused, int selectRow);

  int Message(const gui::GuiMessage& message) override;

  void BuildList();
  void ShowFileInfo();
  void ClearRows();
  int DeleteFile(int rowId);  // 1 on success
  int DeleteAllFiles();       // 1; RefusedCount tells the files left in place
  uint64_t GetFreeSpace() const;

  int StorageRoot() const { return storageRoot_; }
  int SelectRow() const { return selectRow_; }
  int EntryCount() const { return int(entries_.size()); }
  bool HasNoFiles() const { return noFiles_; }
  int SelectedId() const { return selectedId_; }
  int RefusedCount() const { return refused_; }
  // The displayed name (marker and name) of the row, empty for no row.
  std::string RowName(int rowId) const;
  std::string SelectedName() const;  // without its marker
  const char* InfoText() const { return info_; }
  gui::GuiVerticalList* List() const { return list_; }
  gui::GuiTextBox* InfoBox() const { return infoBox_; }
  gui::GuiTextButton* Button(uint16_t id) const;

 private:
  struct Entry {
    std::string display;  // marker and name
    uint64_t size = 0;
    double time = 0;      // GPS seconds
    std::string date;
  };

  void EnableButtons(bool files);
  void Refresh();
  void AskDelete();
  void AskDeleteAll();
  void OpenCopy();
  void MoveFocus(int key);
  uint16_t FocusedId() const;

  int storageRoot_;
  int selectRow_;
  std::vector<Entry> entries_;
  int selectedId_ = kFirstRowId;
  bool noFiles_ = true;
  int refused_ = 0;
  char info_[kInfoSize] = {};
  gui::GuiVerticalList* list_ = nullptr;
  gui::GuiTextBox* infoBox_ = nullptr;
};

}  // namespace ostrel
