/*
 * Moves waypoints, routes and the track log between a device's stores and GPX contents in memory.
 * Reading copies the stores out, turning radians into degrees and ellipsoid heights into
 * elevations above the geoid. Importing has two phases: ImportPlan turns the file's points into
 * Targets and checks routes and room, then Apply changes the stores and the session saves them.
 * Waypoints must be planned before routes, because route points find them by name through the
 * plan. Both phases share the plan's list of new waypoints and the caller's report and error.
 */
#include "desktop/gpx/device_waypoints.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "comm/pclink/pc_link_waypoints.h"
#include "desktop/common/code_page_names.h"
#include "desktop/common/tool_command_line.h"
#include "frame/base/critical_section.h"
#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/geoid_height.h"
#include "navigation/format/unit_format_distance.h"
#include "navigation/stores/nav_math.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_icon_table.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_store.h"
#include "navigation/track/track_log.h"

namespace ostrel::desktop {
namespace {

// The stores keep angles in radians and GPX uses degrees: reading multiplies by this, importing
// divides by it.
constexpr double kDegreesPerRadian = 180.0 / ostrel::kPi;
// The bytes of a text field up to its first NUL and without trailing blanks.
std::string Trimmed(const char* text, size_t n) {
  // A field filled to its last byte has no NUL, so the search for one stops at n.
  size_t length = strnlen(text, n);
  while (length > 0 && text[length - 1] == ' ') --length;
  return std::string(text, length);
}

// Heights are stored as floats: centimetres are all they hold.
double Centimetres(double metres) { return std::round(metres * 100.0) / 100.0; }

// A slot of -1 means no message is looked up, as for route points. The symbol is left empty here;
// ReadDeviceWaypoints adds it for waypoints.
GpxPoint PointOfWaypoint(const WaypointRecord& record, int slot) {
  GpxPoint point;
  point.name = Utf8OfCodePage(Trimmed(record.name, kWaypointNameLength));
  point.latitude = record.latitude * kDegreesPerRadian;
  point.longitude = record.longitude * kDegreesPerRadian;
  // The record's height is above the ellipsoid and GPX wants it above the geoid: 148.0 m with a
  // geoid height of 47.5 m goes out as 100.5 m. GeoidHeight gets the record's radians, not the
  // degrees just computed.
  point.elevation = Centimetres(double(record.height) - double(GeoidHeight(record.latitude, record.longitude)));
  char message[kWaypointMessageLength];
  if (slot >= 0 && WaypointMessageStore::Get(slot, message) != 0) {
    point.comment = Utf8OfCodePage(Trimmed(message, kWaypointMessageLength));
  }
  return point;
}

}  // namespace

// Routes count from 0 in the stores and from 1 in names: route 0 is "Route 1".
std::string DeviceRouteName(int route) { return "Route " + std::to_string(route + 1); }

// An icon without an entry in the table takes the text kDefault, so the lookup yields a name for
// such a number too.
std::string IconSymbol(int icon) {
  return EnglishUiMessage(text::kWaypointIconNames.At(icon).value_or(text::kDefault));
}

// Searches the same English names that IconSymbol writes, so an exported symbol finds its way
// back. If two icons share a name, the lower number wins.
int IconOfSymbol(const std::string& symbol) {
  for (int icon = 0; icon < kWaypointIconRows; ++icon) {
    const std::string name = IconSymbol(icon);
    // Comparing sizes first keeps std::equal from reading past the end of symbol. The casts are
    // needed because std::tolower is undefined for negative char values.
    if (name.size() == symbol.size() &&
        std::equal(name.begin(), name.end(), symbol.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      return icon;
    }
  }
  return -1;
}

GpxContents ReadDeviceWaypoints(const session::DeviceSession& device) {
  GpxContents contents;
  if (!device.HoldsStores()) return contents;
  for (int slot = 0; slot < kUserWaypointSlots; ++slot) {
    WaypointRecord record{};
    if (WaypointStore::Get(record, slot) == 0) continue;
    GpxPoint point = PointOfWaypoint(record, slot);
    point.symbol = IconSymbol(record.icon);
    contents.waypoints.push_back(std::move(point));
  }
  for (int route = 0; route < kRouteCount; ++route) {
    // A copy of the record, so the leg count stays fixed while the legs are read.
    const RouteRecord record = GetRouteRecords()[size_t(route)];
    if (record.inUse == 0) continue;
    GpxRoute gpx;
    gpx.name = DeviceRouteName(route);
    for (int j = 0; j < record.legCount; ++j) {
      LegRecord leg{};
      RoutePointRef from{}, to{};
      // A leg that cannot be read ends the route there; the points gathered so far are kept if
      // there are at least two.
      if (RouteStore::GetLeg(route, j, leg, from, to) == 0) break;
      // Each leg adds its end; the first its start too.
      WaypointRecord waypoint{};
      if (j == 0) {
        WaypointStore::Get(waypoint, from.waypoint);
        gpx.points.push_back(PointOfWaypoint(waypoint, -1));
      }
      WaypointStore::Get(waypoint, to.waypoint);
      gpx.points.push_back(PointOfWaypoint(waypoint, -1));
    }
    // A route of 3 legs gives 4 points: the start of leg 0 and the ends of legs 0, 1 and 2. A
    // route in use but without a readable leg has no points and is left out.
    if (gpx.points.size() >= 2) contents.routes.push_back(std::move(gpx));
  }
  int16_t head = 0, count = 0;
  GetTrackHeadAndCount(head, count);
  if (count > 0) {
    GpxTrack track;
    track.name = "Track log";
    // Counts back from the head, so the largest step, the oldest point, comes first: with 3 points
    // back runs 2, 1, 0. A slot that cannot be read is skipped without breaking the track.
    for (int back = count - 1; back >= 0; --back) {
      TrackPoint stored{};
      if (GetTrackPoint(stored, TrackSlotBefore(head, back)) == 0) continue;
      GpxPoint point;
      point.latitude = double(stored.latitude) * kDegreesPerRadian;
      point.longitude = double(stored.longitude) * kDegreesPerRadian;
      point.elevation = Centimetres(double(stored.height) - double(GeoidHeight(stored.latitude, stored.longitude)));
      track.points.push_back(std::move(point));
    }
    contents.tracks.push_back(std::move(track));
  }
  return contents;
}

namespace {

// A waypoint the import stores.
struct NewWaypoint {
  // Zeroed at the start, so a name shorter than its field is followed by NULs and a point without
  // an elevation has height 0.
  WaypointRecord record{};
  std::string message;  // blank-padded to the message length
  bool hasMessage = false;
  std::string name;     // the device's name, code page bytes
};

// What a point of the file stands for on the device: a new waypoint of the
// plan or a stored one.
struct Target {
  bool isNew = false;
  // An index rather than a pointer, because the list of new waypoints grows while the plan is made
  // and would move its elements.
  int index = -1;  // into the plan's new waypoints, or a slot
};

// Collects what an import would store and touches the stores only by reading until Apply. The
// first call that returns false has set the error, and the caller stops there. The report and
// error are held by reference and must outlive the plan.
class ImportPlan {
 public:
  ImportPlan(GpxImportReport& report, std::string& error) : report_(report), error_(error) {}

  // The flag routePoint affects the report alone: a route naming a waypoint of the file is normal,
  // so it is not listed as a repeat.
  bool Waypoint(const GpxPoint& point, const std::string& label, Target& target, bool routePoint = false);
  bool RoutePoint(const GpxPoint& point, const std::string& label, Target& target);
  bool CheckRoute(const GpxRoute& route, size_t index, const std::vector<Target>& targets);
  bool CheckRoom(size_t routes);
  bool Apply(const std::vector<std::vector<Target>>& routes, const std::vector<GpxRoute>& gpxRoutes);

 private:
  std::string DeviceText(const std::string& utf8, size_t limit, const std::string& what);
  bool DeviceHasName(const std::string& name, int& slot) const;
  bool NameTaken(const std::string& name) const;
  // Why a name is taken: by a stored waypoint or one of the file, how far.
  std::string OtherOfName(const std::string& name, const GpxPoint& point) const;
  void Position(const Target& target, double& latitude, double& longitude) const;

  GpxImportReport& report_;
  std::string& error_;
  CodePageConverter converter_;
  std::vector<NewWaypoint> added_;
  // Keyed by the name as the file writes it, before conversion and shortening, so route points
  // match on the full name.
  std::map<std::string, Target> byFileName_;  // the file's own names
  // The device names already given out by the plan. They are not in the store before Apply, so a
  // store lookup would miss them.
  std::set<std::string> newNames_;
};

// The text in the device's code page within limit bytes; a change is listed.
std::string ImportPlan::DeviceText(const std::string& utf8, size_t limit, const std::string& what) {
  // Conversion comes first because the limit counts bytes in the device's code page, not UTF-8
  // bytes.
  const CodePageName converted = converter_.Convert(utf8, "", "");
  std::string text = converted.text;
  bool controls = false;
  for (char& c : text) {
    // Control characters become blanks before the trimming, so a line break at the end disappears:
    // "Tap\n" becomes "Tap " and then "Tap", with both reasons listed.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ', controls = true;
  }
  const size_t first = text.find_first_not_of(' ');
  const size_t whole = text.size();
  // Trimming before the cut keeps leading blanks from using up the limit. Text of blanks alone
  // becomes empty, which the callers treat as no name or no message.
  text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
  std::string why;
  if (converted.changed) why = "written in the device's letters";
  if (controls) why += std::string(why.empty() ? "" : ", ") + "control characters made blanks";
  if (text.size() != whole) why += std::string(why.empty() ? "" : ", ") + "blanks at its ends removed";
  if (text.size() > limit) {
    // The cut can leave a blank at the new end, so the end is trimmed again: "CAMPING SITE" cut to
    // 8 is "CAMPING ", then "CAMPING".
    text.resize(limit);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    why += std::string(why.empty() ? "" : ", ") + "cut to " + std::to_string(limit) + " characters";
  }
  // Listed as soon as it is found. A caller that then stores nothing of the point must take the
  // entry back, as Waypoint does.
  if (!why.empty()) report_.changes.push_back(what + ": \"" + utf8 + "\" -> \"" + Utf8OfCodePage(text) + "\" (" + why + ")");
  return text;
}

// Looks the name up by its fixed-length key. A hit outside the user slots counts as not found, and
// slot has a meaning only when this returns true.
bool ImportPlan::DeviceHasName(const std::string& name, int& slot) const {
  char key[kWaypointNameLength];
  MakeWaypointNameKey(name.c_str(), key);
  return WaypointStore::FindByName(key, slot) != 0 && slot >= 0 && slot < kUserWaypointSlots;
}

// A name must be free both in the plan and on the device, since Apply later finds its new
// waypoints again by name.
bool ImportPlan::NameTaken(const std::string& name) const {
  int slot = -1;
  return newNames_.count(name) != 0 || DeviceHasName(name, slot);
}

// How far apart two points of one name may be and still be one waypoint:
// a position that went out and came back through GPX (or another tool)
// moves by centimetres; beyond this it is another place.
constexpr float kSamePlaceMetres = 1.0f;

// The distance in metres from a position (radians) to a point of the file.
float MetresTo(double latitude, double longitude, const GpxPoint& point) {
  float back = 0, distance = 0, bearing = 0;
  // The earth functions take radians, so the file's degrees are converted here. Of the three
  // results only the distance is used.
  GreatCircle(latitude, longitude, point.latitude / kDegreesPerRadian, point.longitude / kDegreesPerRadian, back,
              distance, bearing);
  return distance;
}

// Within kSamePlaceMetres of stored waypoint slot.
bool NearStored(int slot, const GpxPoint& point) {
  WaypointRecord record{};
  if (WaypointStore::Get(record, slot) == 0) return false;
  // The bound itself is outside: a point exactly 1 m away is another place.
  return MetresTo(record.latitude, record.longitude, point) < kSamePlaceMetres;
}

// A distance for a message: metres, or kilometres from 10 km on.
std::string DistanceText(float metres) {
  // For example 9999.4 gives "9999 m" and 12345 gives "12 km".
  return metres < 10000.0f ? std::to_string(int(std::lround(metres))) + " m"
                           : std::to_string(int(std::lround(metres / 1000.0f))) + " km";
}

// Finds or plans the waypoint for one point, in this order: a name the file gave before, a stored
// waypoint of that name at the same place, else a new waypoint under a free name. The early
// returns skip the elevation and symbol checks, since nothing of such a point is stored. False
// means the import must stop.
bool ImportPlan::Waypoint(const GpxPoint& point, const std::string& label, Target& target, bool routePoint) {
  // A name the file gave before is that waypoint where it is the same
  // place; elsewhere the point keeps its own position as a waypoint of its
  // own, under a name of its own (listed below).
  if (auto known = byFileName_.find(point.name); !point.name.empty() && known != byFileName_.end()) {
    double latitude = 0, longitude = 0;
    Position(known->second, latitude, longitude);
    if (MetresTo(latitude, longitude, point) < kSamePlaceMetres) {
      if (!routePoint) report_.existing.push_back(label + " \"" + point.name + "\": named twice in the file, stored once");
      target = known->second;
      return true;
    }
  }
  // Remembers the length of the list, so the name change that DeviceText may add can be dropped if
  // the point turns out to be stored already.
  const size_t changesBefore = report_.changes.size();
  std::string name = DeviceText(point.name, kWaypointNameLength, label + " name");
  int slot = -1;
  // Already there: the name (as given, or as an earlier import shortened
  // it) at the same place. A stored waypoint of the name elsewhere is
  // another place: this point is stored under another name.
  if (!name.empty() && DeviceHasName(name, slot) && NearStored(slot, point)) {
    report_.changes.resize(changesBefore);  // nothing of it is stored
    report_.existing.push_back(label + " \"" + point.name + "\": on the device already as \"" + Utf8OfCodePage(name) +
                               "\", not stored again");
    // Later points of this file name now resolve to the stored slot without another search.
    target = {false, slot};
    byFileName_[point.name] = target;
    return true;
  }
  // An empty name, or one that its shortening made equal to another, gets
  // a number.
  if (name.empty() || NameTaken(name)) {
    const std::string base = name.empty() ? std::string("GPX") : name;
    for (int n = 1; n < 100000; ++n) {
      const std::string suffix = (name.empty() ? "" : "~") + std::to_string(n);
      // The base is shortened to make room for the suffix: with 8 characters to a name, a taken
      // "WAYPOINT" tries "WAYPOINT" cut to 6 plus "~1", giving "WAYPOI~1". A point without a name
      // becomes "GPX1", then "GPX2".
      const std::string candidate = base.substr(0, kWaypointNameLength - std::min(suffix.size(), size_t(4))) + suffix;
      if (!NameTaken(candidate)) {
        report_.changes.push_back(label + " name: \"" + point.name + "\" -> \"" + Utf8OfCodePage(candidate) + "\" (" +
                                  (name.empty() ? "no name" : OtherOfName(name, point)) + ")");
        name = candidate;
        break;
      }
    }
  }
  NewWaypoint added;
  added.name = name;
  // Copied without a terminator: a name of full length fills the field, and the zeroed record
  // supplies the NULs after a shorter one.
  std::memcpy(added.record.name, name.data(), std::min(name.size(), size_t(kWaypointNameLength)));
  added.record.latitude = point.latitude / kDegreesPerRadian;
  added.record.longitude = point.longitude / kDegreesPerRadian;
  if (point.elevation) {
    // Checked while planning, so an elevation out of range ends the import before a store has
    // changed.
    if (!kEnteredElevations.Holds(*point.elevation)) {
      error_ = label + " \"" + point.name + "\": elevation " + std::to_string(*point.elevation) +
               " m is not one the device takes (" + std::to_string(int(kEnteredElevations.low)) + ".." +
               std::to_string(int(kEnteredElevations.high)) + " m)";
      return false;
    }
    added.record.height = float(*point.elevation);  // above the geoid; stored above the ellipsoid
  }
  if (!point.symbol.empty()) {
    const int icon = IconOfSymbol(point.symbol);
    // An unknown symbol does not stop the import: -1 becomes icon 0, and the change is listed with
    // that icon's name.
    added.record.icon = uint8_t(icon < 0 ? 0 : icon);
    if (icon < 0) {
      report_.changes.push_back(label + " \"" + point.name + "\": symbol \"" + point.symbol +
                                "\" has no icon on the device: " + IconSymbol(0));
    }
  }
  // A comment that only repeats the name (as gpsbabel writes one for a
  // waypoint without) is no message.
  const std::string comment = point.comment == point.name ? std::string() : point.comment;
  const std::string message = DeviceText(comment, kWaypointMessageLength, label + " message");
  added.hasMessage = !message.empty();
  added.message = message;
  // Padded only after hasMessage is set; once padded, an empty message could not be told from one
  // that exists.
  added.message.resize(kWaypointMessageLength, ' ');
  newNames_.insert(name);
  // The index is the list's size before the push, so the target must be made first.
  target = {true, int(added_.size())};
  added_.push_back(std::move(added));
  if (!point.name.empty()) byFileName_.emplace(point.name, target);  // the first of a name stays its
  return true;
}

// Explains a collision found by NameTaken, looking in the store first and then in the plan. The
// last return covers a name for which neither search gives a position.
std::string ImportPlan::OtherOfName(const std::string& name, const GpxPoint& point) const {
  int slot = -1;
  WaypointRecord record{};
  if (DeviceHasName(name, slot) && WaypointStore::Get(record, slot) != 0) {
    return "a stored waypoint has that name, " + DistanceText(MetresTo(record.latitude, record.longitude, point)) +
           " away";
  }
  for (size_t i = 0; i < added_.size(); ++i) {
    if (added_[i].name == name) {
      return "another waypoint of the file has that name, " +
             DistanceText(MetresTo(added_[i].record.latitude, added_[i].record.longitude, point)) + " away";
    }
  }
  return "another waypoint has that name";
}

bool ImportPlan::RoutePoint(const GpxPoint& point, const std::string& label, Target& target) {
  // A route point is the waypoint of its name at its place, else a waypoint
  // of its own.
  return Waypoint(point, label, target, true);
}

// Yields radians for both kinds of target, from the plan's record or the stored one, so routes can
// mix new and stored waypoints.
void ImportPlan::Position(const Target& target, double& latitude, double& longitude) const {
  WaypointRecord record{};
  if (target.isNew) {
    record = added_[size_t(target.index)].record;
  } else {
    WaypointStore::Get(record, target.index);
  }
  latitude = record.latitude;
  longitude = record.longitude;
}

// Checks the resolved targets, not the file's points, because a point may have been matched to a
// waypoint slightly off its own position.
bool ImportPlan::CheckRoute(const GpxRoute& route, size_t index, const std::vector<Target>& targets) {
  const std::string label = "route " + std::to_string(index + 1) + (route.name.empty() ? "" : " (\"" + route.name + "\")");
  if (targets.size() < 2 || targets.size() > size_t(kRoutePoints)) {
    error_ = label + " has " + std::to_string(targets.size()) + " points; a route on the device has 2 to " +
             std::to_string(kRoutePoints);
    return false;
  }
  // Only neighbours are compared: A, B, A is accepted, while A, B, B fails at k = 2 and is
  // reported as points 2 and 3.
  for (size_t k = 1; k < targets.size(); ++k) {
    double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
    Position(targets[k - 1], lat1, lon1);
    Position(targets[k], lat2, lon2);
    float back = 0, length = 0, bearing = 0;
    GreatCircle(lat1, lon1, lat2, lon2, back, length, bearing);
    const bool same = targets[k - 1].isNew == targets[k].isNew && targets[k - 1].index == targets[k].index;
    // The same waypoint twice is refused whatever distance is computed, and the negated comparison
    // also refuses a length that is not a number.
    if (same || !(length > kShortestRouteLeg)) {
      error_ = label + ": points " + std::to_string(k) + " and " + std::to_string(k + 1) +
               " are the same place; a leg on the device is longer than " + std::to_string(kShortestRouteLeg).substr(0, 3) +
               " m";
      return false;
    }
  }
  return true;
}

// Counts the free waypoint, message and route records against what the plan needs. It must run
// after all points are planned, since route points can add waypoints too.
bool ImportPlan::CheckRoom(size_t routes) {
  int freeWaypoints = 0;
  for (int slot = 0; slot < kUserWaypointSlots; ++slot) {
    WaypointRecord record{};
    if (WaypointStore::Get(record, slot) == 0) ++freeWaypoints;
  }
  if (added_.size() > size_t(freeWaypoints)) {
    error_ = std::to_string(added_.size()) + " new waypoints, but the device has room for " +
             std::to_string(freeWaypoints) + " more";
    return false;
  }
  const WaypointMessageStore& messages = GetWaypointMessageStore();
  const auto freeMessages = std::count(messages.ids, messages.ids + kWaypointMessageUsableSlots, kWaypointMessageFree);
  // Waypoints without a message need no message slot, so they are left out of this count.
  const auto newMessages = std::count_if(added_.begin(), added_.end(), [](const NewWaypoint& w) { return w.hasMessage; });
  if (newMessages > freeMessages) {
    error_ = std::to_string(newMessages) + " new waypoint messages, but the device has room for " +
             std::to_string(freeMessages) + " more";
    return false;
  }
  const auto freeRoutes = std::count_if(GetRouteRecords().begin(), GetRouteRecords().end(),
                                        [](const RouteRecord& r) { return r.inUse == 0; });
  if (routes > size_t(freeRoutes)) {
    error_ = std::to_string(routes) + " routes, but the device has room for " + std::to_string(freeRoutes) + " more";
    return false;
  }
  return true;
}

// Stores the waypoints first, because legs refer to them by slot. A failure returns at once
// without undoing earlier steps in the stores; the caller then skips the save, so the file is not
// written.
bool ImportPlan::Apply(const std::vector<std::vector<Target>>& routes, const std::vector<GpxRoute>& gpxRoutes) {
  // Stored as the PC link stores a received waypoint (elevation above the
  // geoid to the ellipsoid, the time of the store, the message).
  std::vector<int> slots;
  for (NewWaypoint& added : added_) {
    const char* message = added.hasMessage ? added.message.c_str() : nullptr;
    int slot = -1;
    // The store call does not give back the slot, so it is looked up by name, which works because
    // the plan kept its names unique.
    if (StoreReceivedWaypoint(added.record, message) == 0 || !DeviceHasName(added.name, slot)) {
      error_ = "the waypoint \"" + Utf8OfCodePage(added.name) + "\" could not be stored";
      return false;
    }
    // Entry i belongs to new waypoint i, which is how a Target's index becomes a slot below.
    slots.push_back(slot);
  }
  report_.waypointsAdded = int(added_.size());
  for (size_t r = 0; r < routes.size(); ++r) {
    int route = 0;
    while (route < kRouteCount && GetRouteRecords()[size_t(route)].inUse != 0) ++route;
    // With no free record left, route equals kRouteCount and built is false, so the record is not
    // touched.
    bool built = route < kRouteCount && RouteStore::ResetUnderConstruction(route) != 0;
    const auto slotOf = [&](const Target& t) { return int16_t(t.isNew ? slots[size_t(t.index)] : t.index); };
    // Each pair of neighbours makes one leg: 4 points give 3 legs. The loop stops at the first leg
    // that fails, and such a route is not committed.
    for (size_t k = 1; built && k < routes[r].size(); ++k) {
      built = RouteStore::AppendLegBetween(route, {kRoutePointWaypoint, slotOf(routes[r][k - 1])},
                                           {kRoutePointWaypoint, slotOf(routes[r][k])}) != 0;
    }
    if (!built || RouteStore::Commit(route) == 0) {
      error_ = "route " + std::to_string(r + 1) + " could not be stored";
      return false;
    }
    report_.changes.push_back("route " + std::to_string(r + 1) +
                              (gpxRoutes[r].name.empty() ? "" : " \"" + gpxRoutes[r].name + "\"") + " -> " +
                              DeviceRouteName(route) + " (routes on the device have numbers, not names)");
    ++report_.routesAdded;
  }
  return true;
}

}  // namespace

bool ImportGpx(session::DeviceSession& device, const GpxContents& contents, GpxImportReport& report,
               std::string& error) {
  // Cleared before the first check, so a refused import does not carry entries of an earlier one.
  report = {};
  if (!device.HoldsStores()) {
    error = "the stores do not hold " + device.Root().Folder().string() + "'s MEMORY.DAT";
    return false;
  }
  // Tracks do not count here: a file of tracks alone is refused, since nothing in it can be
  // stored.
  if (contents.waypoints.empty() && contents.routes.empty()) {
    error = "the file has no waypoints and no routes";
    return false;
  }
  ImportPlan plan(report, error);
  for (size_t i = 0; i < contents.waypoints.size(); ++i) {
    Target target;
    if (!plan.Waypoint(contents.waypoints[i], "waypoint " + std::to_string(i + 1), target)) return false;
  }
  std::vector<std::vector<Target>> routes;
  for (size_t r = 0; r < contents.routes.size(); ++r) {
    std::vector<Target> targets;
    const GpxRoute& route = contents.routes[r];
    for (size_t k = 0; k < route.points.size(); ++k) {
      Target target;
      const std::string label = "route " + std::to_string(r + 1) + " point " + std::to_string(k + 1);
      if (!plan.RoutePoint(route.points[k], label, target)) return false;
      targets.push_back(target);
    }
    // Checked once all points of the route are resolved and before the next route is planned, so
    // the first bad route ends the import.
    if (!plan.CheckRoute(route, r, targets)) return false;
    routes.push_back(std::move(targets));
  }
  if (!plan.CheckRoom(routes.size())) return false;
  for (size_t t = 0; t < contents.tracks.size(); ++t) {
    const GpxTrack& track = contents.tracks[t];
    report.leftOut.push_back("track " + std::to_string(t + 1) + (track.name.empty() ? "" : " \"" + track.name + "\"") +
                             " (" + std::to_string(track.points.size()) +
                             " points): not imported (the device's track log is its own)");
  }
  // Checked whole: from here on the stores change, and only a save that
  // succeeds replaces MEMORY.DAT.
  if (!plan.Apply(routes, contents.routes)) return false;
  // With nothing added the stores are unchanged and need no save, for instance when all the
  // waypoints of a file without routes are on the device already.
  if (report.waypointsAdded == 0 && report.routesAdded == 0) return true;
  // Cleared so that an old error code is not taken for a full disk if the save fails.
  errno = 0;
  if (!device.SaveStores(error)) {
    error = "MEMORY.DAT could not be written" +
            std::string(DiskIsFull(errno, device.Root().InternalFolder()) ? " (the disk is full)" : "") +
            "; the root is as it was";
    return false;
  }
  return true;
}

}  // namespace ostrel::desktop
