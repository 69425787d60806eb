/*
 * Checks the two short names typed at the start of data collection and moves on to the next
 * screen. Both dialogs pass ENTER and OK to their Accept, which runs the text through
 * CheckEntryName and acts only on a valid result; other messages go to the base dialog. A job name
 * is also tested against the files in storage before it is set, while a site ID is written to the
 * settings before the reference station mode starts.
 */
#include "screens/gis/start/job_entry_screens.h"

#include <cstring>

#include "frame/language/message_format.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/storage/storage_files.h"
#include "frame/device/data_storage_root.h"
#include "frame/texts/text_ids.h"
#include "gis/job/job_file.h"
#include "gis/raw/raw_recording.h"
#include "screens/gis/feature/gis_screen_common.h"
#include "screens/gis/start/job_file_list_screen.h"
#include "platform/gui/core/gui_desktop.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "screens/nav/pages/nav_page_screen.h"

namespace ostrel {
namespace {

constexpr gui::MessageType kOkClicked = gui::SignalType(gui::kIdOk, gui::kSignalClicked);
constexpr int32_t kSatellitePageIndex = 0;

// Plain range tests do not depend on the locale, and a byte outside ASCII fails all three.
bool IsAsciiLetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// ENTER (not a typed character) or the OK button.
bool IsAccept(const gui::GuiMessage& message) {
  if (message.type == kOkClicked) return true;
  return gui::IsKeyPressed(message, gui::kKeyEnter);
}

// Puts the focus back on the entry after a refusal, so the user can correct the text at once.
void FocusField(TextEntryDialog* dialog) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (desktop && dialog->EditField()->AcceptsFocus()) desktop->SetFocus(dialog->EditField());
}

// The proposed name is set as the job name and read back, which happens while the dialog is still
// being constructed.
std::string FreeJobName() {
  SetJobName(MakeNewJobName());
  return GetJobName();
}

}  // namespace

// The trailing '_' goes before the empty test and the cut: "_" counts as empty, "AB_" gives "AB",
// and "A__" keeps one '_' and is invalid. Characters past maxLength are dropped before the letters
// are checked, so they cannot make a name invalid; a negative maxLength sets no limit.
EntryNameCheck CheckEntryName(const char* text, int maxLength, std::string& name) {
  std::string entered = text ? text : "";
  if (!entered.empty() && entered.back() == '_') entered.pop_back();
  if (entered.empty()) return EntryNameCheck::kEmpty;
  if (maxLength >= 0 && entered.size() > size_t(maxLength)) entered.resize(size_t(maxLength));
  for (char c : entered) {
    if (!IsAsciiLetterOrDigit(c)) return EntryNameCheck::kInvalid;
  }
  name = entered;
  return EntryNameCheck::kValid;
}

// ---- JobNameScreen ----------------------------------------------------------

JobNameScreen::JobNameScreen() : TextEntryDialog(GetUiMessage(text::kJobName), kMaxLength, FreeJobName().c_str(), nullptr) {}

void JobNameScreen::Accept() {
  std::string name;
  switch (CheckEntryName(Text(), kMaxLength, name)) {
    case EntryNameCheck::kEmpty:
      return;
    case EntryNameCheck::kInvalid:
      ShowMessageBox(GetUiMessage(text::kInvalidName), GetUiMessage(text::kError), this, kBoxUntilKey);
      FocusField(this);
      return;
    case EntryNameCheck::kValid:
      break;
  }
  const std::string fileName = name + ".QVJ";
  // Opening for reading serves as the existence test; the handle is needed for nothing else and is
  // closed straight away.
  if (StorageFile* existing = StorageOpenRead(fileName, GetStorageRoot())) {
    StorageClose(existing);
    char text[64];
    FormatText(text, GetUiMessage(text::kAlreadyExists), {fileName.c_str()});
    ShowMessageBox(text, GetUiMessage(text::kAttention), this, kBoxUntilKey);
    FocusField(this);
    return;
  }
  SetJobName(name);
  Destroy();
  // The second argument asks for feature libraries instead of jobs; the new job's name is already
  // set when that list opens.
  OpenScreen(new JobFileListScreen(GetUiMessage(text::kFeatureLibrary), true));
}

int JobNameScreen::Message(const gui::GuiMessage& message) {
  if (IsAccept(message)) {
    Accept();
    return 0;
  }
  return TextEntryDialog::Message(message);
}

// ---- SiteIdScreen -----------------------------------------------------------

SiteIdScreen::SiteIdScreen()
    : TextEntryDialog(GetUiMessage(text::kJobSiteId), kMaxLength, ReadSettingText(setting::SurveySiteId).c_str(), nullptr) {}

void SiteIdScreen::Accept() {
  std::string site;
  switch (CheckEntryName(Text(), kMaxLength, site)) {
    case EntryNameCheck::kEmpty:
      return;
    case EntryNameCheck::kInvalid:
      FocusField(this);
      return;
    case EntryNameCheck::kValid:
      break;
  }
  // Both settings are in place before the mode is entered, so whatever it reads from them is the
  // new ID.
  WriteSettingText(setting::SurveySiteId, site);
  WriteSettingText(setting::RawDataSiteName, site);
  EnterReferenceStationMode();
  // This dialog has to leave first, otherwise the top window examined below would be the dialog
  // itself and not the page beneath.
  Destroy();
  // The page data collection was started from gives way to the satellite
  // status page; any other window beneath stays.
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) {
    if (auto* page = dynamic_cast<NavPageScreen*>(desktop->TopWindow())) page->Destroy();
  }
  // The stored page index and the page created next come from the same constant, so the setting
  // agrees with what is on screen.
  WriteSetting(setting::NavPageIndex, kSatellitePageIndex);
  OpenScreen(CreateNavigationPage(kSatellitePageIndex));
}

int SiteIdScreen::Message(const gui::GuiMessage& message) {
  if (IsAccept(message)) {
    Accept();
    return 0;
  }
  return TextEntryDialog::Message(message);
}

}  // namespace ostrel
