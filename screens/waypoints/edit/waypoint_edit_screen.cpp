/*
 * Shows a stored waypoint in the shared form and writes the edits back. The constructor copies the
 * stored waypoint into the form's working record, in the display datum; the base form changes that
 * record, and Save converts it back and writes it, while stored_ keeps the values as opened. A
 * free slot leaves the form without a panel, and Save then does nothing. Save asks its questions
 * unlocked and repeats the name lookup under the global data lock before it writes.
 */
#include "screens/waypoints/edit/waypoint_edit_screen.h"

#include <cstring>
#include <string>
#include <string_view>

#include "frame/base/critical_section.h"
#include "frame/language/ui_messages.h"
#include "frame/device/memory_dat.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/earth/geoid_height.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "platform/gui/core/gui_desktop.h"
#include "screens/waypoints/edit/route_upkeep.h"
#include "screens/waypoints/edit/waypoint_edit_openers.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

// Centred where the pair of buttons would stand: its middle is x 119, that of the pair from 9 to
// 230 is 119.5.
const gui::GuiRect kSaveAloneRect(63, 284, 175, 314);

// A stored fixed-length text without its trailing blanks and NULs.
std::string Trimmed(const char* text, size_t length) {
  std::string s(text, strnlen(text, length));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

WaypointEditScreen::WaypointEditScreen(int /*mode*/, int slot, uint8_t cursorOrigin, const char* title,
                                       bool withoutView)
    : WaypointForm(title), slot_(int16_t(slot)), cursorOrigin_(cursorOrigin) {
  record_.datum = ReadSetting(setting::PrimaryDatum);
  record_.gridType = ReadSetting(setting::PrimaryGridType);
  record_.fixQuality = kFixQualityGiven;
  record_.slot = slot_;
  if (WaypointStore::Get(stored_, slot) != 0) {
    char message[kWaypointMessageLength];
    if (WaypointMessageStore::Get(slot, message) != 0) {
      CopyCut(record_.message, sizeof record_.message, Trimmed(message, sizeof message).c_str(),
              kWaypointMessageLength);
      record_.hasMessage = record_.message[0] ? 1 : 0;
    }
    // The prompt is only for show: hasMessage stays 0, so Save does not store this text as a
    // message.
    if (!record_.hasMessage)
      CopyCut(record_.message, sizeof record_.message, GetUiMessage(text::kCreateMessage), sizeof record_.message - 1);
    PositionFix& p = record_.position;
    p.latitude = stored_.latitude;
    p.longitude = stored_.longitude;
    ConvertDatum(kWgs84ToDatum, record_.datum, 1, p.latitude, p.longitude);
    p.height = stored_.height - GeoidHeight(p.latitude, p.longitude);
    record_.icon = stored_.icon;
    CopyCut(record_.name, sizeof record_.name, Trimmed(stored_.name, sizeof stored_.name).c_str(),
            kWaypointNameLength);
    BuildPanel(record_.message);
  }
  if (withoutView) {
    AddButtons(kSaveAloneRect, std::nullopt, nullptr);
  } else {
    AddButtons(kSaveRect, text::kView, &kSecondRect);
  }
}

int WaypointEditScreen::FindOtherWaypointByName(const char* name) const {
  const int slot = FindWaypointByName(name);
  // The edited waypoint's own slot counts as no match, so saving without a rename asks nothing.
  return slot != slot_ ? slot : -1;
}

void WaypointEditScreen::Save() {
  if (!panel_) return;  // the slot was free: nothing to save
  const WaypointRecord w = ToWaypointRecord(record_);
  char messageText[kNewWaypointMessageBytes + 1];
  const std::string_view message = StoredWaypointMessage(record_, messageText);
  const bool keepsMessage = record_.hasMessage != 0 && !message.empty();
  int target = slot_;
  bool messageStored = true;
  for (;;) {
    // The questions come before the lock; when the PC link changed the
    // name's waypoint meanwhile, they are asked again.
    const int other = FindOtherWaypointByName(w.name);
    if (other >= 0 && !ConfirmWaypointReplace(w, other, this)) return;
    CriticalSectionGuard lock(GlobalDataLock());
    if (FindOtherWaypointByName(w.name) != other) continue;
    // Renaming slot 4 to the name held by slot 9 writes slot 9; slot 4 keeps its old contents.
    target = other >= 0 ? other : slot_;
    WaypointStore::Put(w, target);
    if (keepsMessage) {
      messageStored = WaypointMessageStore::Set(target, message) != 0;
    } else {
      WaypointMessageStore::DeleteWaypoint(target);
    }
    WaypointNameIndex::Rebuild();
    FollowMovedWaypoint(target);
    break;
  }
  // Shown after the lock is released and before Destroy, as the box takes this screen as its
  // owner.
  if (!messageStored) ShowErrorBox(GetUiMessage(text::kMessageAreaFull), this, kBoxUntilKey);
  SaveMemoryDat();
  // The screen ends here: only the slot copied above is used from now on.
  Destroy();
  // Comes after Destroy so that the message goes to the window then on top, not to this screen.
  TellWaypointStored(target);
}

void WaypointEditScreen::SecondClicked() {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop) return;
  auto open = GetWaypointEditOpeners().mapPosition;
  if (!open) return;
  // Uses stored_, so the map shows the waypoint as it was when the screen opened, without unsaved
  // edits.
  const std::string name = Trimmed(stored_.name, sizeof stored_.name);
  if (gui::GuiWidget* screen = open(name.c_str(), float(stored_.latitude), float(stored_.longitude), cursorOrigin_))
    desktop->Add(screen, true);
}

int WaypointEditScreen::OtherKey(const gui::GuiMessage& message) {
  // Returning here keeps the menu key from the base screen's handling.
  if (message.parameter == gui::kKeyMenu) return 0;
  return WaypointForm::OtherKey(message);
}

}  // namespace ostrel
