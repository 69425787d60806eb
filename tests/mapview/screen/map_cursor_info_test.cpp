// The identification under the map cursor over a real map set with an
// attribute database: street names joined in the full-screen layout and
// alternating with the data strip, a named place found after a street put
// first, the same point not searched twice, objects outside their zoom
// range passed over, the object slots of the selection, a waypoint's name
// in place of "Cursor", and the elevation where nothing is named.
#include "mapview/screen/map_cursor_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/settings/settings_store.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "mapview/view/map_view_record.h"
#include "navigation/format/unit_format_distance.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/mapview/screen/map_cursor_info_fixture.h"
#include "tests/mapview/topo_fixture.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using IdentifyTest = testing::IdentifyFixture;
using testing::kDeg;

TEST_F(IdentifyTest, TwoStreetNamesAreJoinedFullScreenAndAlternateWithTheDataStrip) {
  WriteSetting(setting::MapDataStripShown, 0);
  CursorAt(200, 100);
  IdentifyUnderCursor(0);
  EXPECT_EQ(GetMapCursorInfoLines().count, 2);
  const std::string one = Line(0), two = Line(1);
  EXPECT_NE(one, two);
  EXPECT_TRUE((one == "MAIN ST" && two == "ELM ST") || (one == "ELM ST" && two == "MAIN ST")) << one << "|" << two;
  EXPECT_EQ(Shown(), one + " / " + two);

  // With the data strip (the map held in cursor mode) one name is shown:
  // line 1, or line 2 when line 1 is already on show.
  WriteSetting(setting::MapDataStripShown, 1);
  GetMapViewRecord(kPositionViewRecord).FollowState = kViewHeld;
  ResetMapCursorInfo();
  IdentifyUnderCursor(0);
  EXPECT_EQ(Shown(), one);
  ResetMapCursorInfo();
  CursorAt(100, 100);
  IdentifyUnderCursor(0);
  EXPECT_EQ(Shown(), "MAIN ST");
  EXPECT_EQ(GetMapCursorInfoLines().count, 1);
  CursorAt(200, 100);
  IdentifyUnderCursor(0);
  EXPECT_EQ(GetMapCursorInfoLines().count, 2);
  EXPECT_EQ(Shown(), "ELM ST") << "the name not on show yet";
}

TEST_F(IdentifyTest, APlaceFoundAfterAStreetGoesFirst) {
  WriteSetting(setting::MapDataStripShown, 0);
  CursorAt(120, 100);
  IdentifyUnderCursor(0);
  EXPECT_EQ(Line(0), "CITY HALL");
  EXPECT_EQ(Line(1), "MAIN ST");
  EXPECT_EQ(Shown(), "CITY HALL / MAIN ST");
  CursorSelection s = GetMapCursorInfo().selection;
  EXPECT_EQ(s.selected, 1);
  EXPECT_EQ(s.type, kObjectPoint);
  EXPECT_NEAR(s.position.Longitude, 10 + 120.0 / 4096, 1e-9);
  EXPECT_NEAR(s.position.Latitude, 48 - 100.0 / 4096, 1e-9);
  GeoPoint selected;
  EXPECT_EQ(GetSelectedObjectPosition(selected), 1);
  // The object list of the selection holds both, each once.
  const MapSelection& slots = GetMapSelection();
  EXPECT_EQ(CountMapSelections(), 2);
  EXPECT_EQ(slots.objects[0].layer >= 0, true);
  EXPECT_NE(std::string(slots.objects[0].name), std::string(slots.objects[1].name));
}

TEST_F(IdentifyTest, TheSamePointIsNotSearchedTwice) {
  CursorAt(200, 100);
  uint8_t found = 1;
  EXPECT_EQ(FindObjectNamesAt(200, 100, 2, 0, found), 2);
  EXPECT_EQ(FindObjectNamesAt(200, 100, 2, 0, found), -1);
  EXPECT_EQ(ListObjectsAt(200, 100, 5, 0), 2);
  EXPECT_EQ(ListObjectsAt(200, 100, 5, 0), -1);
  EXPECT_EQ(FindObjectNamesAt(200, 300, 2, 0, found), 1) << "another point is searched";
  EXPECT_EQ(Line(0), "ELM ST");
}

