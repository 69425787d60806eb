// The 20 routes, route 0 first: 492-byte records saved as one MEMORY.DAT
// block. Only the records and their accessor exist so far; the route
// operations come with the navigation engine.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrel {

struct RoutePointRef {
  uint16_t kind;  // 0 a stored waypoint
  int16_t waypoint;
};
static_assert(sizeof(RoutePointRef) == 4);

struct LegRecord {
  float length;       // metres
  float bearing;      // initial bearing at the start point, radians
  float backBearing;  // at the end point toward the start, radians
};
static_assert(sizeof(LegRecord) == 12);

constexpr int kRoutePoints = 31;
constexpr int kRouteLegs = 30;

struct RouteRecord {
  RoutePointRef points[kRoutePoints];
  LegRecord legs[kRouteLegs];
  int16_t legCount;
  int16_t activeLeg;  // in stored order
  uint8_t reversed;
  uint8_t inUse;
  int16_t checksum;  // WordXorChecksum over the first 245 halfwords
};
static_assert(sizeof(RouteRecord) == 492);
static_assert(offsetof(RouteRecord, legs) == 124);
static_assert(offsetof(RouteRecord, legCount) == 484);
static_assert(offsetof(RouteRecord, checksum) == 490);

constexpr int kRouteCount = 20;
using RouteRecords = std::array<RouteRecord, kRouteCount>;

// The global routes; changed under the global data lock.
RouteRecords& GetRouteRecords();

}  // namespace ostrel
