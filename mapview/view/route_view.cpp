#include "mapview/view/route_view.h"

#include <cmath>
#include <numbers>

#include "frame/base/critical_section.h"
#include "geodesy/earth/global_grids.h"
#include "mapview/view/map_scale_ladder.h"
#include "navigation/guidance/nav_math.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

constexpr double kPi = std::numbers::pi;
// Metres per pixel of the box's extent over the map's 259 x 239 pixels.
constexpr double kPerNorthSouthPixel = 0.0038610038;
constexpr double kPerEastWestPixel = 0.0041841003;
constexpr double kScalePerMetre = 0.25;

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

double Distance(double lat1, double lon1, double lat2, double lon2) {
  float back = 0, distance = 0, bearing = 0;
  GreatCircle(lat1, lon1, lat2, lon2, back, distance, bearing);
  return distance;
}

}  // namespace

int16_t ComputeRouteViewCenter(int16_t route, double& centreLat, double& centreLon) {
  if (route < 0 || route >= kRouteCount) return 0;
  Box box{};
  if (!RouteBox(route, box)) return 0;
  const double ns = Distance(box.south, box.west, box.north, box.west);
  const double ew = Distance(box.south, box.west, box.south, box.east);
  centreLat = (box.north + box.south) / 2.0;
  centreLon = LinearInterpolate(box.west, box.east, 0.5);
  const double scale = (ns * kPerNorthSouthPixel > ew * kPerEastWestPixel ? ns : ew) * kScalePerMetre;
  return int16_t(int16_t(FindZoomLevelForScale(scale)) + 1);
}

}  // namespace ostrel