TEST_F(IdentifyTest, ObjectsOutsideTheirZoomRangeAreIgnored) {
  uint8_t found = 1;
  Set().Scales.SetCurrentIndex(2);
  EXPECT_EQ(FindObjectNamesAt(100, 200, 1, 0, found), 1);
  EXPECT_EQ(Line(0), "OAK AVE");
  Set().Scales.SetCurrentIndex(5);
  found = 1;
  EXPECT_EQ(FindObjectNamesAt(101, 200, 1, 0, found), 0);
  EXPECT_EQ(found, 0) << "nothing named and no cover";
}

TEST_F(IdentifyTest, NothingUnderTheCursorShowsCursorAndAWaypointShowsItsName) {
  WriteSetting(setting::MapDataStripShown, 0);
  CursorAt(30, 350);
  IdentifyUnderCursor(0);
  EXPECT_EQ(GetMapCursorInfoLines().count, 0);
  EXPECT_EQ(Shown(), "Cursor");

  WaypointRecord w{};
  std::memcpy(w.name, "CAMP    ", 8);
  w.status = 1;
  w.longitude = (10 + 30.0 / 4096) * kDeg;
  w.latitude = (48 - 350.0 / 4096) * kDeg;
  ASSERT_EQ(WaypointStore::Put(w, 3), 1);
  ASSERT_TRUE(WaypointNameIndex::Insert("CAMP", 3));
  ResetWaypointOverlay();
  DrawWaypointOverlay(0);
  IdentifyUnderCursor(1);
  EXPECT_EQ(GetMapCursorInfoLines().count, 1);
  EXPECT_EQ(Shown(), "CAMP");
}

// Nothing named under the cursor but elevation data: "Elevation" and the
// formatted elevation.
class CursorElevationTest : public testing::TopoTest {
 protected:
  CursorElevationTest() {
    ResetSettingsToFactory();
    ResetMapViewRecords();
    WaypointStore::Validate(2);
    ResetWaypointOverlay();
    const std::string file = testing::TileFile(2, 2, [](int c, int r) -> std::optional<mapwrite::ElevationTile> {
      return testing::PlaneTile(c, r, [](int x, int y) { return 300 + x + y; });
    });
    EXPECT_TRUE(Mount(testing::OneScaleIni().Text(), {{"t.blx", file}}));
    set_.Transform = new MapTransform();
    set_.Transform->SetScaleAndCentre(191, 191, testing::SampleLongitude(250), -testing::SampleLatitude(260),
                                      2.0 / testing::kSpacing, 0);
    set_.ElevationLayer = new TopoLayer(set_.Transform, nullptr);
    set_.ElevationLayer->SelectScale(5);
    WriteSetting(setting::ShowTopoLines, 0);  // the layer is shown; no contour is drawn
    set_.ElevationLayer->DrawContours(kMapImageRect);
    SetCurrentMapSet(&set_);
    CurrentElevationLayer() = set_.ElevationLayer;
    ResetMapCursorInfo();
  }
  ~CursorElevationTest() override {
    CurrentElevationLayer() = nullptr;
    SetCurrentMapSet(nullptr);
    ResetMapViewRecords();
    ResetSettingsToFactory();
  }
  MapSet set_;
};

TEST_F(CursorElevationTest, NothingButElevationDataGivesTheElevationText) {
  ASSERT_EQ(IsTopoLayerShown(), 1);
  float metres = 0;
  ASSERT_EQ(GetElevationAtScreenPoint(191, 191, metres), 1);
  EXPECT_NEAR(metres, 300 + 250 + 260, 2.0);
  char value[32] = {};
  FormatElevation(metres, value);
  WriteSetting(setting::MapDataStripShown, 0);
  SetMapCursorMode(true);
  GetMapViewRecord(kCursorViewRecord).X = 191;
  GetMapViewRecord(kCursorViewRecord).Y = 191;
  IdentifyUnderCursor(0);
  EXPECT_EQ(GetMapCursorInfoLines().count, 1);
  EXPECT_EQ(std::string(GetMapCursorInfoLines().lines[0]), std::string("Elevation ") + value);
  EXPECT_EQ(std::string(GetMapCursorInfo().shown), std::string("Elevation ") + value);
  // Outside cursor mode no elevation is offered.
  SetMapCursorMode(false);
  ResetMapCursorInfo();
  IdentifyUnderCursor(1);
  EXPECT_EQ(GetMapCursorInfoLines().count, 0);
}

}  // namespace
}  // namespace ostrel
