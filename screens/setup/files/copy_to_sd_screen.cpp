/*
 * Copies job, raw, waypoint and map files from internal memory to the card, and runs the small
 * menu that starts the copying. A selection signal just records a row id; ENTER passes it to Copy,
 * which checks the room, has the files copied one by one and then replaces the file manager
 * beneath. A walk stops at the first failed copy and leaves the earlier copies on the card.
 */
#include "screens/setup/files/copy_to_sd_screen.h"

#include <new>

#include "frame/base/critical_section.h"
#include "frame/language/ui_messages.h"
#include "frame/storage/storage_entries.h"
#include "frame/storage/storage_files.h"
#include "frame/storage/storage_paths.h"
#include "frame/storage/storage_space.h"
#include "frame/texts/text_ids.h"
#include "screens/common/please_wait.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/storage/dos_attributes.h"
#include "screens/setup/files/file_manager_screen.h"
#include "screens/setup/base/setting_list_page.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"

namespace ostrel {
namespace {

const gui::GuiRect kCopyRect(46, 120, 193, 199);

}  // namespace

int CopyFileToSdCard(const char* name) {
  if (name == nullptr || *name == '\0') return 0;
  // The open job and raw files grow under this lock: the copy sees them
  // whole, and the archive bit is cleared for exactly what was copied.
  CriticalSectionGuard lock(GlobalDataLock());
  // A failed copy returns before the archive bit is cleared, so the file still counts as new next
  // time.
  if (!StorageCopy(name, kStorageRootInternal, kStorageRootCard)) return 0;
  StorageClearArchiveAttribute(name, kStorageRootInternal);
  return 1;
}

bool HasRoomOnSdCard(bool onlyNew) {
  uint64_t total = 0;
  uint64_t free = 0;
  if (!GetDiskSpace(kStorageRootCard, total, free)) return false;
  // The sum must be strictly below the free bytes; a card whose space cannot be read was already
  // refused above.
  return SumDataFileSizes(kStorageRootInternal, onlyNew) < free;
}

int CopyFilesToSdCard(const char* name, bool onlyNew) {
  const std::string job = name ? name : "";
  // "A.QVF" is copied alone, whatever onlyNew says. "A.QVJ" goes on to the walk, which takes
  // A.QVJ, A.QVW, A.R00 and so on.
  if (!job.empty() && FileExtension(job) != "QVJ") return CopyFileToSdCard(job.c_str()) ? 1 : -1;
  StorageWalk walk;
  FileEntry entry{};
  if (StorageFindEntry(walk, entry, true, kStorageRootInternal) != kStorageOk) return 0;
  int copied = 0;
  do {
    if (entry.attributes & storage::kAttributeDirectory) continue;
    if (!IsDataOrMapFile(entry.name, true)) continue;
    if (!job.empty() && !IsJobCompanion(entry.name, job)) continue;
    if (onlyNew && !(entry.attributes & storage::kAttributeArchive)) continue;
    if (!CopyFileToSdCard(entry.name)) return -1;
    ++copied;
  } while (StorageFindEntry(walk, entry, false, kStorageRootInternal) == kStorageOk);
  return copied;
}

CopyToSdScreen::CopyToSdScreen(const char* selectedName)
    : TitledListScreen(kCopyRect, GetUiMessage(text::kCopy), nullptr, true), selected_(selectedName ? selectedName : "") {
  SetCloseOnFocusLoss(1);
  list_ = MakeSettingList(client_, kListId);
  AddSettingRow(list_, text::kAllFiles, kAllFilesId);
  AddSettingRow(list_, text::kSelectedFile, kSelectedFileId);
  AddSettingRow(list_, text::kNewFiles, kNewFilesId);
  // Row 0 is the id kept_ starts with, so ENTER works before any selection signal has arrived.
  list_->SetSelected(0);
  Add(list_, false);
}

void CopyToSdScreen::Copy(uint16_t choice) {
  // Taken before Destroy, because the member belongs to the screen being given up.
  const std::string selected = selected_;
  Destroy();
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  gui::GuiWidget* manager = desktop ? desktop->TopWindow() : nullptr;
  const bool onlyNew = choice == kNewFilesId;
  // A single selected file skips this test; if it does not fit, the failed copy is reported
  // further down.
  if (choice != kSelectedFileId && !HasRoomOnSdCard(onlyNew)) {
    ShowMessageBox(GetUiMessage(text::kNotEnoughSpace), GetUiMessage(text::kError), manager, kBoxUntilKey);
    return;
  }
  gui::GuiWidget* wait = ShowPleaseWait(manager);
  const int result = CopyFilesToSdCard(choice == kSelectedFileId ? selected.c_str() : nullptr, onlyNew);
  // The wait box has to go before the top window is destroyed below, or it would be taken for the
  // file manager.
  if (wait) wait->Destroy();
  if (result < 0) ShowMessageBox(GetUiMessage(text::kCannotCopy), GetUiMessage(text::kError), manager, kBoxUntilKey);
  if (desktop && desktop->TopWindow()) desktop->TopWindow()->Destroy();
  // The new manager reads the directory again, so files just copied change their mark from + to -.
  OpenScreen(new (std::nothrow) FileManagerScreen(kStorageRootInternal, 0, 0));
}

int CopyToSdScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(kListId, gui::kSignalSelect)) {
    kept_ = uint16_t(message.parameter);
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEsc)) {
    Destroy();
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    Copy(kept_);
    return 0;
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
