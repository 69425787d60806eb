// A ".QVW" waypoint file, read as opening a job imports it: its WPL and RTE
// lines go through the PC link's readers into empty stores.
//
// The target reads the file itself first, with a reading of the format of
// its own (it shares no code with the readers): which lines must store a
// waypoint, with which values, and which routes must result. Then:
// - every waypoint line it judges valid is stored: the last valid line of
//   each name gives the waypoint's position, height (its altitude above the
//   geoid, feet converted) and icon; its message is that of the last valid
//   line of the name with one; no waypoint is stored that no valid line
//   names, and a route is stored exactly when its sentences came complete
//   and in order over known waypoints, with the points they name;
// - the count of lines read is that of the valid WPL lines and taken RTE
//   lines.
// A line whose reading the format leaves open (a number of many digits, 60
// minutes or more, a hemisphere letter other than the two, a value a hair
// from an end of its range) is "doubtful": it may be stored or not, and when
// stored it holds its values; an icon field that cannot be unescaped leaves
// the icon unjudged; routes are only checked structurally once a doubt
// touches them.
// Then what was stored must read back: each stored waypoint, sent as the PC
// link sends it (its WPL sentence), reads into the same slot with the same
// name, icon (one outside the table as icon 0) and message and a position
// within the sentence's precision;
// the name index holds exactly the stored waypoints, in name order; every
// route in use runs over stored waypoints.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/pclink/pc_link_qvw.h"
#include "comm/pclink/pc_link_routes.h"
#include "comm/pclink/pc_link_sentence.h"
#include "comm/pclink/pc_link_waypoints.h"
#include "frame/settings/settings_store.h"
#include "geodesy/earth/geoid_height.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_icon_table.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/fuzz/support/fuzz_world.h"
#include "tests/support/maths_constants.h"

