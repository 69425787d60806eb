// A ".QVW" waypoint file, read as opening a job imports it: its WPL and RTE
// lines go through the PC link's readers into empty stores. Then what was
// stored must read back: each stored waypoint, sent as the PC link sends it
// (its WPL sentence), reads into the same slot with the same name, icon and
// message and a position within the sentence's precision; the name index
// holds exactly the stored waypoints, in name order; every route in use runs
// over stored waypoints.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "comm/pclink/pc_link_qvw.h"
#include "comm/pclink/pc_link_routes.h"
#include "comm/pclink/pc_link_sentence.h"
#include "comm/pclink/pc_link_waypoints.h"
#include "frame/settings/settings_store.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel;

// The sentence carries thousandths of a minute and whole metres.
constexpr double kAngleTolerance = 1e-6;  // radians: 0.0034 minutes
constexpr double kHeightTolerance = 1.0;  // metres

struct StoredWaypoint {
  int slot;
  WaypointRecord record;
  bool hasMessage;
  char message[kWaypointMessageLength];
};

std::vector<StoredWaypoint> StoredWaypoints() {
  std::vector<StoredWaypoint> stored;
  for (int slot = 0; slot < kUserWaypointSlots; ++slot) {
    StoredWaypoint w{};
    w.slot = slot;
    if (WaypointStore::Get(w.record, slot) == 0) continue;
    w.hasMessage = WaypointMessageStore::Get(slot, w.message) != 0;
    stored.push_back(w);
  }
  return stored;
}

void CheckNameIndex(const std::vector<StoredWaypoint>& stored) {
  std::vector<int16_t> indexed = WaypointNameIndex::Slots();
  for (size_t p = 1; p < indexed.size(); ++p) {
    char before[kWaypointNameLength], after[kWaypointNameLength];
    fuzz::Check(WaypointStore::GetName(indexed[p - 1], before) != 0 && WaypointStore::GetName(indexed[p], after) != 0,
                "the name index holds stored waypoints only");
    fuzz::Check(std::memcmp(before, after, kWaypointNameLength) <= 0, "the name index is in name order");
  }
  std::sort(indexed.begin(), indexed.end());
  fuzz::Check(indexed.size() == stored.size(), "the name index holds every stored waypoint once");
  for (size_t i = 0; i < stored.size(); ++i)
    fuzz::Check(indexed[i] == stored[i].slot, "the name index holds every stored waypoint once");
}

void CheckRoutes() {
  for (const RouteRecord& route : GetRouteRecords()) {
    if (route.inUse == 0) continue;
    fuzz::Check(route.legCount >= 1 && route.legCount <= kRouteLegs, "a route in use has 1 to 30 legs");
    for (int p = 0; p <= route.legCount; ++p) {
      WaypointRecord point{};
      fuzz::Check(route.points[p].kind == kRoutePointWaypoint && WaypointStore::Get(point, route.points[p].waypoint) != 0,
                  "a route runs over stored waypoints");
    }
  }
}

// The waypoint's own sentence, read back as a line of a file.
void CheckReadsBack(const StoredWaypoint& w) {
  char sentence[kPcLinkSentenceBytes + 1] = {};
  size_t length = 0;
  fuzz::Check(FormatWaypointSentence(w.slot, sentence, length) == 1, "a stored waypoint has its sentence");
  QvwReader reader;
  BeginQvwFile(reader);
  const QvwLineResult result = ReadQvwLine(reader, sentence, length);
  EndQvwFile(reader);
  fuzz::Check(result == QvwLineResult::kStored, "a stored waypoint's sentence is stored again");

  int slot = -1;
  fuzz::Check(WaypointStore::FindByName(w.record.name, slot) != 0 && slot == w.slot,
              "the sentence goes back into the waypoint's slot");
  WaypointRecord again{};
  WaypointStore::Get(again, w.slot);
  fuzz::Check(std::memcmp(again.name, w.record.name, kWaypointNameLength) == 0, "the name reads back");
  fuzz::Check(again.icon == w.record.icon, "the icon reads back");
  fuzz::Check(std::fabs(again.latitude - w.record.latitude) < kAngleTolerance &&
                  std::fabs(again.longitude - w.record.longitude) < kAngleTolerance,
              "the position reads back");
  fuzz::Check(std::fabs(double(again.height) - double(w.record.height)) <= kHeightTolerance,
              "the height reads back");
  char message[kWaypointMessageLength];
  const bool hasMessage = WaypointMessageStore::Get(w.slot, message) != 0;
  fuzz::Check(hasMessage == w.hasMessage &&
                  (!hasMessage || std::memcmp(message, w.message, kWaypointMessageLength) == 0),
              "the message reads back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::World();
  ResetSettingsToFactory();
  ResetRouteReception();
  WaypointStore::Validate(2);
  WaypointMessageStore::Validate(2);
  WaypointNameIndex::Rebuild();

  const std::string_view text = fuzz::AsText(data, size);
  const int stored = ReadQvwText(text.data(), text.size());
  fuzz::Check(stored >= 0 && size_t(stored) <= size_t(std::count(text.begin(), text.end(), '\n')) + 1,
              "no more lines stored than the file has");

  const std::vector<StoredWaypoint> waypoints = StoredWaypoints();
  CheckNameIndex(waypoints);
  CheckRoutes();
  for (const StoredWaypoint& w : waypoints) CheckReadsBack(w);
  fuzz::Check(StoredWaypoints().size() == waypoints.size(), "reading back adds no waypoint");
  CheckNameIndex(waypoints);
  return 0;
}
