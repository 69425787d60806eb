// The Goto command of the list screens as the navigation engine carries it
// out: whether it replaces a running Goto, the temporary waypoints, the Goto
// itself, and the entered-coordinates waypoint record it stores.
#include <gtest/gtest.h>

#include <string>

#include "frame/settings/settings_store.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/earth/geoid_height.h"
#include "navigation/state/navigation_state.h"
#include "navigation/guidance/goto_from_list.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/store_coordinate_waypoint.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/navigation/guidance_test_support.h"
#include "tests/navigation/waypoint_test_support.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using namespace nav_test;
using testing::kSecondsPerWeek;

// Each test starts with an empty world and a standing fix at 45 N, 10 E. The fix is a
// precondition: without one StartGotoFromList starts no Goto, as the test that clears the fix
// block shows.
class GotoFromListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGuidanceWorld();
    FeedFix(45.0, 10.0, 0, 0);
  }
  void TearDown() override { ResetGuidanceWorld(); }

  // The name index is rebuilt after the direct store call so that it covers the new point. The
  // returned slot number is what the Goto functions take as destination.
  static int AddWaypoint(const char* name, double latDeg, double lonDeg) {
    const int slot = WaypointStore::Add(MakeWaypoint(name, latDeg, lonDeg));
    WaypointNameIndex::Rebuild();
    return slot;
  }
  // Reads the destination back from the Goto leg itself, so a followed route does not count. Gives
  // -1 when no Goto runs.
  static int GotoDestination() {
    LegRecord leg{};
    RoutePointRef from{}, to{};
    return GetGotoLeg(leg, from, to) ? to.waypoint : -1;
  }
};

// The three states are checked in sequence: no target, a running Goto, and an active route. Only
// the middle one may report that a Goto would be replaced.
TEST_F(GotoFromListTest, ReplacesOnlyAGotoThatRuns) {
  const int a = AddWaypoint("A", 45.1, 10.0), b = AddWaypoint("B", 45.2, 10.0);
  EXPECT_FALSE(GotoFromListReplaces()) << "nothing navigated to";

  ASSERT_EQ(StartGoto(a), 1);
  EXPECT_TRUE(GotoFromListReplaces()) << "a Goto runs";

  // The second member of a point reference is the waypoint slot, so this describes a single leg
  // from a to b.
  const RoutePointRef from{0, int16_t(a)}, to{0, int16_t(b)};
  ASSERT_TRUE(RouteStore::AppendLegBetween(0, from, to));
  ASSERT_NE(RouteStore::Commit(0), 0);
  // Activating the route ends the Goto started above, which is why the answer must change back to
  // false.
  ActivateRoute(0);
  int route = -1;
  ASSERT_TRUE(GetActiveRoute(route));
  // A destination still exists at this point. The false result below must therefore come from the
  // kind of target and not from the lack of one.
  EXPECT_GE(GetDestinationWaypoint(), 0);
  EXPECT_FALSE(GotoFromListReplaces()) << "a route is followed, not a Goto";
}

TEST_F(GotoFromListTest, ASearchResultBecomesWaypoint1003AndTheTemporaryPointsGo) {
  // Both temporary points are stored beforehand, so the test can see one deleted and the other
  // overwritten with the new result.
  StoreCoordinateWaypoint(kGisFeatureWaypoint, 0.1, 0.1, "FEATURE");
  StoreCoordinateWaypoint(kSearchResultWaypoint, 0.2, 0.2, "OLD RESULT");

  // The text is longer than the eight characters of a waypoint name. The name keeps the first
  // eight, "ZURICH M", and the full text goes to the message store, padded with blanks to the
  // message length.
  StartGotoFromList(kSearchResultWaypoint, "ZURICH MAIN STATION", 47.378 * kDeg, 8.540 * kDeg);

  EXPECT_EQ(GotoDestination(), kSearchResultWaypoint);
  WaypointRecord record{};
  ASSERT_EQ(WaypointStore::Get(record, kSearchResultWaypoint), 1);
  // The name is read with an explicit length of 8 because the field is full and leaves no room for
  // a terminator.
  EXPECT_EQ(std::string(record.name, 8), "ZURICH M");
  EXPECT_EQ(record.status, kWaypointEntered);
  char message[kWaypointMessageLength];
  ASSERT_EQ(WaypointMessageStore::Get(kSearchResultWaypoint, message), 1);
  EXPECT_EQ(std::string(message, sizeof message), "ZURICH MAIN STATION           ");
  EXPECT_EQ(WaypointStore::Get(record, kGisFeatureWaypoint), 0) << "the GIS feature point is deleted";
}

