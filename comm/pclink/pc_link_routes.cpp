/*
 * Carries routes over the PC link in both directions as numbered RTE sentences. For sending, a
 * route is copied under the global data lock and its copy is cut into sentences of two points
 * each. For receiving, ParseRteSentence checks each sentence against a RouteReception, which
 * remembers the route, the next number expected, the last point and the legs so far, and appends
 * legs to a route under construction in RouteStore. The last sentence commits that route; a
 * sentence that does not fit drops it, and the PC has to begin again with number 1.
 */
#include "comm/pclink/pc_link_routes.h"

#include <cstring>

#include "comm/pclink/pc_link_commands.h"
#include "comm/pclink/pc_link_dispatch.h"
#include "comm/pclink/pc_link_sender.h"
#include "comm/pclink/pc_link_sentence.h"
#include "frame/base/critical_section.h"
#include "navigation/stores/nav_math.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_store.h"
#include "navigation/stores/waypoint_icon_table.h"

namespace ostrel {
namespace {

// Two points a sentence: the from and to points of one leg.
constexpr char kRoutePairFormat[] = "%d%d%c%d%8s%s%8s%s*";
// The final point alone, after an even number of legs.
constexpr char kRouteFinalFormat[] = "%d%d%c%d%8s%s,,*";
constexpr char kRouteNameFormat[] = "%*s*";
constexpr char kCompleteRoute = 'c';

// The name (terminated) and icon code of a route point.
struct RoutePointText {
  char name[kWaypointNameLength + 1] = {};
  const char* icon = "";
};

RoutePointText PointText(const RouteRecord& record, int point) {
  RoutePointText text;
  const int slot = record.points[point].waypoint;
  char name[kWaypointNameLength];
  uint8_t icon = 0;
  // The stored name has no terminator, so it is copied into a zeroed array one byte longer. It
  // stays empty when the waypoint has no name to give.
  if (WaypointStore::GetName(slot, name) != 0) std::memcpy(text.name, name, sizeof name);
  WaypointStore::GetIcon(slot, icon);
  text.icon = GetWaypointIconByIndex(icon);
  return text;
}

// Sentence k of n carries the points of leg 2(k - 1), or only the final
// point when the last sentence follows an even number of legs.
size_t FormatRouteSentence(const RouteRecord& record, int route, int total, int k, char* buffer) {
  // A route of n legs has n + 1 points. With 3 legs (2 sentences) k = 1 carries points 0 and 1, k
  // = 2 points 2 and 3. With 4 legs (3 sentences) k = 3 starts at point 4, which is the last, so
  // reading first + 1 there would go past the route.
  const int legs = record.legCount;
  const int first = 2 * (k - 1);
  const int32_t routeNumber = route + 1;
  const RoutePointText from = PointText(record, first);
  if (k == total && legs % 2 == 0) {
    const PcLinkValue values[] = {total, k, static_cast<int32_t>(kCompleteRoute), routeNumber, from.name,
                                  from.icon};
    return FormatPcLinkSentence(buffer, kRouteFinalFormat, kPcLinkRte, values);
  }
  const RoutePointText to = PointText(record, first + 1);
  const PcLinkValue values[] = {total, k, static_cast<int32_t>(kCompleteRoute), routeNumber, from.name,
                                from.icon, to.name, to.icon};
  return FormatPcLinkSentence(buffer, kRoutePairFormat, kPcLinkRte, values);
}

bool CopyRouteInUse(int route, RouteRecord& record) {
  if (route < 0 || route >= kRouteCount) return false;
  // The lock covers the copy only, so the global data is not blocked while sentences go out and
  // wait for the PC. The test of legCount keeps the point indexes of FormatRouteSentence within
  // the record.
  CriticalSectionGuard lock(GlobalDataLock());
  record = GetRouteRecords()[route];
  return record.inUse != 0 && record.legCount > 0 && record.legCount <= kRouteLegs;
}

bool SendRouteRecord(const RouteRecord& record, int route, PcLinkState& state) {
  const int total = record.legCount / 2 + 1;
  char sentence[kPcLinkSentenceBytes + 1];
  for (int k = 1; k <= total; ++k) {
    const size_t length = FormatRouteSentence(record, route, total, k, sentence);
    if (PcLinkSendSentence(sentence, length, state, true) == 0) return false;
  }
  return true;
}

RouteReception& PcLinkRouteReception() {
  // One reception serves all callers of the overloads without a reception argument; file readers
  // bring their own.
  static RouteReception reception;
  return reception;
}

int FailReception(RouteReception& reception) {
  ResetRouteReception(reception);
  return kPcLinkUnable;
}

void StartReception(RouteReception& reception, int route, int total) {
  // A different route still under construction is given up first. The stored route is deleted at
  // sentence 1 already, so a reception that fails later does not bring it back.
  if (reception.route >= 0 && reception.route != route) RouteStore::ResetUnderConstruction(reception.route);
  RouteStore::Delete(route);
  RouteStore::ResetUnderConstruction(route);
  reception = RouteReception{route, total, 1, -1, 0};
}

// A point of the route: from the second point on, a point that differs
// from the previous one adds a leg, up to 30 legs.
bool AddRoutePoint(RouteReception& reception, int slot) {
  // The point is remembered even when it adds no leg. Slots 5, 5, 7 therefore give one leg, 5 to
  // 7. Points beyond the last possible leg are accepted without effect rather than failing the
  // sentence.
  const int previous = reception.previousPoint;
  reception.previousPoint = slot;
  if (previous < 0 || previous == slot || reception.legs >= kRouteLegs) return true;
  WaypointRecord a{}, b{};
  if (WaypointStore::Get(a, previous) == 0 || WaypointStore::Get(b, slot) == 0) return false;
  LegRecord leg{};
  GreatCircle(a.latitude, a.longitude, b.latitude, b.longitude, leg.backBearing, leg.length, leg.bearing);
  const RoutePointRef from{kRoutePointWaypoint, static_cast<int16_t>(previous)};
  const RoutePointRef to{kRoutePointWaypoint, static_cast<int16_t>(slot)};
  if (RouteStore::AppendLeg(reception.route, leg, from, to) == 0) return false;
  ++reception.legs;
  return true;
}

// One or two lower-case letters ending the field: an icon code (the end of
// the text counts like the '*', for file lines without a checksum).
bool IsIconCode(const char* field) {
  // Counting goes on to three so that a longer lower-case word is told from a code: "ab," passes,
  // "abc," does not.
  int letters = 0;
  while (letters < 3 && field[letters] >= 'a' && field[letters] <= 'z') ++letters;
  const char end = field[letters];
  return (letters == 1 || letters == 2) && (end == ',' || end == '*' || end == '\0');
}

// The position just behind the next comma, or at the '*' or end.
const char* NextField(const char* p) {
  while (*p != '\0' && *p != ',' && *p != '*') ++p;
  return *p == ',' ? p + 1 : p;
}

// The points of one sentence: names, each optionally followed by its icon
// code; an empty name ends the list.
bool ReadRoutePoints(const char* points, RouteReception& reception) {
  // In "HOME,a,PIER,b*" HOME is read, "a" is skipped as its icon, then PIER is read and "b"
  // skipped. NextField stops at the '*' instead of passing it, which ends the loop.
  const char* p = points;
  while (*p != '\0' && *p != '*') {
    char name[kWaypointNameLength];
    const PcLinkTarget target[] = {PcLinkTarget::Text(name, sizeof name)};
    if (ParsePcLinkSentence(p, kRouteNameFormat, target) < 1) return false;
    // The blanks must be as many as kWaypointNameLength.
    if (std::memcmp(name, "        ", sizeof name) == 0) return true;
    p = NextField(p);
    if (IsIconCode(p)) p = NextField(p);
    int slot = -1;
    // An unknown name, or one found outside the user waypoints, fails the whole route, not just
    // this point.
    if (WaypointStore::FindByName(name, slot) == 0 || slot >= kUserWaypointSlots) return false;
    if (!AddRoutePoint(reception, slot)) return false;
  }
  return true;
}

void FinishReception(RouteReception& reception) {
  // The first leg is made active only after a successful commit. The reception is emptied in
  // either case, so the next sentence accepted is a number 1.
  if (reception.legs > 0 && RouteStore::Commit(reception.route) != 0) {
    RouteStore::SetActiveLeg(reception.route, 0);
  }
  reception = RouteReception{};
}

}  // namespace

int SendRoute(int route, PcLinkState& state) {
  RouteRecord record{};
  if (!CopyRouteInUse(route, record)) return kPcLinkUnable;
  return SendRouteRecord(record, route, state) ? kPcLinkAck : kPcLinkUnable;
}

int SendRoutes(PcLinkState& state) {
  // Each route is copied just before it is sent, so a change made during the transfer still shows
  // in the routes to come. The first sentence that fails ends the whole transfer.
  for (int route = 0; route < kRouteCount; ++route) {
    RouteRecord record{};
    if (!CopyRouteInUse(route, record)) continue;
    if (!SendRouteRecord(record, route, state)) return kPcLinkNoReply;
  }
  return kPcLinkEnd;
}

int ParseRteSentence(const char* fields) { return ParseRteSentence(fields, PcLinkRouteReception()); }

int ParseRteSentence(const char* fields, RouteReception& reception) {
  if (fields == nullptr) return kPcLinkUnable;
  // Held for the whole sentence, so the waypoints found by name cannot change before their legs
  // are stored. FailReception takes the same lock again through ResetRouteReception, so it must be
  // re-entrant.
  CriticalSectionGuard lock(GlobalDataLock());
  int32_t total = 0, number = 0, routeNumber = 0;
  char type = '\0';
  const PcLinkTarget header[] = {PcLinkTarget::Int32(total), PcLinkTarget::Int32(number),
                                 PcLinkTarget::Char(type), PcLinkTarget::Int32(routeNumber)};
  const int read = ParsePcLinkSentence(fields, kRouteSentenceReadFormat, header);
  const int route = routeNumber - 1;
  // The PC counts routes from 1, the store from 0. The two tests of number also rule out a total
  // of 0 or less.
  if (read < 4 || type != kCompleteRoute || route < 0 || route >= kRouteCount || number < 1 || number > total) {
    return FailReception(reception);
  }
  // Number 1 starts afresh at any time. Others must continue the same route with the same total:
  // after 1 of 3 only 2 of 3 fits, and a repeated or skipped number drops the route.
  if (number == 1) {
    StartReception(reception, route, total);
  } else if (reception.route != route || reception.total != total || reception.nextNumber != number) {
    return FailReception(reception);
  }
  // Skips the four header fields, so reading starts at the first point name.
  if (!ReadRoutePoints(fields + FieldOffset(fields, 4), reception)) return FailReception(reception);
  if (number == total) {
    FinishReception(reception);
  } else {
    reception.nextNumber = number + 1;
  }
  return kPcLinkAck;
}

void ResetRouteReception(RouteReception& reception) {
  CriticalSectionGuard lock(GlobalDataLock());
  if (reception.route >= 0) RouteStore::ResetUnderConstruction(reception.route);
  reception = RouteReception{};
}

void ResetRouteReception() { ResetRouteReception(PcLinkRouteReception()); }

int DeleteRouteSentence(const char* fields) {
  int32_t route = -1;
  const PcLinkTarget target[] = {PcLinkTarget::Int32(route)};
  // Here the number is used as the store's index directly, so 0 is the first route, while RTE
  // sentences call it 1. The initial -1 is refused like any number out of range.
  if (ParsePcLinkSentence(fields, "%d*", target) < 1 || route < 0 || route >= kRouteCount) {
    return kPcLinkUnable;
  }
  CriticalSectionGuard lock(GlobalDataLock());
  if (GetRouteRecords()[route].inUse == 0) return kPcLinkUnable;
  return RouteStore::Delete(route) != 0 ? kPcLinkAck : kPcLinkUnable;
}

}  // namespace ostrel
