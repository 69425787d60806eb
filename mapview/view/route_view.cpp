#include "mapview/view/route_view.h"

#include <cmath>

#include "frame/base/critical_section.h"
#include "navigation/guidance/goto_target.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/global_grids.h"
#include "mapview/view/map_scale_ladder.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

// The map of the route view: 240 x 260 pixels above its strip, less room
// for the end points' symbols on every side.
constexpr int kViewWidth = 240, kViewHeight = 260, kSymbolRoom = 8;

struct Box {
  double south, north, west, east;
};

void Widen(Box& box, double lat, double lon) {
  if (lat < box.south) box.south = lat;
  if (lat > box.north) box.north = lat;
  // Across +-180 degrees the sense of "further west" turns round.
  if (std::abs(lon - box.west) > kPi) {
    if (lon > box.west) box.west = lon;
  } else if (lon < box.west) {
    box.west = lon;
  }
  if (std::abs(lon - box.east) > kPi) {
    if (lon < box.east) box.east = lon;
  } else if (lon > box.east) {
    box.east = lon;
  }
}

bool RouteBox(int16_t route, Box& box) {
  CriticalSectionGuard lock(GlobalDataLock());
  const RouteRecord& record = GetRouteRecords()[size_t(route)];
  if (!record.inUse || record.legCount < 1 || record.legCount > kRouteLegs) return false;
  bool started = false;
  for (int k = 0; k <= record.legCount; ++k) {
    WaypointRecord point{};
    if (!WaypointStore::Get(point, record.points[k].waypoint)) continue;
    if (!started) {
      box = Box{point.latitude, point.latitude, point.longitude, point.longitude};
      started = true;
    }
    Widen(box, point.latitude, point.longitude);
  }
  return started;
}

// The closest zoom level + 1 whose view holds an extent around a latitude.
int16_t LevelHolding(double eastWest, double northSouth, double latitude) {
  const uint16_t level = FindZoomLevelHolding(eastWest, northSouth, RadiansToDegrees(latitude),
                                              kViewWidth - 2 * kSymbolRoom, kViewHeight - 2 * kSymbolRoom);
  return int16_t(int16_t(level) + 1);
}

}  // namespace

int16_t ComputeGotoViewLevel() {
  LegRecord leg{};
  RoutePointRef from{}, to{};
  if (!GetGotoLeg(leg, from, to)) return 0;
  WaypointRecord start{};
  if (!WaypointStore::Get(start, from.waypoint)) return 0;
  const double radius = double(leg.length);
  if (!std::isfinite(radius) || radius <= 0) return 0;
  return LevelHolding(2 * radius, 2 * radius, start.latitude);
}

int16_t ComputeRouteViewCenter(int16_t route, double& centreLat, double& centreLon) {
  if (route < 0 || route >= kRouteCount) return 0;
  Box box{};
  if (!RouteBox(route, box)) return 0;
  centreLat = (box.north + box.south) / 2.0;
  centreLon = LinearInterpolate(box.west, box.east, 0.5);
  // The box as the map lays it out: degrees of longitude are as wide as at
  // the centre's latitude, so the view must hold the extents measured there.
  double span = box.east - box.west;
  if (span < 0) span += kTwoPi;
  const double ew = span * kEarthMeanRadius * std::cos(centreLat);
  const double ns = (box.north - box.south) * kEarthMeanRadius;
  return LevelHolding(ew, ns, centreLat);
}

}  // namespace ostrel
