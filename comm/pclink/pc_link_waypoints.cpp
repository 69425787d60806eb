/*
 * Moves waypoints between the store and the PC as sentences. Sending formats the user slots in
 * order, leaving out those that yield no sentence, and stops at the first failed send. Receiving
 * parses and checks a sentence in a temporary, copies it into a record and stores it under the
 * global data lock, replacing a waypoint of the same name or adding a new one. Additions and
 * deletions also update the name index under that lock, so store and index change together.
 */
#include "comm/pclink/pc_link_waypoints.h"

#include <cstring>
#include <string_view>

#include "comm/pclink/pc_link_commands.h"
#include "comm/pclink/pc_link_dispatch.h"
#include "comm/pclink/pc_link_sender.h"
#include "comm/pclink/pc_link_sentence.h"
#include "frame/base/critical_section.h"
#include "frame/base/unit_format_number.h"
#include "frame/base/unit_lengths.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/geoid_height.h"
#include "navigation/format/unit_format_distance.h"
#include "frame/time/gps_clock.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_icon_table.h"

namespace ostrel {
namespace {

constexpr size_t kIconCodeBytes = 8;

// Compares exactly n bytes and does not stop at a NUL, which counts as not blank. The texts here
// are fixed-length and padded with spaces.
bool IsBlank(const char* text, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (text[i] != ' ') return false;
  }
  return true;
}

// The user waypoint (slot 0..999) of that name; the engine's own slots
// are never the PC's.
bool FindUserWaypoint(const char* name, int& slot) {
  return WaypointStore::FindByName(name, slot) != 0 && slot >= 0 && slot < kUserWaypointSlots;
}

// The fields of a received WPL sentence.
struct ReceivedWaypoint {
  double latitude = 0.0;
  double longitude = 0.0;
  float altitude = 0.0f;
  char unit = '\0';
  char name[kWaypointNameLength] = {};
  char message[kWaypointMessageLength] = {};
  char icon[kIconCodeBytes] = {};
};

// Checks run on the parsed copy before the store is touched, so a refused sentence changes
// nothing.
bool ReadReceivedWaypoint(const char* fields, ReceivedWaypoint& w) {
  const PcLinkTarget targets[] = {
      PcLinkTarget::Double(w.latitude),   PcLinkTarget::Double(w.longitude),
      PcLinkTarget::Float(w.altitude),    PcLinkTarget::Char(w.unit),
      PcLinkTarget::Text(w.name, sizeof w.name), PcLinkTarget::Text(w.message, sizeof w.message),
      PcLinkTarget::Text(w.icon, sizeof w.icon),
  };
  // Six of the seven fields are enough: the icon code at the end may be missing, the message may
  // not.
  if (ParsePcLinkSentence(fields, kWaypointSentenceFormat, targets) < 6) return false;
  if (IsBlank(w.name, sizeof w.name)) return false;
  if (!PcLinkPositionHolds(w.latitude, w.longitude)) return false;
  // Has to precede the range check, whose limits are in metres: 1000 with unit F becomes about
  // 304.8. Other unit letters are taken as metres.
  if (w.unit == 'F') w.altitude = static_cast<float>(w.altitude * kMetresPerFoot);
  // The altitudes the elevation entry takes: every waypoint the device
  // sends reads back.
  return kEnteredElevations.Holds(w.altitude);
}

}  // namespace

