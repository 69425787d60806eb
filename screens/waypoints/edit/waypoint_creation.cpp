/*
 * Turns a working record into a stored waypoint. An init function fills the position in the
 * display datum, MakeNextWaypointName picks an unused name, and StoreNewWaypoint converts the
 * record to WGS 84 and writes the waypoint, name index and message under the global data lock.
 * Questions are asked with the lock released, so the name is looked up again once it is held. The
 * edit screen uses the same conversion, message and question functions for its own store step.
 */
#include "screens/waypoints/edit/waypoint_creation.h"

#include <cstring>
#include <string>
#include <string_view>

#include "frame/base/critical_section.h"
#include "frame/language/ui_messages.h"
#include "frame/device/memory_dat.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/geoid_height.h"
#include "frame/base/status_flags.h"
#include "navigation/format/grid_defaults.h"
#include "geodesy/grids/grid_format.h"
#include "frame/base/unit_format_number.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "frame/time/gps_clock.h"
#include "platform/gui/core/gui_widget.h"
#include "screens/waypoints/edit/route_upkeep.h"
#include "ui/dialogs/message_box.h"
#include "frame/language/text_cut.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

constexpr int kNameDigits = 3;
constexpr int kLastNameNumber = 1000;
constexpr uint32_t kFixModeNone = 0;
constexpr uint32_t kFixModeEntered = 1;
constexpr uint32_t kFixMode3d = 3;
constexpr int32_t kElevationModeFixed = 1;

// What the store step keeps of the record's name: at most 8 characters,
// cut on a character boundary, NUL-padded.
void StoredName(const char (&name)[kNewWaypointNameBytes], char (&stored)[kWaypointNameLength]) {
  // One byte longer than the name, so the copy ends in NUL even when all 12 bytes are used;
  // "LONGNAME1234" is then stored as "LONGNAME".
  char text[kNewWaypointNameBytes + 1] = {};
  std::memcpy(text, name, sizeof name);
  std::memset(stored, 0, sizeof stored);
  std::memcpy(stored, text, CutLength(text, kWaypointNameLength));
}

std::string TrimmedName(const char (&name)[kWaypointNameLength]) {
  std::string text(name, strnlen(name, sizeof name));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool AskYes(const std::string& question, TextId title, gui::GuiWidget* owner, uint8_t noInFront) {
  auto* dialog = new YesNoDialog(question.c_str(), GetUiMessage(title), owner, noInFront);
  return dialog->Run() == kAnswerYes;
}

void DestroyOwner(gui::GuiWidget* owner) {
  if (owner) owner->Destroy();
}

}  // namespace

// The returned view points into the caller's buffer, which has to outlive it; the extra byte ends
// the text when all 32 message bytes are used.
std::string_view StoredWaypointMessage(const NewWaypointRecord& record, char (&text)[kNewWaypointMessageBytes + 1]) {
  std::memset(text, 0, sizeof text);
  std::memcpy(text, record.message, sizeof record.message);
  return std::string_view(text, CutLength(text, kWaypointMessageLength));
}

WaypointRecord ToWaypointRecord(const NewWaypointRecord& record) {
  WaypointRecord w{};
  StoredName(record.name, w.name);
  w.icon = static_cast<uint8_t>(record.icon);
  double latitude = record.position.latitude;
  double longitude = record.position.longitude;
  // Converts the two local copies in place, leaving the caller's record in its own datum. The
  // geoid height below is looked up at the converted position: 100 above the geoid with a geoid
  // height of 45 is stored as 145.
  ConvertDatum(kDatumToWgs84, record.datum, 1, latitude, longitude);
  w.latitude = latitude;
  w.longitude = longitude;
  w.height = record.position.height + GeoidHeight(latitude, longitude);
  w.time = GpsTimeStampNow();
  w.status = kWaypointInUse;
  return w;
}

bool ConfirmWaypointReplace(const WaypointRecord& w, int slot, gui::GuiWidget* owner) {
  if (!AskYes(TrimmedName(w.name) + GetUiMessage(text::kAlreadyExistReplace), text::kWarning, owner, 1)) return false;
  return !WaypointStore::IsInRoute(slot) || AskYes(GetUiMessage(text::kWaypointUsedInRoute), text::kAttention, owner, 0);
}

void InitNewWaypointRecord(NewWaypointRecord& record, const MapPointDegrees* mapPoint) {
  record.datum = ReadSetting(setting::PrimaryDatum);
  record.gridType = ReadSetting(setting::PrimaryGridType);
  record.fixQuality = kFixQuality3d;
  FixHeader header{};
  const bool hasFix = GetCurrentFix(record.position, header) != 0;
  PositionFix& p = record.position;
  // A map point replaces only latitude and longitude, so with a fix the height and fix mode still
  // come from that fix and its quality is judged below.
  if (mapPoint) {
    if (!hasFix) {
      p.height = 0.0f;
      record.fixQuality = kFixQualityNone;
    }
    p.latitude = mapPoint->latitude * kDegToRad;
    p.longitude = mapPoint->longitude * kDegToRad;
  } else if (!hasFix) {
    GridDefaultRecord grid{};
    grid.position = p;
    GetGridDefaultPosition(record.gridType, kPrimaryFormatSelector, grid);
    p.latitude = grid.position.latitude;
    p.longitude = grid.position.longitude;
    p.height = 0.0f;
    record.fixQuality = kFixQualityNone;
  }
  ConvertDatum(kWgs84ToDatum, record.datum, 1, p.latitude, p.longitude);
  p.height -= GeoidHeight(p.latitude, p.longitude);
  record.hasMessage = 0;
  if (record.fixQuality != kFixQuality3d) return;
  const bool received = (StatusFlags().load() & kStatusReceiverPosition) != 0;
  if (received && p.fixMode != kFixModeNone && p.fixMode != kFixModeEntered) {
    // A fix of mode 2 counts as 3D when the elevation mode is fixed, otherwise as 2D; mode 3 is 3D
    // whatever the setting.
    const bool height3d = p.fixMode == kFixMode3d || ReadSetting(setting::ElevationMode) == kElevationModeFixed;
    record.fixQuality = height3d ? kFixQuality3d : kFixQuality2d;
  } else {
    record.fixQuality = kFixQualityNone;
  }
}

