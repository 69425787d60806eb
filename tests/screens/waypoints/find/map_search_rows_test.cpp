// The map search screen over a map set with its attribute database: the
// nearest points of interest listed by their names, and a row stored as a
// waypoint at the row's position in a datum other than WGS 84.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapview/view/map_set.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "screens/waypoints/find/map_search_screen.h"
#include "tests/mapview/view/map_search_fixture.h"
#include "tests/support/maths_constants.h"
#include "tests/ui/ui_test_kit.h"

namespace ostrel {
namespace {

using testing::Degrees;

// The screen kit's display and desktop for a test of another fixture.
class Kit : public testing::ScreenTest {
  void TestBody() override {}
};

class MapSearchRowsTest : public testing::MapSetSearchFixture {
 protected:
  ~MapSearchRowsTest() override { ReleaseSet(set_); }
  // The fixture's layers and tables as the current map set.
  void MakeSet() { OpenAsCurrentSet(set_); }

  Kit kit_;
  MapSet set_;
};

TEST_F(MapSearchRowsTest, NearestRowsShowTheirNamesAndAStoredRowKeepsItsPlace) {
  MakeSet();
  for (int w = 0; w < kWaypointSlots; ++w) WaypointStore::Delete(w);
  WaypointNameIndex::Rebuild();
  const MapUnitPoint diner = ToMap(kDiner), aral = ToMap(kAral);
  // From just beside the diner: DINER, then ARAL.
  const double reference[2] = {diner.x + 0.001, diner.y};
  MapSearchScreen screen(0, uint8_t(poiConfig_), 0, "Food", reference, 255, 255);
  screen.RunMapSearch();
  ASSERT_EQ(screen.Found(), 2);
  EXPECT_STREQ(screen.RowText(0), "DINER");
  EXPECT_STREQ(screen.RowText(1), "ARAL");
  EXPECT_NEAR(screen.Rows()[1].longitude, aral.x, 1e-5);

  // Stored in NAD27 terms: the waypoint lies where the row does.
  WriteSetting(setting::PrimaryDatum, int16_t{1});
  const int slot = screen.StoreSelectedAsWaypoint(-1);
  ASSERT_GE(slot, 0);
  WaypointRecord stored{};
  ASSERT_EQ(WaypointStore::Get(stored, slot), 1);
  EXPECT_EQ(std::string(stored.name, 5), "DINER");
  EXPECT_NEAR(Degrees(stored.latitude), -diner.y, 1e-6);
  EXPECT_NEAR(Degrees(stored.longitude), diner.x, 1e-6);
  WriteSetting(setting::PrimaryDatum, int16_t{0});
}

TEST_F(MapSearchRowsTest, ACategoryFilterKeepsItsObjects) {
  MakeSet();
  const MapUnitPoint diner = ToMap(kDiner);
  const double reference[2] = {diner.x, diner.y};
  // Range 1 (filter 0), category 1 (subcategory 0): the fuel station only.
  MapSearchScreen screen(0, uint8_t(poiConfig_), 0, "Fuel", reference, 0, 0);
  screen.RunMapSearch();
  ASSERT_EQ(screen.Found(), 1);
  EXPECT_STREQ(screen.RowText(0), "ARAL");
}

}  // namespace
}  // namespace ostrel
