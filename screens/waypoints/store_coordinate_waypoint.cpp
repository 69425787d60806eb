/*
 * Turns a typed name and a position into a complete waypoint record, then puts it into the
 * waypoint store under the global data lock. A new slot also enters the name index, and a name too
 * long for the record goes to the message store under the same slot number. The record is built
 * before the lock is taken, and the store write comes first because the other two need its slot.
 */
#include "screens/waypoints/store_coordinate_waypoint.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "frame/base/critical_section.h"
#include "frame/settings/settings_store.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/earth/geoid_height.h"
#include "navigation/time/gps_clock.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

std::string_view TrimmedName(const char* name) {
  if (name == nullptr) return {};
  // The scan stops at 256 characters, so a longer or unterminated name is cut there.
  std::string_view text(name, strnlen(name, 256));
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

WaypointRecord MakeRecord(std::string_view name, double latitude, double longitude, uint8_t icon) {
  WaypointRecord record{};
  std::memset(record.name, ' ', sizeof record.name);
  std::memcpy(record.name, name.data(), std::min(name.size(), sizeof record.name));
  record.icon = icon;
  // Converts both coordinates in place, so it must precede the copies into the record and the
  // geoid height lookup, which all use the converted values.
  ConvertDatum(kDatumToWgs84, int16_t(ReadSetting(setting::PrimaryDatum)), 1, latitude, longitude);
  record.latitude = latitude;
  record.longitude = longitude;
  record.height = GeoidHeight(latitude, longitude);
  record.time = GpsTimeStampNow();
  record.status = kWaypointEntered;
  return record;
}

}  // namespace

int StoreCoordinateWaypoint(int index, const char* name, double latitude, double longitude,
                            uint8_t icon) {
  const std::string_view text = TrimmedName(name);
  const WaypointRecord record = MakeRecord(text, latitude, longitude, icon);
  CriticalSectionGuard lock(GlobalDataLock());
  int slot = index;
  if (index < 0) {
    slot = WaypointStore::Add(record);
    if (slot < 0) return -1;
    WaypointNameIndex::Insert(record.name, int16_t(slot));
  } else if (WaypointStore::Put(record, index) == 0) {
    return -1;
  }
  // With the 8-character name field, "CAMPSITE 12" is stored as "CAMPSITE", and the message gets
  // all 11 characters followed by blanks.
  if (text.size() > sizeof record.name) {
    char message[kWaypointMessageLength];
    std::memset(message, ' ', sizeof message);
    std::memcpy(message, text.data(), std::min(text.size(), sizeof message));
    WaypointMessageStore::Set(slot, std::string_view(message, sizeof message));
  }
  return slot;
}

}  // namespace ostrel