// Choosing a waypoint that is already stored navigates to its own slot. The leftover search result
// is deleted, while the previous destination stays because it is an ordinary user waypoint and
// only the Goto to it ends.
TEST_F(GotoFromListTest, AStoredWaypointReplacesTheGotoAndTheOldResultGoes) {
  const int first = AddWaypoint("FIRST", 45.1, 10.0), second = AddWaypoint("SECOND", 45.2, 10.0);
  StoreCoordinateWaypoint(kSearchResultWaypoint, 0.2, 0.2, "OLD RESULT");
  ASSERT_EQ(StartGoto(first), 1);

  // The coordinates are passed as 0, 0 here, since the destination is identified by its slot.
  StartGotoFromList(second, "SECOND", 0, 0);

  EXPECT_EQ(GotoDestination(), second);
  WaypointRecord record{};
  EXPECT_EQ(WaypointStore::Get(record, kSearchResultWaypoint), 0) << "no waypoint 1003 for a stored waypoint";
  ASSERT_EQ(WaypointStore::Get(record, first), 1) << "the old destination stays stored";
}

TEST_F(GotoFromListTest, WithoutAFixTheGotoStaysOff) {
  const int w = AddWaypoint("THERE", 45.1, 10.0);
  // Overwrites the fix fed in SetUp with an empty block, which puts the engine in the state of
  // having no position.
  GetCurrentFixBlock() = CurrentFixBlock{};
  StartGotoFromList(w, "THERE", 0, 0);
  EXPECT_EQ(GotoDestination(), -1);
}

// Inherits the reset and the fix. The fix also supplies the week and seconds that the new
// waypoint's time is checked against.
class StoreCoordinateWaypointTest : public GotoFromListTest {};

TEST_F(StoreCoordinateWaypointTest, NewSlotIsIndexedAndSitsOnTheGeoidInWgs84) {
  // A datum other than WGS 84 is selected so that a missing conversion would show up in the stored
  // coordinates.
  WriteSetting(setting::PrimaryDatum, int16_t{12});
  const double lat = 52.0 * kDeg, lon = 5.0 * kDeg;
  // A slot of -1 asks for a new slot, and the function returns the one it took. The name is padded
  // to eight characters here but is found as "TOWER" further down.
  const int slot = StoreCoordinateWaypointWithIcon(-1, lat, lon, "TOWER   ", 7);
  ASSERT_GE(slot, 0);
  double wLat = lat, wLon = lon;
  // The conversion works in place, so copies are used and the original input stays as it was
  // passed to the store call.
  ConvertDatum(kDatumToWgs84, 12, 1, wLat, wLon);
  WaypointRecord record{};
  ASSERT_EQ(WaypointStore::Get(record, slot), 1);
  EXPECT_NEAR(record.latitude, wLat, 1e-12);
  EXPECT_NEAR(record.longitude, wLon, 1e-12);
  // No height is passed in. The expected one is the geoid height at the converted position, so the
  // datum conversion has to come before the lookup.
  EXPECT_FLOAT_EQ(record.height, GeoidHeight(wLat, wLon));
  EXPECT_EQ(record.icon, 7);
  // The time is a single count of seconds: the week times the seconds per week, plus the seconds
  // of the week.
  EXPECT_EQ(record.time, uint32_t(kTestWeek) * kSecondsPerWeek + uint32_t(kTestSeconds));
  int found = -1;
  EXPECT_EQ(WaypointStore::FindByName("TOWER", found), 1);
  EXPECT_EQ(found, slot);
  // The test never rebuilds the index itself, so an entry here shows that storing the waypoint
  // also indexes it.
  EXPECT_EQ(WaypointNameIndex::Count(), 1);
  char message[kWaypointMessageLength];
  EXPECT_EQ(WaypointMessageStore::Get(slot, message), 0) << "a short name has no message";
}

// Once every user slot is taken, asking for a new one must give -1, which callers have to check
// before using the result as a slot.
TEST_F(StoreCoordinateWaypointTest, FullStoreGivesMinusOne) {
  for (int i = 0; i < kUserWaypointSlots; ++i) {
    // Numbered names keep the points distinct, so the store fills by slots and no duplicate name
    // can interfere.
    const std::string name = "W" + std::to_string(i);
    ASSERT_GE(WaypointStore::Add(MakeWaypoint(name, 0.0, 0.0)), 0);
  }
  EXPECT_EQ(StoreCoordinateWaypoint(-1, 0.0, 0.0, "ONE MORE"), -1);
}

}  // namespace
}  // namespace ostrel
