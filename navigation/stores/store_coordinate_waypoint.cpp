/*
 * Turns a title and a position into a complete waypoint record, then stores it under the global
 * data lock in a new or a given slot. A new slot also enters the name index, and a title too long
 * for the name goes to the message store as well. The record is finished before the lock is taken,
 * and the lock then covers slot, index and message together.
 */
#include "navigation/stores/store_coordinate_waypoint.h"

#include <cstring>
#include <string_view>

#include "frame/base/critical_section.h"
#include "frame/settings/settings_store.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/earth/geoid_height.h"
#include "frame/time/gps_clock.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

std::string_view TrimmedTitle(const char* title) {
  // A null title is treated as empty and gives an all-blank name.
  if (title == nullptr) return {};
  std::string_view text(title);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The first `width` bytes of the title, cut on a character boundary and
// blank-padded.
void PaddedCut(std::string_view title, char* out, size_t width) {
  // CutLength needs a terminated string, which a view does not guarantee, hence the copy.
  const std::string text(title);
  std::memset(out, ' ', width);
  std::memcpy(out, text.data(), CutLength(text.c_str(), width));
}

WaypointRecord MakeRecord(std::string_view title, double latitude, double longitude, uint8_t icon) {
  WaypointRecord record{};
  PaddedCut(title, record.name, sizeof record.name);
  record.icon = icon;
  // Converts the two parameters in place, so it must come before they are stored and before the
  // geoid height is looked up.
  ConvertDatum(kDatumToWgs84, ReadSetting(setting::PrimaryDatum), 1, latitude, longitude);
  record.latitude = latitude;
  record.longitude = longitude;
  record.height = GeoidHeight(latitude, longitude);
  record.time = GpsTimeStampNow();
  record.status = kWaypointEntered;
  return record;
}

}  // namespace

int StoreCoordinateWaypointWithIcon(int slot, double latitude, double longitude, const char* title, uint8_t icon) {
  const std::string_view text = TrimmedTitle(title);
  const WaypointRecord record = MakeRecord(text, latitude, longitude, icon);
  CriticalSectionGuard lock(GlobalDataLock());
  if (slot < 0) {
    // The store adds every new waypoint as an ordinary one; the slot then
    // gets the record again, marked as stored from coordinates.
    slot = WaypointStore::Add(record);
    if (slot < 0) return -1;
    WaypointStore::Put(record, slot);
    WaypointNameIndex::Insert(record.name, int16_t(slot));
  } else if (WaypointStore::Put(record, slot) == 0) {
    // Returning here leaves the slot's message alone when the record could not be written.
    return -1;
  }
  // "Old Harbour East" has 16 characters, so the name becomes "Old Harb" and the whole title,
  // padded with blanks, becomes the message.
  if (text.size() > sizeof record.name) {
    char message[kWaypointMessageLength];
    PaddedCut(text, message, sizeof message);
    WaypointMessageStore::Set(slot, std::string_view(message, sizeof message));
  }
  return slot;
}

int StoreCoordinateWaypoint(int slot, double latitude, double longitude, const char* title) {
  return StoreCoordinateWaypointWithIcon(slot, latitude, longitude, title, 0);
}

}  // namespace ostrel
