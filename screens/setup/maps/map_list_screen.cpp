/*
 * Offers the map files of one kind as a list and stores the picked one in the settings. The
 * constructor reads the stored choice, adds a row for the default or off state and then the file
 * rows, and keeps the row to preselect in selected_. Row ids lead back to the data: an id less
 * kFirstFileRowId is an index into the root's part of the shared file list, or into rasters_ for
 * raster maps. Select signals update selected_, and on Enter Apply turns it back into a name and a
 * storage root. Closing goes through a queued message that ends the modal run.
 */
#include "screens/setup/maps/map_list_screen.h"

#include <cstdio>
#include <new>

#include "frame/base/compare_no_case.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/storage/storage_entries.h"
#include "frame/storage/storage_paths.h"
#include "frame/texts/text_ids.h"
#include "mapdb/config/mapset/map_containers.h"
#include "mapdb/containers/map_file_lists.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/storage/dos_attributes.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/standard_fonts.h"
#include "screens/common/please_wait.h"

namespace ostrel {
namespace {

const gui::GuiRect kListRect(9, 60, 227, 246);
const gui::GuiRect kLoadingRect(23, 40, 218, 162);
constexpr int kErrorTicks = 3;
constexpr size_t kMapNameLength = 14;  // the settings' name fields
constexpr uint16_t kListStyle = 0x2008;
constexpr uint16_t kRowStyle = 0xA041;
constexpr gui::MessageType kCloseSignal = gui::SignalType(gui::kIdOk, gui::kSignalClicked);  // 16168

TextId LabelMessage(int kind) {
  return kind == kBaseMapKind ? text::kBasemap : kind == kDetailMapKind ? text::kDetailMap : text::kRasterMap;
}

// The index counts over the kind's whole file list, so callers add first_ to a row's position. Any
// kind but base reads the detail list, so raster maps must not come here.
bool GetEntry(int kind, int index, FileListEntry& out) {
  return kind == kBaseMapKind ? GetBaseMapFileEntry(index, out) : GetDetailMapFileEntry(index, out);
}

// The array size bounds the length, so a name that fills the field without a terminating zero does
// not read past it.
std::string EntryName(const FileListEntry& entry) {
  return std::string(entry.name, strnlen(entry.name, sizeof entry.name));
}

// Judged by the last dot and the three characters after it: "a.tiff" passes, "a.tif.bak" and
// "a.ti" do not.
bool IsRasterName(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot != std::string_view::npos && name.size() - dot >= 4 && CompareNoCase(name.substr(dot, 4), ".TIF") == 0;
}

}  // namespace

bool SameMapName(std::string_view a, std::string_view b) {
  a = a.substr(0, kMapNameLength);
  b = b.substr(0, kMapNameLength);
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

std::vector<RasterMapFile> ListRasterMapFiles() {
  std::vector<RasterMapFile> files;
  for (int root : {kStorageRootInternal, kStorageRootCard}) {
    if (!StorageRootExists(root)) continue;
    StorageWalk walk;
    FileEntry entry{};
    // Each root gets a fresh walk, with first set for its opening call only. Any result but
    // kStorageOk ends this root and keeps the files found so far.
    for (bool first = true; StorageFindEntry(walk, entry, first, root) == kStorageOk; first = false) {
      if (entry.attributes & storage::kAttributeDirectory) continue;
      if (IsRasterName(entry.name)) files.push_back({entry.name, root});
    }
  }
  return files;
}

void ShowMapLoadingBox() {
  TitledListScreen* box = NewTitledWaitPopup(kLoadingRect, text::kLoading);
  if (!box) return;
  OpenScreen(box);
}

MapListScreen::MapListScreen(int kind, int rootFilter)
    : TitledListScreen(kListRect, GetUiMessage(LabelMessage(kind)), nullptr, true), kind_(kind), rootFilter_(rootFilter) {
  char error[96];
  std::snprintf(error, sizeof error, GetUiMessage(text::kInvalidFile), GetUiMessage(LabelMessage(kind)));
  errorText_ = error;
  list_ = new gui::GuiVerticalList(client_, kListId, kListStyle);
  list_->SetScrollMode(gui::kScrollAutoVertical);
  if (kind_ == kRasterMapKind) {
    BuildRasterRows();
  } else {
    BuildFileRows();
  }
  // The row can be missing if its allocation failed; the list then gets no preselection here.
  if (gui::GuiWidget* row = list_->Find(selected_)) list_->SetSelected(row);
  Add(list_, false);
}

void MapListScreen::AddRow(const char* text, uint16_t id) {
  if (auto* row = new (std::nothrow) gui::GuiTextItem(0, 0, text, id, kRowStyle, ListRowFont())) {
    list_->AddToEnd(row, false);
  }
}

// Sets first_ and count_ to the filtered root's part of the shared list. Apply needs the same
// first_ later to get from a row id to its entry.
void MapListScreen::BuildFileRows() {
  const bool base = kind_ == kBaseMapKind;
  if (base) {
    GetBaseMapFilesOnRoot(rootFilter_, count_, first_);
    currentName_ = ReadSettingText(setting::BaseMapFile);
    currentChoice_ = ReadSetting(setting::BaseMapChoice);
  } else {
    GetDetailMapFilesOnRoot(rootFilter_, count_, first_);
    currentName_ = ReadSettingText(setting::DetailMapFile);
    currentChoice_ = ReadSetting(setting::DetailMapChoice);
  }
  AddRow(GetUiMessage(base ? text::kDefaultMap : text::kDetailMapOff), kDefaultRowId);
  const bool off = !base && SameMapName(currentName_, kDetailMapOffName);
  for (int i = 0; i < count_; ++i) {
    FileListEntry entry{};
    if (!GetEntry(kind_, first_ + i, entry)) continue;
    const std::string name = EntryName(entry);
    // Ids follow the position in the list, not the rows shown: if the second of three entries is
    // skipped, the rows get ids 3 and 5.
    const uint16_t id = uint16_t(kFirstFileRowId + i);
    // With kStorageRootBest stored, the name matches on any root. The loop runs on after a match,
    // so the last one wins.
    const bool onRoot = currentChoice_ == kStorageRootBest || entry.root == currentChoice_;
    if (!off && onRoot && SameMapName(name, currentName_)) selected_ = id;
    // The factory base map on internal memory is the "Default Map" row.
    if (entry.root == kStorageRootInternal && SameMapName(name, kDefaultBaseMapName)) continue;
    AddRow(name.c_str(), id);
  }
  // The match may be the factory base map, whose own row was left out above; the selection then
  // moves to the default row.
  if (!list_->Find(selected_)) selected_ = kDefaultRowId;
}

void MapListScreen::BuildRasterRows() {
  rasters_ = ListRasterMapFiles();
  currentName_ = ReadSettingText(setting::RasterMapFile);
  currentChoice_ = ReadSetting(setting::RasterMapStorage);
  AddRow(GetUiMessage(text::kRasterMapOff), kDefaultRowId);
  // Top to bottom: the card's files, then internal memory's, each in reverse
  // directory order.
  for (int root : {kStorageRootCard, kStorageRootInternal}) {
    // The test reads i before lowering it, so the body sees size - 1 down to 0 and an empty table
    // ends at once. With files 0 and 1 internal and file 2 on the card, the ids run 5, 4, 3 from
    // the top.
    for (size_t i = rasters_.size(); i-- > 0;) {
      if (rasters_[i].root != root) continue;
      const uint16_t id = uint16_t(kFirstFileRowId + i);
      AddRow(rasters_[i].name.c_str(), id);
      if (!currentName_.empty() && rasters_[i].name == currentName_ && root == currentChoice_) selected_ = id;
    }
  }
}

int MapListScreen::ApplyRaster() {
  // The default row, or an id beyond the table, stores an empty name, which stands for no raster
  // map.
  if (selected_ < kFirstFileRowId || size_t(selected_ - kFirstFileRowId) >= rasters_.size()) {
    WriteSettingText(setting::RasterMapFile, "");
    WriteSetting(setting::RasterMapStorage, int32_t(0));
    return 0;
  }
  const RasterMapFile& file = rasters_[size_t(selected_ - kFirstFileRowId)];
  // The setting holds 14 bytes with the terminating zero: a longer name
  // would be cut into the name of no file.
  if (file.name.size() >= kMapNameLength) return 1;
  WriteSettingText(setting::RasterMapFile, file.name);
  WriteSetting(setting::RasterMapStorage, int32_t(file.root));
  return 0;
}

int MapListScreen::Apply() {
  if (kind_ == kRasterMapKind) return ApplyRaster();
  const bool base = kind_ == kBaseMapKind;
  std::string name;
  int choice = 0;
  bool fromList = false;
  FileListEntry entry{};
  if (selected_ < kFirstFileRowId) {
    name = base ? DefaultBaseMapName() : kDetailMapOffName;
  } else if (GetEntry(kind_, first_ + selected_ - kFirstFileRowId, entry)) {
    name = EntryName(entry);
    choice = entry.root;
    fromList = true;
  } else {
    name = base ? DefaultBaseMapName() : "detail00.imi";
  }
  // An unchanged choice returns before the container checks and writes nothing.
  if (SameMapName(name, currentName_) && choice == currentChoice_) return 0;
  if (!base && fromList) {
    // Both checks run before any write, so a refused detail container leaves the settings as they
    // were. The off row and the fallback name are not checked.
    const int code = ValidateMapContainer(true, "add_maps.cfg", name, choice);
    if (code != 0) return code;
    if (const int icons = ValidateMapContainer(true, "bmp4bit.ics", name, choice); icons != 0) return icons;
  }
  if (base) {
    WriteSetting(setting::BaseMapChoice, int32_t(choice));
    WriteSettingText(setting::BaseMapFile, name);
  } else {
    WriteSetting(setting::DetailMapChoice, int32_t(choice));
    WriteSettingText(setting::DetailMapFile, name);
  }
  return 0;
}

int MapListScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(kListId, gui::kSignalSelect)) {
    selected_ = uint16_t(message.parameter);
    return 0;
  }
  if (message.type == kCloseSignal) return CloseModal(gui::kIdOk);
  if (message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message)) {
    const int key = message.parameter;
    // A refused pick shows the error box, and the list still closes below.
    if (key == gui::kKeyEnter && Apply() != 0) ShowErrorBox(errorText_.c_str(), this, kErrorTicks);
    if (key == gui::kKeyEnter || key == gui::kKeyEsc || IsGlobalKey(key) || key == gui::kKeyClose) {
      // The close is queued rather than done here; it comes back to this method as kCloseSignal,
      // which calls CloseModal.
      gui::GuiMessage close(kCloseSignal, int16_t(gui::kIdOk), this, this);
      if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) queue->Push(close);
      return 0;
    }
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