void InitNewWaypointRecordDefault(NewWaypointRecord& record) {
  record.datum = ReadSetting(setting::PrimaryDatum);
  record.gridType = ReadSetting(setting::PrimaryGridType);
  GridDefaultRecord grid{};
  grid.position = record.position;
  GetGridDefaultPosition(record.gridType, kPrimaryFormatSelector, grid);
  PositionFix& p = record.position;
  p.latitude = grid.position.latitude;
  p.longitude = grid.position.longitude;
  p.height = grid.position.height - GeoidHeight(p.latitude, p.longitude);
  ConvertDatum(kWgs84ToDatum, record.datum, 1, p.latitude, p.longitude);
  record.hasMessage = 0;
  record.fixQuality = kFixQualityGiven;
}

int MakeNextWaypointName(NewWaypointRecord& record, gui::GuiWidget* owner, const char* prefix) {
  int slot = 0;
  WaypointRecord unused{};
  while (slot < kUserWaypointSlots && WaypointStore::Get(unused, slot) != 0) ++slot;
  if (slot == kUserWaypointSlots) {
    ShowErrorBox(GetUiMessage(text::kWaypointMemoryFull), owner, kBoxUntilKey);
    return 1;
  }
  // This does not reserve the slot: StoreNewWaypoint asks the store for a slot of its own and does
  // not read this one.
  record.slot = static_cast<int16_t>(slot);
  // The prefix leaves room for the number within a prepared name.
  const size_t stem = CutLength(prefix ? prefix : "", kPreparedNameLength - kNameDigits);
  std::memset(record.name, 0, sizeof record.name);
  if (prefix) std::memcpy(record.name, prefix, stem);
  // Takes the first gap: with WPT001 and WPT003 stored, the prefix "WPT" gives a stem of 3 and the
  // name WPT002.
  for (int n = 1; n <= kLastNameNumber; ++n) {
    FormatFixedInt(n, "03", record.name + stem);
    record.name[stem + kNameDigits] = '\0';
    if (FindWaypointByName(record.name) < 0) break;
  }
  return 0;
}

int FindWaypointByName(const char* name) {
  // The index position p holds only while the index is unchanged, so the slot is read under the
  // same lock. StoreNewWaypoint calls this with the lock already held, so the lock must allow
  // nesting. After release the slot can go stale.
  CriticalSectionGuard lock(GlobalDataLock());
  int p = 0;
  if (!WaypointNameIndex::FindByPrefix(name, p, kWaypointNameLength)) return -1;
  return WaypointNameIndex::SlotAt(p);
}

int StoreNewWaypoint(const NewWaypointRecord& record, gui::GuiWidget* owner, int ask) {
  const WaypointRecord w = ToWaypointRecord(record);
  char messageText[kNewWaypointMessageBytes + 1];
  const std::string_view message = StoredWaypointMessage(record, messageText);
  const bool keepsMessage = record.hasMessage != 0 && !message.empty();
  int slot = -1;
  bool replaced = false;
  bool messageStored = true;
  for (;;) {
    // The questions are asked before the lock is taken; when the PC link
    // changed the name's waypoint meanwhile, they are asked again.
    const int existing = FindWaypointByName(w.name);
    if (existing >= 0 && ask != 0 && !ConfirmWaypointReplace(w, existing, owner)) return -1;
    // Lives for one pass of the loop: continue and break both release it, so neither a question
    // nor an error box of this function runs with the lock held.
    CriticalSectionGuard lock(GlobalDataLock());
    slot = FindWaypointByName(w.name);
    // Any change counts: the name appeared, vanished or moved to another slot since the question.
    // With ask zero the second lookup alone decides.
    if (ask != 0 && slot != existing) continue;
    replaced = slot >= 0;
    if (replaced) {
      WaypointStore::Put(w, slot);
      WaypointNameIndex::Rebuild();
    } else {
      slot = WaypointStore::Add(w);
      if (slot >= 0) WaypointNameIndex::Insert(w.name, static_cast<int16_t>(slot));
    }
    if (slot < 0) break;
    if (keepsMessage) {
      // A failure here does not undo the waypoint; its slot is still returned after the error box.
      messageStored = WaypointMessageStore::Set(slot, message) != 0;
    } else {
      // Without this a replaced waypoint would keep the message of the old one.
      WaypointMessageStore::DeleteWaypoint(slot);
    }
    if (replaced) FollowMovedWaypoint(slot);
    break;
  }
  if (slot < 0) {
    ShowErrorBox(GetUiMessage(text::kWaypointMemoryFull), owner, kBoxUntilKey);
  } else if (!messageStored) {
    ShowErrorBox(GetUiMessage(text::kMessageAreaFull), owner, kBoxUntilKey);
  }
  // Also reached when the store is full. The owner goes last because the boxes above are shown
  // over it; a caller must not use it afterwards.
  SaveMemoryDat();
  DestroyOwner(owner);
  return slot;
}

}  // namespace ostrel