namespace {

using namespace ostrel;

// The sentence carries thousandths of a minute and whole metres.
constexpr double kAngleTolerance = 1e-6;  // radians: 0.0034 minutes
constexpr double kHeightTolerance = 1.0;  // metres

// ---- The target's own reading of a waypoint file ----

using ostrel::testing::kFoot;
using ostrel::testing::Radians;
constexpr char kEscape = 0x1B;
constexpr size_t kLongestSentence = 255;  // characters, as a PC sentence
constexpr int kNameChars = 8;
constexpr int kMessageChars = 30;
// Values this close to a limit of their range are doubtful (the readers'
// arithmetic may fall either side); numbers with more digits than these
// are doubtful too.
constexpr double kAngleMargin = 1e-9;     // radians
constexpr double kMinuteMargin = 1e-6;   // minutes
constexpr double kAltitudeMargin = 0.01;  // metres
constexpr double kLowestAltitude = -200;   // metres above the geoid
constexpr double kHighestAltitude = 60960;
constexpr double kLegMargin = 0.05;       // metres around the shortest leg
constexpr int kPlainDigits = 9;
using ostrel::testing::kEarthRadius;
// What the stores hold: a file that names more waypoints, or gives more of
// them messages, is not judged on those counts.
constexpr size_t kUserWaypoints = kUserWaypointSlots;
constexpr size_t kMessages = kWaypointMessageUsableSlots;

enum class Verdict { kRefused, kValid, kDoubtful };

Verdict Worst(Verdict a, Verdict b) {
  if (a == Verdict::kRefused || b == Verdict::kRefused) return Verdict::kRefused;
  return a == Verdict::kDoubtful || b == Verdict::kDoubtful ? Verdict::kDoubtful : Verdict::kValid;
}

// A decimal number: digits, at most one point, at least one digit.
struct Decimal {
  bool number = false;
  bool plain = false;  // few enough digits to be read alike by any reader
  int integerDigits = 0;
  double value = 0;
};

Decimal ReadDecimal(std::string_view text, bool mayHaveSign) {
  Decimal d;
  bool negative = false;
  if (mayHaveSign && !text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  auto digits = [](std::string_view s) { return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); };
  if (!digits(whole) || !digits(fraction) || whole.size() + fraction.size() == 0) return d;
  d.number = true;
  d.integerDigits = int(whole.size());
  d.plain = whole.size() <= kPlainDigits && fraction.size() <= kPlainDigits;
  d.value = std::strtod(std::string(whole.empty() ? "0" : whole).append(".").append(fraction).c_str(), nullptr);
  if (negative) d.value = -d.value;
  return d;
}

// A text field with ESC and two hex digits for a character, its first n
// characters (fewer when the field is shorter); nothing for a broken escape.
std::optional<std::string> Unescape(std::string_view field, size_t n) {
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string text;
  for (size_t i = 0; i < field.size() && text.size() < n;) {
    if (field[i] != kEscape) {
      text += field[i++];
      continue;
    }
    if (i + 2 >= field.size() || hex(field[i + 1]) < 0 || hex(field[i + 2]) < 0) return std::nullopt;
    const char c = char(hex(field[i + 1]) * 16 + hex(field[i + 2]));
    if (c == '\0') return std::nullopt;
    text += c;
    i += 3;
  }
  return text;
}

// A waypoint name as the store keeps it: 8 characters, blank-padded, then
// trailing blanks dropped (the first character always stays).
std::string NameKey(std::string name) {
  name.resize(kNameChars, ' ');
  while (name.size() > 1 && name.back() == ' ') name.pop_back();
  return name;
}

bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// ddmm.mmm (dddmm.mmm) and its hemisphere: radians.
Verdict ReadPosition(std::string_view number, std::string_view hemisphere, char positive, char negative,
                     double limitDegrees, double& radians) {
  const Decimal d = ReadDecimal(number, false);
  if (!d.number) return Verdict::kRefused;
  Verdict v = d.plain && d.integerDigits >= 1 && d.integerDigits <= 5 ? Verdict::kValid : Verdict::kDoubtful;
  const double degrees = std::floor(d.value / 100);
  const double minutes = d.value - degrees * 100;
  if (minutes > 60 - kMinuteMargin) v = Verdict::kDoubtful;
  if (hemisphere.size() != 1 || (hemisphere[0] != positive && hemisphere[0] != negative)) v = Verdict::kDoubtful;
  radians = Radians(degrees + minutes / 60);
  if (hemisphere == std::string_view(&negative, 1)) radians = -radians;
  // 90 (180) degrees itself is taken; beyond is refused, whatever else the
  // field holds.
  if (degrees == limitDegrees && minutes == 0) return v;
  const double beyond = std::fabs(radians) - Radians(limitDegrees);
  if (std::fabs(beyond) <= kAngleMargin) return Worst(v, Verdict::kDoubtful);
  return beyond > 0 ? Verdict::kRefused : v;
}

struct JudgedWaypoint {
  std::string name;  // as the store keeps it
  double latitude = 0, longitude = 0;
  double altitude = 0;  // metres above the geoid
  std::string message;  // 30 characters, blank-padded
  std::string icon;
  bool iconKnown = true;
};

Verdict ReadWaypoint(const std::vector<std::string_view>& f, JudgedWaypoint& w) {
  // Latitude, hemisphere, longitude, hemisphere, altitude, unit, name and
  // message must be there; the icon may be missing.
  if (f.size() < 8) return Verdict::kRefused;
  Verdict v = ReadPosition(f[0], f[1], 'N', 'S', 90, w.latitude);
  v = Worst(v, ReadPosition(f[2], f[3], 'E', 'W', 180, w.longitude));
  const Decimal altitude = ReadDecimal(f[4], true);
  if (!altitude.number) return Verdict::kRefused;
  if (!altitude.plain) v = Worst(v, Verdict::kDoubtful);
  w.altitude = !f[5].empty() && f[5][0] == 'F' ? altitude.value * kFoot : altitude.value;
  // The elevations the entry takes, -200 to 60960 m, both ends included:
  // an end itself is taken, a value a hair from one is doubtful.
  const bool atAnEnd = w.altitude == kLowestAltitude || w.altitude == kHighestAltitude;
  const bool nearAnEnd = std::fabs(w.altitude - kLowestAltitude) <= kAltitudeMargin ||
                         std::fabs(w.altitude - kHighestAltitude) <= kAltitudeMargin;
  if (!atAnEnd && nearAnEnd) {
    v = Worst(v, Verdict::kDoubtful);
  } else if (w.altitude < kLowestAltitude || w.altitude > kHighestAltitude) {
    v = Worst(v, Verdict::kRefused);
  }
  const std::optional<std::string> name = Unescape(f[6], kNameChars);
  const std::optional<std::string> message = Unescape(f[7], kMessageChars);
  const std::optional<std::string> icon = f.size() > 8 ? Unescape(f[8], std::string::npos) : std::string();
  // A name or message that cannot be read leaves too few fields; the icon
  // may be missing, and one that cannot be read is not judged.
  if (!name || !message) return Verdict::kRefused;
  std::string padded = *name;
  padded.resize(kNameChars, ' ');
  if (IsBlank(padded)) return Verdict::kRefused;
  w.name = NameKey(*name);
  w.message = *message;
  w.message.resize(kMessageChars, ' ');
  w.iconKnown = icon.has_value();
  w.icon = icon.value_or("");
  return v;
}

// One line of the file: the text before its first CR, LF or NUL, and its
// fields (the text between the sentence's first comma and its '*' or end,
// split at the commas). kOther for any other line, and for a WPL or RTE
// sentence that is overlong or fails its checksum.
enum class LineKind { kOther, kWaypoint, kRoute };

LineKind ReadLine(std::string_view line, std::vector<std::string_view>& fields) {
  line = line.substr(0, std::min({line.find('\r'), line.find('\n'), line.find('\0')}));
  const bool waypoint = line.starts_with("$PZTLWPL,");
  if (!waypoint && !line.starts_with("$PZTLRTE,")) return LineKind::kOther;
  if (line.size() > kLongestSentence) return LineKind::kOther;
  const size_t star = line.find('*');
  if (star != std::string_view::npos) {
    // "*hh": the XOR of the characters after the '$' (or with it), in
    // upper-case hexadecimal, ends the sentence.
    if (star + 3 != line.size()) return LineKind::kOther;
    uint8_t sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= uint8_t(line[i]);
    char digits[3], dollarDigits[3];
    std::snprintf(digits, sizeof digits, "%02X", sum);
    std::snprintf(dollarDigits, sizeof dollarDigits, "%02X", sum ^ '$');
    const std::string_view given = line.substr(star + 1);
    if (given != digits && given != dollarDigits) return LineKind::kOther;
  }
  std::string_view body = line.substr(9, star == std::string_view::npos ? std::string_view::npos : star - 9);
  fields.clear();
  for (;;) {
    const size_t comma = body.find(',');
    fields.push_back(body.substr(0, comma));
    if (comma == std::string_view::npos) break;
    body.remove_prefix(comma + 1);
  }
  return waypoint ? LineKind::kWaypoint : LineKind::kRoute;
}

// A decimal field read as the route header's: the first run of digits,
// negated when the field starts with '-'.
Verdict ReadCount(std::string_view field, long long& value) {
  const size_t first = field.find_first_of("0123456789");
  if (first == std::string_view::npos) return Verdict::kRefused;
  size_t end = first;
  while (end < field.size() && field[end] >= '0' && field[end] <= '9') ++end;
  if (end - first > kPlainDigits) return Verdict::kDoubtful;
  value = std::stoll(std::string(field.substr(first, end - first)));
  if (field[0] == '-') value = -value;
  return Verdict::kValid;
}

bool IsIconCode(std::string_view field) {
  return (field.size() == 1 || field.size() == 2) &&
         std::all_of(field.begin(), field.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

double Distance(const JudgedWaypoint& a, const JudgedWaypoint& b) {
  const double dLat = b.latitude - a.latitude, dLon = b.longitude - a.longitude;
  const double h = std::pow(std::sin(dLat / 2), 2) + std::cos(a.latitude) * std::cos(b.latitude) * std::pow(std::sin(dLon / 2), 2);
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

// What may be stored under one name: each possible waypoint (nothing
// stored is one possibility) and each possible message.
struct NameOutcome {
  std::vector<std::optional<JudgedWaypoint>> waypoints{std::nullopt};
  std::vector<std::optional<std::string>> messages{std::nullopt};
  bool Known() const { return waypoints.size() == 1; }
};

struct JudgedRoute {
  bool inUse = false;
  std::vector<std::string> points;  // names
};

// Walks the file as the readers must, keeping what the stores must hold.
class FileJudge {
 public:
  explicit FileJudge(std::string_view text) {
    for (size_t start = 0; start < text.size();) {
      const size_t end = std::min(text.find('\n', start), text.size());
      Line(text.substr(start, end - start));
      start = end + 1;
    }
    DropReception();
  }

  // Waypoint lines, then route lines: surely stored and maybe stored.
  int sureLines = 0;
  int doubtfulLines = 0;
  std::map<std::string, NameOutcome> names;
  JudgedRoute routes[kRouteCount];
  bool routesDoubtful = false;

 private:
  void Line(std::string_view line) {
    std::vector<std::string_view> fields;
    const LineKind kind = ReadLine(line, fields);
    if (kind == LineKind::kWaypoint) Waypoint(fields);
    if (kind == LineKind::kRoute) Route(fields);
  }

  void Waypoint(const std::vector<std::string_view>& fields) {
    JudgedWaypoint w;
    const Verdict v = ReadWaypoint(fields, w);
    if (v == Verdict::kRefused) return;
    NameOutcome& outcome = names[w.name];
    const bool hasMessage = !IsBlank(w.message);
    if (v == Verdict::kValid) {
      ++sureLines;
      outcome.waypoints = {w};
      if (hasMessage) outcome.messages = {w.message};
    } else {
      ++doubtfulLines;
      outcome.waypoints.push_back(w);
      if (hasMessage) outcome.messages.push_back(w.message);
    }
  }

  // The one waypoint a route point names, when it is certain.
  Verdict Point(const std::string& name, const JudgedWaypoint*& w) const {
    auto it = names.find(name);
    if (it == names.end()) return Verdict::kRefused;
    if (!it->second.Known()) return Verdict::kDoubtful;
    if (!it->second.waypoints.front()) return Verdict::kRefused;
    w = &*it->second.waypoints.front();
    return Verdict::kValid;
  }

  // The route under construction is dropped: it stays deleted.
  void DropReception() { reception_ = Reception{}; }

  void Route(const std::vector<std::string_view>& fields) {
    if (routesDoubtful) {
      ++doubtfulLines;
      return;
    }
    const Verdict v = RouteSentence(fields);
    if (v == Verdict::kValid) ++sureLines;
    if (v == Verdict::kRefused) DropReception();
    if (v == Verdict::kDoubtful) {
      routesDoubtful = true;
      ++doubtfulLines;
    }
  }

  Verdict RouteSentence(const std::vector<std::string_view>& f) {
    // Total, number, 'c' (a complete route) and the route number 1..20.
    if (f.size() < 4) return Verdict::kRefused;
    long long total = 0, number = 0, routeNumber = 0;
    const Verdict header = Worst(Worst(ReadCount(f[0], total), ReadCount(f[1], number)), ReadCount(f[3], routeNumber));
    if (header != Verdict::kValid) return header;
    const int route = int(routeNumber - 1);
    if (f[2].empty() || f[2][0] != 'c' || route < 0 || route >= kRouteCount || number < 1 || number > total) {
      return Verdict::kRefused;
    }
    if (number == 1) {
      // The route is replaced: deleted now, stored again when complete.
      reception_ = Reception{route, total, 1, {}, {}};
      routes[route] = JudgedRoute{};
    } else if (reception_.route != route || reception_.total != total || reception_.next != number) {
      return Verdict::kRefused;
    }
    // Names, each maybe followed by its icon code; an empty name ends them.
    for (size_t i = 4; i < f.size();) {
      const std::optional<std::string> name = Unescape(f[i], kNameChars);
      if (!name) return Verdict::kRefused;
      std::string padded = *name;
      padded.resize(kNameChars, ' ');
      if (IsBlank(padded)) break;
      ++i;
      if (i < f.size() && IsIconCode(f[i])) ++i;
      const JudgedWaypoint* w = nullptr;
      const Verdict known = Point(NameKey(*name), w);
      if (known != Verdict::kValid) return known;
      const Verdict leg = AddPoint(*w);
      if (leg != Verdict::kValid) return leg;
    }
    if (number == total) {
      if (reception_.points.size() > 1) routes[route] = JudgedRoute{true, reception_.points};
      reception_ = Reception{};
    } else {
      reception_.next = int(number + 1);
    }
    return Verdict::kValid;
  }

  // From the second point on, a point that differs from the one before adds
  // a leg (more than half a metre long), up to 30 legs.
  Verdict AddPoint(const JudgedWaypoint& w) {
    const std::string previous = reception_.previous;
    reception_.previous = w.name;
    if (previous.empty()) {
      reception_.points = {w.name};
      return Verdict::kValid;
    }
    if (previous == w.name || reception_.points.size() > size_t(kRouteLegs)) return Verdict::kValid;
    const JudgedWaypoint* from = nullptr;
    if (Point(previous, from) != Verdict::kValid) return Verdict::kDoubtful;
    const double length = Distance(*from, w);
    if (std::fabs(length - kShortestRouteLeg) <= kLegMargin) return Verdict::kDoubtful;
    if (length <= kShortestRouteLeg) return Verdict::kRefused;
    reception_.points.push_back(w.name);
    return Verdict::kValid;
  }

  struct Reception {
    int route = -1;
    long long total = 0;
    int next = 0;
    std::vector<std::string> points;
    std::string previous;
  };
  Reception reception_;
};

// ---- What was stored ----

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

// The geoid heights a waypoint's height may have been made with: the
// geoid's last value is kept for positions within 0.02 degree, so any
// position that near may have given it.
std::pair<double, double> GeoidRange(double latitude, double longitude) {
  constexpr double kNear = Radians(0.02);
  double low = 1e9, high = -1e9;
  for (double dLat : {-kNear, 0.0, kNear}) {
    for (double dLon : {-kNear, 0.0, kNear}) {
      ClearGeoidCache();
      const double h = GeoidHeight(latitude + dLat, longitude + dLon);
      low = std::min(low, h);
      high = std::max(high, h);
    }
  }
  ClearGeoidCache();
  return {low, high};
}

bool HeightMatches(float stored, const JudgedWaypoint& w) {
  const auto [low, high] = GeoidRange(w.latitude, w.longitude);
  const double slack = 0.05 + 1e-6 * std::fabs(w.altitude);
  return stored >= w.altitude + low - slack && stored <= w.altitude + high + slack;
}

std::string StoredName(int slot) {
  char name[kWaypointNameLength];
  if (WaypointStore::GetName(slot, name) == 0) return {};
  return std::string(name, strnlen(name, sizeof name));
}

// Every stored waypoint, message and route is one the file may give.
void CheckAgainstJudge(const FileJudge& judge, int storedLines, const std::vector<StoredWaypoint>& waypoints) {
  fuzz::Check(storedLines >= judge.sureLines && storedLines <= judge.sureLines + judge.doubtfulLines,
              "the count of lines read is that of the valid waypoint and route lines");
  size_t messages = 0;
  for (const auto& [name, outcome] : judge.names) messages += outcome.messages.size() > 1 || outcome.messages.front();
  const bool messagesFit = messages <= kMessages;

  for (const StoredWaypoint& w : waypoints) {
    fuzz::Check(judge.names.count(std::string(w.record.name, strnlen(w.record.name, kWaypointNameLength))) != 0,
                "no waypoint is stored that no valid line names");
  }
  for (const auto& [name, outcome] : judge.names) {
    int slot = -1;
    const bool stored = WaypointStore::FindByName(name.c_str(), slot) != 0 && slot < kUserWaypointSlots;
    WaypointRecord record{};
    if (stored) WaypointStore::Get(record, slot);
    bool matches = false;
    for (const std::optional<JudgedWaypoint>& w : outcome.waypoints) {
      if (!w) {
        matches = matches || !stored;
        continue;
      }
      matches = matches ||
                (stored && std::fabs(record.latitude - w->latitude) < 1e-9 && std::fabs(record.longitude - w->longitude) < 1e-9 &&
                 HeightMatches(record.height, *w) &&
                 (!w->iconKnown || record.icon == GetWaypointIconIndexByCode(w->icon.c_str())));
    }
    fuzz::Check(matches, "the waypoint of each name is that of its last valid line, with its position, height and icon");
    if (!stored || !messagesFit) continue;
    char text[kWaypointMessageLength];
    const bool hasMessage = WaypointMessageStore::Get(slot, text) != 0;
    bool messageMatches = false;
    for (const std::optional<std::string>& m : outcome.messages) {
      messageMatches = messageMatches || (m ? hasMessage && std::memcmp(text, m->data(), sizeof text) == 0 : !hasMessage);
    }
    fuzz::Check(messageMatches, "a waypoint's message is that of the last valid line of its name with one");
  }

  if (judge.routesDoubtful) return;
  for (int r = 0; r < kRouteCount; ++r) {
    const RouteRecord& route = GetRouteRecords()[r];
    const JudgedRoute& expected = judge.routes[r];
    fuzz::Check((route.inUse != 0) == expected.inUse, "a route is stored exactly when its sentences came complete and in order");
    if (!expected.inUse) continue;
    fuzz::Check(size_t(route.legCount) + 1 == expected.points.size(), "a route has the legs its sentences give");
    for (size_t p = 0; p < expected.points.size(); ++p) {
      fuzz::Check(StoredName(route.points[p].waypoint) == expected.points[p], "a route runs over the points its sentences name");
    }
  }
}

// ---- What was stored reads back ----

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
  // An icon outside the table ("zz" gives one) goes out as "a", icon 0.
  fuzz::Check(again.icon == (w.record.icon < kWaypointIconRows ? w.record.icon : 0), "the icon reads back");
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
  ClearGeoidCache();
  ResetSettingsToFactory();
  ResetRouteReception();
  WaypointStore::Validate(2);
  WaypointMessageStore::Validate(2);
  WaypointNameIndex::Rebuild();

  const std::string_view text = fuzz::AsText(data, size);
  const FileJudge judge(text);
  const int stored = ReadQvwText(text.data(), text.size());
  const std::vector<StoredWaypoint> waypoints = StoredWaypoints();
  // A file naming more waypoints than the store holds is only read.
  if (judge.names.size() <= kUserWaypoints) CheckAgainstJudge(judge, stored, waypoints);

  CheckNameIndex(waypoints);
  CheckRoutes();
  for (const StoredWaypoint& w : waypoints) CheckReadsBack(w);
  fuzz::Check(StoredWaypoints().size() == waypoints.size(), "reading back adds no waypoint");
  CheckNameIndex(waypoints);
  return 0;
}