int FormatWaypointSentence(int index, char* buffer, size_t& length) {
  length = 0;
  WaypointRecord record{};
  if (WaypointStore::Get(record, index) == 0) return 0;
  // Whole metres, halves away from zero; an altitude the reader takes is
  // never rounded onto or past its limits.
  const float altitude = record.height - GeoidHeight(record.latitude, record.longitude);
  const double sent = RoundInside(altitude, 0, kEnteredElevations);
  char message[kWaypointMessageLength];
  // The message goes out at its full fixed length, so without a stored one the buffer must be
  // filled with blanks or indeterminate bytes would be sent.
  if (WaypointMessageStore::Get(index, message) == 0) std::memset(message, ' ', sizeof message);
  // Nine values serve seven conversions, because each "%*s" takes its width from the value just
  // before the text. The order here must follow the format.
  const PcLinkValue values[] = {
      record.latitude, record.longitude, sent, static_cast<int32_t>('M'),
      static_cast<int32_t>(kWaypointNameLength), record.name,
      static_cast<int32_t>(kWaypointMessageLength), message, GetWaypointIconByIndex(record.icon),
  };
  length = FormatPcLinkSentence(buffer, kWaypointSentenceFormat, kPcLinkWpl, values);
  return 1;
}

int SendWaypoints(PcLinkState& state) {
  char sentence[kPcLinkSentenceBytes + 1];
  for (int i = 0; i < kUserWaypointSlots; ++i) {
    size_t length = 0;
    // A free slot makes no sentence and is passed over without ending the upload.
    if (FormatWaypointSentence(i, sentence, length) == 0) continue;
    if (PcLinkSendSentence(sentence, length, state, true) == 0) return kPcLinkNoReply;
  }
  return kPcLinkEnd;
}

int ParseWplSentence(const char* fields) {
  ReceivedWaypoint received;
  if (!ReadReceivedWaypoint(fields, received)) return kPcLinkUnable;
  WaypointRecord record{};
  std::memcpy(record.name, received.name, sizeof record.name);
  record.icon = static_cast<uint8_t>(GetWaypointIconIndexByCode(received.icon));
  record.latitude = received.latitude;
  record.longitude = received.longitude;
  // Still the altitude above the geoid here; StoreReceivedWaypoint adds the geoid height.
  record.height = received.altitude;
  return StoreReceivedWaypoint(record, received.message) != 0 ? kPcLinkAck : kPcLinkUnable;
}

// Modifies the caller's record: time, height and status are set here. Passing the same record
// twice would add the geoid height twice.
int StoreReceivedWaypoint(WaypointRecord& record, const char* message) {
  record.time = GpsTimeStampNow();
  record.height += GeoidHeight(record.latitude, record.longitude);
  record.status = kWaypointInUse;
  // Covers the name search, the write and the index entry, so that no other holder of the lock can
  // take the name or the slot in between.
  CriticalSectionGuard lock(GlobalDataLock());
  int slot = -1;
  if (FindUserWaypoint(record.name, slot)) {
    // The name stays in its slot, so its index entry remains right and is not touched.
    if (WaypointStore::Put(record, slot) == 0) return 0;
  } else {
    slot = WaypointStore::Add(record);
    if (slot < 0) return 0;
    char name[kWaypointNameLength];
    // The index is given the name as the store holds it in the new slot.
    WaypointStore::GetName(slot, name);
    WaypointNameIndex::Insert(name, static_cast<int16_t>(slot));
  }
  if (message != nullptr && !IsBlank(message, kWaypointMessageLength)) {
    // The length is passed explicitly, so message must point to that many readable bytes and needs
    // no NUL.
    WaypointMessageStore::Set(slot, std::string_view(message, kWaypointMessageLength));
  }
  return 1;
}

int DeleteWaypointSentence(const char* fields) {
  char name[kWaypointNameLength];
  const PcLinkTarget targets[] = {PcLinkTarget::Text(name, sizeof name)};
  if (ParsePcLinkSentence(fields, "%*s*", targets) < 1) return kPcLinkUnable;
  CriticalSectionGuard lock(GlobalDataLock());
  int slot = -1;
  // Deletion is tried only on a user slot that was found. The index entry goes only after the
  // store has agreed; otherwise a waypoint still in use by a route would stay stored but lose its
  // name entry.
  if (!FindUserWaypoint(name, slot) || WaypointStore::Delete(slot) == 0) return kPcLinkUnable;
  WaypointNameIndex::Remove(static_cast<int16_t>(slot));
  return kPcLinkAck;
}

}  // namespace ostrel
