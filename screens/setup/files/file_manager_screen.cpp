/*
 * Lists the job, raw and map files of one storage root with details of the selected one, and
 * deletes them or opens the copy menu. BuildList reads the directory into entries_ and gives each
 * entry the row id index + kFirstRowId, by which selection signals, RowName and DeleteFile find it
 * again. A file's display text begins with a one-character mark that is cut off before the name
 * reaches storage. With no files a single message row stands in the list, and noFiles_ then blocks
 * deleting and copying. The free functions that classify names also serve the copy to the card.
 */
#include "screens/setup/files/file_manager_screen.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <locale.h>
#include <new>

#include "frame/base/compare_no_case.h"
#include "frame/base/critical_section.h"
#include "frame/base/gps_time.h"
#include "frame/language/ui_messages.h"
#include "frame/storage/storage_entries.h"
#include "frame/storage/storage_paths.h"
#include "frame/storage/storage_space.h"
#include "frame/device/data_storage_root.h"
#include "frame/texts/text_ids.h"
#include "gis/job/job_file.h"
#include "gis/raw/raw_recording.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/storage/dos_attributes.h"
#include "screens/setup/files/copy_to_sd_screen.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/screen/short_caption.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "geodesy/digits/digit_readers.h"

namespace ostrel {
namespace {

constexpr uint16_t kListStyle = gui::kFrameThin | gui::kStyleWrapAround;                  // 0x2002
constexpr uint16_t kRowStyle = gui::kStyleEnabled | gui::kJustifyLeft | gui::kFrameNone;  // 0x8041
constexpr uint16_t kButtonStyle = gui::kStyleEnabled;                                     // 0x8000
constexpr uint16_t kInfoStyle = 0x4448;
constexpr uint16_t kRootLabelStyle = 0x4081;
constexpr uint16_t kCaptionStyle = 2049;
constexpr uint16_t kInfoLimit = 1000;

// Whole extensions of the job, library and map files.
constexpr std::string_view kMapAndJobExtensions[] = {"QVJ", "QVF", "IMI", "VKX", "TIF"};

// The host's short date of the entry's day.
std::string ShortDate(const FileEntry& entry) {
  std::tm day{};
  day.tm_year = entry.yearSince1900;
  // tm counts months from 0 and years from 1900: March 2024 arrives as month 3, year 124 and
  // becomes tm_mon 2, tm_year 124.
  day.tm_mon = entry.month - 1;
  day.tm_mday = entry.day;
  char text[64] = {};
  // Made on the first call and kept for the life of the program. It carries just the time category
  // of the environment's locale, so the program's global locale stays untouched; if it cannot be
  // made, the global one formats the date.
  static locale_t hostTime = newlocale(LC_TIME_MASK, "", locale_t(0));
  if (hostTime != locale_t(0)) {
    strftime_l(text, sizeof text, "%x", &day, hostTime);
  } else {
    std::strftime(text, sizeof text, "%x", &day);
  }
  return text;
}

// The length test keeps names of different length apart, however CompareNoCase treats a prefix.
bool SameName(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareNoCase(a, b) == 0; }

}  // namespace

// Cuts at the first dot, as FileExtension does: "a.b.QVJ" has the base "a" and the extension
// "B.QVJ". A name without a dot is returned whole, since substr accepts npos as its length.
std::string_view FileBaseName(std::string_view name) { return name.substr(0, name.find('.')); }

std::string FileExtension(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::string();
  std::string extension(name.substr(dot + 1, 63));
  // The cast matters: a negative char passed to toupper would be undefined behaviour.
  for (char& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
  return extension;
}

bool IsJobRawExtension(std::string_view extension) {
  return extension.size() == 3 && (extension[0] == 'R' || extension[0] == 'r') && IsDigit(extension[1]) &&
         IsDigit(extension[2]);
}

// Decides which files the program counts as its own. The list on the screen passes false and so
// leaves out waypoint files; copying, summing and deleting all pass true and include them.
bool IsDataOrMapFile(std::string_view name, bool includeWaypointFiles) {
  if (name.find('.') == std::string_view::npos) return false;
  const std::string extension = FileExtension(name);
  if (includeWaypointFiles && extension.starts_with("QVW")) return true;
  for (std::string_view whole : kMapAndJobExtensions) {
    if (extension == whole) return true;
  }
  const char first = name.empty() ? '\0' : name[0];
  // Raw files named by their first letter, with three digits opening the extension, such as
  // "R0451230.241". The name keeps its own case, so both cases are tested here, while the
  // extension is already in capitals.
  if ((first == 'R' || first == 'O' || first == 'r' || first == 'o') && extension.size() >= 3 &&
      IsDigit(extension[0]) && IsDigit(extension[1]) && IsDigit(extension[2])) {
    return true;
  }
  // Raw files of a job, such as "LINE1.R07".
  return extension.size() >= 3 && extension[0] == 'R' && IsDigit(extension[1]) && IsDigit(extension[2]);
}

bool IsJobCompanion(std::string_view name, std::string_view jobName) {
  return SameName(FileBaseName(name), FileBaseName(jobName));
}

bool IsFileInUse(std::string_view name, int root) {
  if (StorageIsFileOpen(name, root)) return true;
  const std::optional<int> dataRoot = ResolveStorageRoot(GetStorageRoot());
  // Both roots are compared after resolving, so two root values that lead to the same storage
  // match. A file with the open job's name on another root does not count as in use. Without a
  // data root, the open-file test above decides alone.
  if (!dataRoot || ResolveStorageRoot(root) != dataRoot) return false;
  if (IsJobOpen() && SameName(name, GetJobFileName())) return true;
  return IsRawDataFileOpen() && SameName(name, GetRawDataFileName());
}

uint64_t SumDataFileSizes(int root, bool onlyNew) {
  uint64_t sum = 0;
  StorageWalk walk;
  FileEntry entry{};
  // The step expression clears first, so the continue lines below cannot restart the walk. If the
  // first lookup fails, the sum is 0.
  for (bool first = true; StorageFindEntry(walk, entry, first, root) == kStorageOk; first = false) {
    if (entry.attributes & storage::kAttributeDirectory) continue;
    if (!IsDataOrMapFile(entry.name, true)) continue;
    if (onlyNew && !(entry.attributes & storage::kAttributeArchive)) continue;
    sum += entry.fullSize;
  }
  return sum;
}

FileManagerScreen::FileManagerScreen(int storageRoot, int, int selectRow)
    : gui::GuiDecoratedWindow(gui::GuiRect(0, 0, 239, 319), 0, gui::kFrameNone),
      storageRoot_(storageRoot),
      selectRow_(selectRow) {
  SetType(kTypeFileManager);
  const int h = gui::FontHeight(DefaultTextFont());
  const char* rootText = GetUiMessage(storageRoot_ == kStorageRootCard ? text::kSdCard : text::kInternalMemory);
  Add(new (std::nothrow) gui::GuiPrompt(4, 40 - h, rootText, 0, kRootLabelStyle, DefaultTextFont()), false);
  Add(new (std::nothrow) ShortCaption(GetUiMessage(text::kFileManager), nullptr, kCaptionStyle), false);
  infoBox_ = new gui::GuiTextBox(gui::GuiRect(4, 171, 235, 246), kInfoId, kInfoStyle, nullptr, kInfoLimit);
  // Its four lines (name, date, size, free room) fit the box in the list's
  // font, with a clear row between them in Japanese too; the larger default
  // text font would cut the last one in half.
  infoBox_->SetFont(ListRowFont());
  Add(infoBox_, false);
  struct ButtonSpec {
    TextId message;
    uint16_t id;
    gui::GuiRect rect;
  };
  const ButtonSpec buttons[] = {
      {text::kDelete, kDeleteId, gui::GuiRect(4, 248, 117, 278)},
      {text::kDeleteAll, kDeleteAllId, gui::GuiRect(121, 248, 235, 278)},
      {text::kCopy, kCopyId, gui::GuiRect(4, 281, 117, 312)},
      {text::kDone, kDoneId, gui::GuiRect(121, 281, 235, 312)},
  };
  for (const ButtonSpec& spec : buttons) {
    Add(new gui::GuiTextButton(spec.rect, GetUiMessage(spec.message), spec.id, kButtonStyle), false);
  }
  // The list is added last, in front of the buttons, so that it takes the
  // focus when the screen opens.
  list_ = new gui::GuiVerticalList(gui::GuiRect(4, 40, 235, 170), kListId, kListStyle);
  list_->SetScrollMode(gui::kScrollAutoVertical);
  Add(list_, false);
  // Has to come last, since it uses the buttons, the information box and the list made above.
  BuildList();
}

gui::GuiTextButton* FileManagerScreen::Button(uint16_t id) const {
  // The cast gives null for a missing widget or one of another kind, which is why the callers test
  // the result.
  return dynamic_cast<gui::GuiTextButton*>(Find(id, false));
}

void FileManagerScreen::EnableButtons(bool files) {
  if (gui::GuiTextButton* button = Button(kDeleteId)) button->Enable(files);
  if (gui::GuiTextButton* button = Button(kDeleteAllId)) button->Enable(files);
  // The card is where copies go, so Copy stays disabled there even when files exist.
  if (gui::GuiTextButton* button = Button(kCopyId)) button->Enable(files && storageRoot_ != kStorageRootCard);
}

void FileManagerScreen::ClearRows() {
  for (gui::GuiWidget* row : list_->Rows()) {
    // The id range comes from the size of entries_, so the rows have to go before the vector is
    // cleared. Rows outside the range are left alone, and each one taken out is deleted here.
    if (row->Id() >= kFirstRowId && row->Id() < kFirstRowId + int(entries_.size())) {
      list_->Remove(row, false);
      delete row;
    }
  }
  entries_.clear();
}

void FileManagerScreen::BuildList() {
  noFiles_ = true;
  ClearRows();
  StorageWalk walk;
  FileEntry entry{};
  bool more = true;
  // Stops at kMaxEntries accepted files; directories and other files do not count towards the
  // limit.
  for (bool first = true; int(entries_.size()) < kMaxEntries; first = false) {
    if (StorageFindEntry(walk, entry, first, storageRoot_) != kStorageOk) {
      more = false;
      break;
    }
    if (entry.attributes & storage::kAttributeDirectory) continue;
    if (!IsDataOrMapFile(entry.name, false)) continue;
    Entry stored;
    // + marks a file whose archive bit is set, - one whose bit is clear. The mark is exactly one
    // character, which is what substr(1) elsewhere relies on.
    stored.display = (entry.attributes & storage::kAttributeArchive) ? "+" : "-";
    stored.display += entry.name;
    stored.size = entry.fullSize;
    // One number for sorting: week 2300 and 1000 s give 2300 * 604800 + 1000 = 1391041000.
    stored.time = double(entry.gpsWeek) * kSecondsPerWeek + entry.gpsSeconds;
    stored.date = ShortDate(entry);
    entries_.push_back(std::move(stored));
    noFiles_ = false;
  }
  if (!more && entries_.empty()) {
    // The message goes in as an ordinary entry, so entries_ is not left empty. It carries no mark,
    // so noFiles_ must be tested before its first character is cut off.
    Entry none;
    none.display = GetUiMessage(text::kNoFiles);
    entries_.push_back(none);
  }
  EnableButtons(!noFiles_);
  // Oldest first, and files of equal time keep their directory order. Sorting has to precede the
  // making of the rows, whose ids are positions in the sorted vector.
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
  for (size_t k = 0; k < entries_.size(); ++k) {
    auto* row = new (std::nothrow)
        gui::GuiTextItem(0, 0, entries_[k].display.c_str(), uint16_t(k + kFirstRowId), kRowStyle, ListRowFont());
    if (row) list_->AddToEnd(row, false);
  }
  // After the last of six files is deleted, selectRow_ is 5 with five entries left, and the clamp
  // gives 4. It needs at least one entry, because an upper bound of -1 would lie below the lower
  // one.
  const int index = std::clamp(selectRow_, 0, int(entries_.size()) - 1);
  list_->SetSelected(index);
  // Set here directly, so that ShowFileInfo describes this row without waiting for a signal from
  // the list.
  selectedId_ = index + kFirstRowId;
  ShowFileInfo();
}

uint64_t FileManagerScreen::GetFreeSpace() const {
  uint64_t total = 0;
  uint64_t free = 0;
  GetDiskSpace(storageRoot_, total, free);
  return free;
}

std::string FileManagerScreen::RowName(int rowId) const {
  const int index = rowId - kFirstRowId;
  if (index < 0 || index >= int(entries_.size())) return std::string();
  return entries_[size_t(index)].display;
}

std::string FileManagerScreen::SelectedName() const {
  if (noFiles_) return std::string();
  const std::string display = RowName(selectedId_);
  return display.empty() ? display : display.substr(1);
}

void FileManagerScreen::ShowFileInfo() {
  const int index = selectedId_ - kFirstRowId;
  if (index < 0 || index >= int(entries_.size())) return;
  const Entry& entry = entries_[size_t(index)];
  const uint64_t free = GetFreeSpace();
  uint64_t size = entry.size;
  const std::string name = noFiles_ ? std::string() : entry.display.substr(1);
  if (!noFiles_ && FileExtension(name) == "QVJ") {
    // A job's size is summed anew, the walk counting the job file itself and its raw files R00 to
    // R99. A job of 10 KB with 300 KB in .R00 shows 310 KB; its waypoint file is left out.
    size = 0;
    StorageWalk walk;
    FileEntry found{};
    for (bool first = true; StorageFindEntry(walk, found, first, storageRoot_) == kStorageOk; first = false) {
      if (found.attributes & storage::kAttributeDirectory) continue;
      if (SameName(found.name, name) ||
          (IsJobCompanion(found.name, name) && IsJobRawExtension(FileExtension(found.name)))) {
        size += found.fullSize;
      }
    }
  }
  char tail[kInfoSize] = {};
  // The size keeps two decimals, while adding 0.5 rounds the free space to whole KB: 1536 bytes
  // show as 1.50 KB in the size line but as 2 KB in the free line.
  std::snprintf(tail, sizeof tail, "\n%s: %s\n%s: %.2lf KB\n%s: %llu KB", GetUiMessage(text::kModified),
                entry.date.c_str(), GetUiMessage(text::kSize), double(size) / 1024.0, GetUiMessage(text::kFree),
                static_cast<unsigned long long>(double(free) / 1024.0 + 0.5));
  // A name too long for the box with its lines is cut to fit, never the lines.
  const size_t room = kInfoSize - 1 - std::strlen(tail);
  const std::string shown = CutText(entry.display, room);
  std::snprintf(info_, sizeof info_, "%s%s", shown.c_str(), tail);
  infoBox_->SetText(info_);
}

// Deletes the file of one row and, for a job, its waypoint and raw files too. The result rests on
// the selected file alone: if it is in use or cannot be deleted, the companions are not touched,
// and once it is gone the answer is 1 whatever happens to them.
int FileManagerScreen::DeleteFile(int rowId) {
  const std::string display = RowName(rowId);
  if (display.size() < 2 || noFiles_) return 0;
  const std::string name = display.substr(1);
  if (IsFileInUse(name, storageRoot_)) return 0;
  if (StorageDelete(name, storageRoot_) != kStorageOk) return 0;
  if (FileExtension(name) != "QVJ") return 1;
  const std::string base(FileBaseName(name));
  StorageDelete(base + ".QVW", storageRoot_);
  // Raw files are taken in number order, .R00, .R01 and on, and the run ends at the first one that
  // is absent, in use or not deletable.
  for (int n = 0; n <= 99; ++n) {
    char raw[16];  // ".R00" to ".R99", with room for any int the compiler assumes
    std::snprintf(raw, sizeof raw, ".R%02d", n);
    const std::string rawName = base + raw;
    if (IsFileInUse(rawName, storageRoot_) || StorageDelete(rawName, storageRoot_) != kStorageOk) break;
  }
  return 1;
}

// Empties the list first, so the caller has to run BuildList afterwards to show what remains. The
// result is 1 in every case; files that stayed are counted in refused_.
int FileManagerScreen::DeleteAllFiles() {
  ClearRows();
  refused_ = 0;
  // Held over the whole walk, so that a thread taking the same lock cannot open a file between the
  // test for use and the deletion.
  CriticalSectionGuard lock(GlobalDataLock());
  StorageWalk walk;
  FileEntry entry{};
  for (bool first = true; StorageFindEntry(walk, entry, first, storageRoot_) == kStorageOk; first = false) {
    if (entry.attributes & storage::kAttributeDirectory) continue;
    if (!IsDataOrMapFile(entry.name, true)) continue;
    if (IsFileInUse(entry.name, storageRoot_) || StorageDelete(entry.name, storageRoot_) != kStorageOk) ++refused_;
  }
  return 1;
}

void FileManagerScreen::Refresh() {
  infoBox_->Invalidate();
  Invalidate();
  // Paints at once instead of leaving the marked areas for a later pass; without a desktop they
  // just stay marked.
  if (gui::GuiDesktop* desktop = Desktop()) desktop->DrawInvalid();
}

void FileManagerScreen::AskDelete() {
  const std::string name = SelectedName();
  char question[320];
  std::snprintf(question, sizeof question, GetUiMessage(text::kDeleteAreYouSure), name.c_str());
  auto* dialog = new (std::nothrow) YesNoDialog(question, GetUiMessage(text::kWarning), this, 1);
  // A dialog that could not be allocated counts as a No.
  if (!dialog || dialog->Run() != kAnswerYes) return Refresh();
  if (DeleteFile(selectedId_)) {
    // The replacement screen opens on the row number just deleted, which now holds the next file
    // in the list; if it was the last row, BuildList clamps the number.
    const int index = list_->CurrentIndex();
    Destroy();
    OpenScreen(new (std::nothrow) FileManagerScreen(storageRoot_, 0, index));
    return;
  }
  ShowMessageBox(GetUiMessage(text::kCannotDelete), GetUiMessage(text::kError), this, kBoxUntilKey);
  Refresh();
}

void FileManagerScreen::AskDeleteAll() {
  auto* dialog = new (std::nothrow) YesNoDialog(GetUiMessage(text::kDeleteAllAreYouSure), GetUiMessage(text::kWarning), this, 1);
  if (dialog && dialog->Run() == kAnswerYes) {
    DeleteAllFiles();
    // BuildList reads selectRow_, so it is reset beforehand. The list is rebuilt before the
    // warning, so refused files it can show are back in view.
    selectRow_ = 0;
    BuildList();
    if (refused_ > 0) ShowMessageBox(GetUiMessage(text::kCannotDelete), GetUiMessage(text::kError), this, kBoxUntilKey);
  }
  Refresh();
}

void FileManagerScreen::OpenCopy() {
  if (storageRoot_ == kStorageRootCard) return;
  if (!StorageRootExists(kStorageRootCard)) {
    ShowMessageBox(GetUiMessage(text::kNoSdCard), GetUiMessage(text::kError), this, kBoxUntilKey);
    return;
  }
  // The temporary string lives until the end of this statement, and the copy screen's constructor
  // takes its own copy of the name.
  OpenScreen(new (std::nothrow) CopyToSdScreen(SelectedName().c_str()));
}

uint16_t FileManagerScreen::FocusedId() const {
  gui::GuiDesktop* desktop = Desktop();
  // Climbs from the focused widget to the direct child of this screen, so a focus deeper inside
  // the list still gives kListId. The result is 0 without a desktop or when the focus lies outside
  // this screen.
  for (gui::GuiWidget* w = desktop ? desktop->Focus() : nullptr; w && w != this; w = w->Parent()) {
    if (w->Parent() == this) return w->Id();
  }
  return 0;
}

void FileManagerScreen::MoveFocus(int key) {
  // Where each arrow key leads from the list and the four buttons (0: stay).
  struct Move {
    uint16_t from;
    uint16_t left, right, up, down;
  };
  const bool card = storageRoot_ == kStorageRootCard;
  // On the card the links to the disabled Copy button are 0, so down from Delete and left from
  // Done stay put. The list has no entries for up and down.
  const Move moves[] = {
      {kListId, kDeleteId, kDeleteAllId, 0, 0},
      {kDeleteId, kListId, kDeleteAllId, kListId, uint16_t(card ? 0 : kCopyId)},
      {kDeleteAllId, kDeleteId, kListId, kListId, kDoneId},
      {kCopyId, kListId, kDoneId, kDeleteId, 0},
      {kDoneId, uint16_t(card ? 0 : kCopyId), kListId, kDeleteAllId, 0},
  };
  const uint16_t from = FocusedId();
  for (const Move& move : moves) {
    if (move.from != from) continue;
    // Whatever is not left, right or up is taken as down, so callers must pass arrow keys only.
    const uint16_t to = key == gui::kKeyLeft ? move.left
                        : key == gui::kKeyRight ? move.right
                        : key == gui::kKeyUp    ? move.up
                                                : move.down;
    gui::GuiWidget* target = to ? Find(to, false) : nullptr;
    // A target that does not accept the focus leaves it where it was.
    if (target && target->AcceptsFocus() && Desktop()) Desktop()->SetFocus(target);
    return;
  }
}

int FileManagerScreen::Message(const gui::GuiMessage& message) {
  switch (message.type) {
    case gui::kMsgFocusGained:
      Invalidate();
      Redraw();
      return gui::GuiDecoratedWindow::Message(message);
    case gui::SignalType(kListId, gui::kSignalSelect):
      // The signal's parameter is the row id, not the index, so it can be stored as it comes.
      selectedId_ = message.parameter;
      ShowFileInfo();
      Refresh();
      return 0;
    case gui::SignalType(kDeleteId, gui::kSignalClicked):
      // Tested here as well as through the disabled buttons, because the message row is no file to
      // act on.
      if (!noFiles_) AskDelete();
      return 0;
    case gui::SignalType(kDeleteAllId, gui::kSignalClicked):
      if (!noFiles_) AskDeleteAll();
      return 0;
    case gui::SignalType(kCopyId, gui::kSignalClicked):
      if (!noFiles_) OpenCopy();
      return 0;
    case gui::SignalType(kDoneId, gui::kSignalClicked):
      Destroy();
      return 0;
    case gui::kMsgKeyDown: {
      // Typed characters leave the switch for the base class, so their codes are not compared with
      // the key values below.
      if (gui::IsTypedCharacter(message)) break;
      const int key = message.parameter;
      if (key == gui::kKeyEsc) {
        Destroy();
        return 0;
      }
      if (IsGlobalKey(key) || key == gui::kKeyClose) {
        gui::GuiMessage again = message;
        // A copy of the message is queued for the parent, which handles the key after this method
        // has returned.
        again.target = Parent();
        if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) queue->Push(again);
        return 0;
      }
      if (key == gui::kKeyLeft || key == gui::kKeyRight || key == gui::kKeyUp || key == gui::kKeyDown) {
        MoveFocus(key);
        return 0;
      }
      break;
    }
    default:
      break;
  }
  return gui::GuiDecoratedWindow::Message(message);
}

}  // namespace ostrel
