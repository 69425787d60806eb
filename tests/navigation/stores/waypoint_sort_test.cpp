// Waypoints sorted by distance: an empty store, a known order, a full store
// checked against GeographicLib's great circles, and the current-fix form.
#include "navigation/stores/waypoint_sort.h"

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/settings/settings_store.h"
#include "geodesy/datums/geodesy_constants.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/stores/nav_math.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

constexpr uint16_t kUntouched = 0xBEEF;

class WaypointSortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    WaypointStore::Validate(2);
    WaypointMessageStore::Validate(2);
    InitNavigationState(2);
    ids_.assign(kWaypointNameIndexCapacity, kUntouched);
  }
  void TearDown() override {
    WaypointStore::Validate(2);
    InitNavigationState(2);
  }

  // Stores a waypoint in slot i at latitude/longitude in degrees.
  static void AddWaypoint(int i, const char* name, double latDeg, double lonDeg) {
    WaypointRecord record{};
    std::copy_n(name, std::min<size_t>(std::strlen(name), kWaypointNameLength), record.name);
    record.latitude = latDeg * kDegToRad;
    record.longitude = lonDeg * kDegToRad;
    record.status = kWaypointInUse;
    ASSERT_EQ(WaypointStore::Put(record, i), 1);
  }

  std::vector<uint16_t> ids_;
};

TEST_F(WaypointSortTest, EmptyStoreGivesZeroAndLeavesTheList) {
  EXPECT_EQ(SortWaypoints(0.1, 0.2, 0, ids_.data()), 0);
  EXPECT_TRUE(std::all_of(ids_.begin(), ids_.end(), [](uint16_t id) { return id == kUntouched; }));
}

TEST_F(WaypointSortTest, NearestFirstWhateverTheNameOrder) {
  // Names in the opposite order of the distances from (10 N, 20 E).
  AddWaypoint(4, "A", 10.0, 24.0);
  AddWaypoint(7, "B", 13.0, 20.0);
  AddWaypoint(1, "C", 10.0, 22.0);
  AddWaypoint(9, "D", 9.0, 20.0);
  AddWaypoint(0, "E", 10.0, 20.001);
  WaypointNameIndex::Rebuild();
  ASSERT_EQ(SortWaypoints(10.0 * kDegToRad, 20.0 * kDegToRad, 0, ids_.data()), 1);
  const std::vector<uint16_t> expected = {0, 9, 1, 7, 4};
  EXPECT_EQ(std::vector<uint16_t>(ids_.begin(), ids_.begin() + 5), expected);
  EXPECT_EQ(ids_[5], kUntouched);  // nothing beyond the count
}

// A full store of 1000 waypoints spread over the globe: the result is a
// permutation of the stored ids whose great-circle distances never fall.
TEST_F(WaypointSortTest, FullStoreInDistanceOrder) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) / double(1 << 24);
  };
  for (int i = 0; i < kUserWaypointSlots; ++i) {
    char name[9];
    std::snprintf(name, sizeof name, "W%07d", (i * 7919) % 10000000);
    AddWaypoint(i, name, std::asin(2 * next() - 1) / kDegToRad, 360 * next() - 180);
  }
  WaypointNameIndex::Rebuild();
  ASSERT_EQ(WaypointNameIndex::Count(), kUserWaypointSlots);
  const double lat0 = 47.3, lon0 = 8.5;
  ASSERT_EQ(SortWaypoints(lat0 * kDegToRad, lon0 * kDegToRad, 0, ids_.data()), 1);

  std::vector<uint16_t> sorted(ids_);
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < kUserWaypointSlots; ++i) ASSERT_EQ(sorted[i], i);

  const GeographicLib::Geodesic sphere(testing::kEarthRadius, 0);
  double previous = -1;
  for (uint16_t id : ids_) {
    WaypointRecord record{};
    ASSERT_EQ(WaypointStore::Get(record, id), 1);
    double metres = 0;
    sphere.Inverse(lat0, lon0, record.latitude / kDegToRad, record.longitude / kDegToRad, metres);
    EXPECT_GE(metres, previous - 20.0) << id;  // f32 keys: ties within metres may swap
    previous = std::max(previous, metres);
  }
}

TEST_F(WaypointSortTest, AroundTheCurrentFix) {
  AddWaypoint(2, "FAR", 50.0, 10.0);
  AddWaypoint(3, "NEAR", 40.0, 10.0);
  WaypointNameIndex::Rebuild();
  EXPECT_EQ(SortWaypointsNearFix(0, ids_.data()), 0);  // no fix yet
  EXPECT_EQ(ids_[0], kUntouched);

  PositionFix fix{};
  fix.latitude = 41.0 * kDegToRad;
  fix.longitude = 10.0 * kDegToRad;
  fix.fixMode = 3;
  fix.valid = 1;
  SetCurrentFix(fix, FixHeader{}, true);
  ASSERT_EQ(SortWaypointsNearFix(0, ids_.data()), 1);
  EXPECT_EQ(ids_[0], 3);
  EXPECT_EQ(ids_[1], 2);
}

}  // namespace
}  // namespace ostrel
