// The map position screen through the real kit over an open map set: the
// zoom it chooses, the point made the map's view and the strip's bearing
// and distance (checked against GeographicLib's GeodSolve), the cursor keys
// entering cursor mode, ESC giving back view record 0, the zoom level and the
// position view (and telling the window beneath), the route form's North Up
// under Track Up, and every other way of closing it leaving the map
// position view.
#include "screens/common/screen_messages.h"
#include "screens/waypoints/details/map_position_screen.h"
#include "mapview/screen/map_update.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/view/map_view_record.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/window/map_window.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/screen/map_scale_display.h"
#include "mapview/view/map_zoom.h"
#include "mapview/view/route_view.h"
#include "screens/nav/map/map_cursor_info_panel.h"
#include "screens/nav/state/map_page_flags.h"
#include "tests/mapview/map_set_fixture.h"
#include "tests/screens/waypoints/waypoint_fixture.h"
#include "ui/base/program_messages.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::kDeg;
using testing::kMetresPerDegree;

class MapPositionScreenTest : public MapSetFixture {
 protected:
  MapPositionScreenTest() {
    GetMapCanvas().Destroy();
    GetMapCanvas().Create(&kit_.display_);
    OpenViewSet();
    // Nothing under the cursor from a test before: ENTER opens the pick
    // list only for what this test's own cursor found.
    ResetMapSelections();
    WriteSetting(setting::MapZoomLevel, int16_t{7});
    WriteSetting(setting::MapOrientation, int32_t{2});
    ClearMapRefresh(0xFFFFFFFF);
    beneath_ = new testing::StoredRecorder;
    kit_.desktop_->Add(beneath_, true);
  }
  ~MapPositionScreenTest() override {
    ClearMapRefresh(0xFFFFFFFF);
    ResetMapViewRecords();
    ResetMapSelections();
    MarkScreenOpen() = 0;
    MapScreenActive() = 0;
    MapPageCursorMode() = 0;
    GetMapCanvas().Destroy();
  }
  MapPositionScreen* Open(MapPositionScreen* screen) {
    kit_.desktop_->Add(screen, true);
    kit_.RunLoop();
    // What the screen's map update and the update cycle do with the cursor
    // and the view record the screen selected (this set is not the
    // start-up set, which alone runs them).
    ShowMapCursor();
    ResumeMapCursor();
    SetMapCursorMode(true);
    return kit_.TopAs<MapPositionScreen>();
  }
  // The first level whose scale is at least the target, as the scale list
  // of the view set gives it.
  static int16_t FirstLevelOfScale(double target) {
    for (int16_t level = 0; level < GetMaxZoomLevel(); ++level)
      if (GetZoomScale(level) >= target) return level;
    return -1;
  }

  testing::WaypointKit kit_;
  testing::StoredRecorder* beneath_;
};

TEST_F(MapPositionScreenTest, TheZoomChoice) {
  ASSERT_GT(GetMaxZoomLevel(), 3);
  // The view set's list, for the cases below.
  const int16_t at500 = FirstLevelOfScale(500.0), at3000 = FirstLevelOfScale(3000.0);
  ASSERT_GE(at500, 0);
  ASSERT_GE(at3000, at500);
  ASSERT_LT(GetZoomScale(int16_t(at500 - 1)), 500.0) << "the level before is smaller";

  EXPECT_EQ(MapPositionScreen::ChooseZoomLevel(0, 0, 9), at500) << "no layer: 500";
  Layer(0).DrawLast[ReadMapDetail()] = uint8_t(GetMaxZoomLevel() - 1);
  ASSERT_GT(GetZoomScale(int16_t(GetMaxZoomLevel() - 1)), 5000.0);
  EXPECT_EQ(MapPositionScreen::ChooseZoomLevel(1, 0, 9), at3000) << "a layer's large scale is capped at 3000";
  Layer(0).DrawLast[ReadMapDetail()] = uint8_t(at500 + 1);
  EXPECT_EQ(MapPositionScreen::ChooseZoomLevel(1, 0, 9), at500 + 1) << "the layer's own level below the cap";

  // Every scale below the target: the saved level stays.
  const uint32_t count = Set().Scales.ScaleCount;
  Set().Scales.ScaleCount = uint32_t(at500);
  EXPECT_EQ(MapPositionScreen::ChooseZoomLevel(0, 0, 9), 9);
  Set().Scales.ScaleCount = count;
}

TEST_F(MapPositionScreenTest, APointBecomesTheViewAndTheStripMeasuresToIt) {
  kit_.SetFix(46.4, 9.4, 100, 3, true);
  const double lat = 46.5, lon = 9.5;
  MapPositionScreen* map = Open(new MapPositionScreen("CABIN", float(lat * kDeg), float(lon * kDeg), 1, 0, 0));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(MarkScreenOpen(), 1);
  EXPECT_EQ(MapScreenActive(), 1);
  EXPECT_EQ(map->ZoomLevel(), FirstLevelOfScale(500.0));
  EXPECT_EQ(ReadSetting(setting::MapZoomLevel), map->ZoomLevel());
  EXPECT_NE(GetMapRefresh() & kMapRefreshViewRecord, 0u) << "the view is rebuilt around the point";
  MapViewRecord selected;
  EXPECT_EQ(GetSelectedViewRecord(selected), kCursorViewRecord);
  EXPECT_NEAR(selected.Latitude, lat, 1e-5);
  EXPECT_NEAR(selected.Longitude, lon, 1e-5);
  double centreLat = 0, centreLon = 0;
  GetMapCenter(centreLat, centreLon);
  EXPECT_NEAR(centreLat, lat * kDeg, 1e-7);

  // The strip: from the present position to the point.
  EXPECT_TRUE(kit_.Shows("CABIN"));
  const LegRecord ref = testing::GeodSolveLeg(46.4, 9.4, double(float(lat * kDeg)) / kDeg, double(float(lon * kDeg)) / kDeg);
  ASSERT_FALSE(std::isnan(ref.length)) << "GeodSolve ran";
  const std::string distance = map->Strip().DistanceText(), bearing = map->Strip().BearingText();
  EXPECT_TRUE(kit_.Shows(distance.c_str())) << distance;
  EXPECT_NEAR(std::stod(bearing), std::round(ref.bearing / kDeg), 1.0) << bearing;
  // 13.6 km in the default units (statute miles): 8.46 mi.
  EXPECT_NEAR(std::stod(distance), ref.length / 1609.344, 0.01) << distance;
}

TEST_F(MapPositionScreenTest, EscGivesBackTheViewTheZoomAndThePositionView) {
  const MapViewRecord before = GetMapViewRecord(kCursorViewRecord);
  MapPositionScreen* map = Open(new MapPositionScreen("CABIN", float(46.5 * kDeg), float(9.5 * kDeg), 1, 0, 0));
  ASSERT_NE(map, nullptr);
  ASSERT_NE(map->ZoomLevel(), 7);

  // A cursor key enters cursor mode: the cursor panel takes the strip's
  // place.
  kit_.PushKey(gui::kKeyLeft);
  kit_.RunLoop();
  EXPECT_EQ(MapPageCursorMode(), 1);
  ASSERT_NE(map->CursorPanel(), nullptr);
  EXPECT_EQ(map->CursorPanel()->Rect(), gui::GuiRect(0, 260, 239, 319));
  GetMapViewRecord(kCursorViewRecord).Latitude = 12.0;  // the cursor moved the view
  GetMapViewRecord(kCursorViewRecord).X = 77;

  kit_.PushKey(gui::kKeyEsc);
  kit_.RunLoop();
  EXPECT_EQ(kit_.desktop_->TopWindow(), beneath_);
  EXPECT_EQ(beneath_->notices, std::vector<int>{27}) << "the window beneath heard it";
  EXPECT_EQ(MarkScreenOpen(), 0);
  EXPECT_EQ(MapScreenActive(), 0);
  EXPECT_EQ(MapPageCursorMode(), 0);
  EXPECT_EQ(GetMapViewRecord(kCursorViewRecord).Latitude, before.Latitude) << "view record 0 from the copy";
  EXPECT_EQ(GetMapViewRecord(kCursorViewRecord).X, before.X);
  EXPECT_EQ(ReadSetting(setting::MapZoomLevel), 7);
  EXPECT_EQ(GetZoomLevel(), 7);
  EXPECT_NE(GetMapRefresh() & kMapRefreshPositionView, 0u) << "the map goes back to the present position";
  EXPECT_NE(GetMapRefresh() & kMapRefreshFull, 0u);
}

TEST_F(MapPositionScreenTest, ARouteIsShownNorthUpAndTrackUpComesBack) {
  const int a = kit_.AddWaypoint("A", 46.2, 9.2), b = kit_.AddWaypoint("B", 46.6, 9.7);
  ASSERT_TRUE(kit_.AddRoute(3, {a, b}));
  WriteSetting(setting::MapOrientation, int32_t{0});
  MapPositionScreen* map = Open(MapPositionScreen::MapPositionScreenForRoute("Route 4", 45000.0f, 3));
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->IsRoute());
  EXPECT_EQ(ReadSetting(setting::MapOrientation), 2) << "North Up while open";
  EXPECT_STREQ(map->Strip().BearingText(), "Dist");
  MapViewRecord selected;
  GetSelectedViewRecord(selected);
  EXPECT_NEAR(selected.Latitude, 46.4, 0.01) << "the route's centre";
  EXPECT_NEAR(selected.Longitude, 9.45, 0.01);
  kit_.PushKey(gui::kKeyEsc);
  kit_.RunLoop();
  EXPECT_EQ(ReadSetting(setting::MapOrientation), 0) << "Track Up again";
  EXPECT_EQ(MarkScreenOpen(), 0);
}

// The route view moves the map to the route's middle before it takes the
// level: the map image is drawn anew there even when the level is the one
// the map already shows (the image of the old view was cleared on opening).
TEST_F(MapPositionScreenTest, ARouteViewAtTheMapsOwnLevelDrawsTheMapAnew) {
  const int a = kit_.AddWaypoint("A", 46.2, 9.2), b = kit_.AddWaypoint("B", 46.6, 9.7);
  ASSERT_TRUE(kit_.AddRoute(3, {a, b}));
  double lat = 0, lon = 0;
  const int16_t fit = ComputeRouteViewCenter(3, lat, lon);
  ASSERT_GT(fit, 0);
  ZoomToLevel(int16_t(fit - 1));
  WriteSetting(setting::MapZoomLevel, int16_t(fit - 1));
  ClearMapRefresh(0xFFFFFFFF);
  MapPositionScreen* map = MapPositionScreen::MapPositionScreenForRoute("Route 4", 45000.0f, 3);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(GetZoomLevel(), fit - 1) << "the level stays";
  EXPECT_NE(GetMapRefresh() & kMapRefreshFull, 0u) << "the map is drawn anew at the route";
  EXPECT_NE(GetMapRefresh() & kMapRefreshViewRecord, 0u);
  Open(map);
  kit_.PushKey(gui::kKeyEsc);
  kit_.RunLoop();
}

// The route view holds the whole route: both ends lie on the map part of
// the screen (above the strip, with room for their symbols), and at the
// next closer level they would not both be there.
TEST_F(MapPositionScreenTest, ARouteViewShowsBothEndsAtTheClosestLevelThatHoldsThem) {
  struct Case {
    const char* name;
    double lat1, lon1, lat2, lon2;
  };
  const Case cases[] = {
      {"110 m east-west", 46.4, 9.4, 46.4, 9.4 + 110.0 / (kMetresPerDegree * std::cos(46.4 * kDeg))},
      {"1.14 km north-east", 46.4, 9.4, 46.4 + 800.0 / kMetresPerDegree,
       9.4 + 812.0 / (kMetresPerDegree * std::cos(46.4 * kDeg))},
      {"10 km north-south", 46.35, 9.45, 46.35 + 10000.0 / kMetresPerDegree, 9.45},
      {"45 km east-west", 46.4, 9.2, 46.4, 9.2 + 45000.0 / (kMetresPerDegree * std::cos(46.4 * kDeg))},
      {"300 m north-south far north", 64.0, 9.4, 64.0 + 300.0 / kMetresPerDegree, 9.4},
      {"300 m east-west far north", 64.0, 9.4, 64.0, 9.4 + 300.0 / (kMetresPerDegree * std::cos(64.0 * kDeg))},
  };
  constexpr int kMargin = 8;  // room for an end's symbol
  auto onMap = [](double lat, double lon) {
    const MapImagePoint image = GeoToScreen(lon, lat);
    const SurfacePoint p = BitmapToScreen(image.x, image.y);
    return p.x >= kMargin && p.x <= 239 - kMargin && p.y >= kMargin && p.y <= 259 - kMargin;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaypointStore::Validate(2);
    RouteStore::DeleteAll();
    const int a = kit_.AddWaypoint("A", c.lat1, c.lon1), b = kit_.AddWaypoint("B", c.lat2, c.lon2);
    ASSERT_TRUE(kit_.AddRoute(3, {a, b}));
    MapPositionScreen* map = Open(MapPositionScreen::MapPositionScreenForRoute("Route 4", 1.0f, 3));
    ASSERT_NE(map, nullptr);
    // The view goes where the screen's view record says, as the map's
    // update cycle takes it (it runs only for the start-up set).
    MapViewRecord view;
    GetSelectedViewRecord(view);
    CenterMapOn(view.Longitude, view.Latitude);
    UpdateVisibleWindow();
    EXPECT_TRUE(onMap(c.lat1, c.lon1)) << "the start on the screen";
    EXPECT_TRUE(onMap(c.lat2, c.lon2)) << "the end on the screen";
    const int16_t level = GetZoomLevel();
    if (level > 1) {
      ZoomToLevel(int16_t(level - 1));
      CenterMapOn(view.Longitude, view.Latitude);
      EXPECT_FALSE(onMap(c.lat1, c.lon1) && onMap(c.lat2, c.lon2)) << "one level closer the route does not fit";
    }
    kit_.PushKey(gui::kKeyEsc);
    kit_.RunLoop();
    ASSERT_EQ(kit_.desktop_->TopWindow(), beneath_);
  }
}

TEST_F(MapPositionScreenTest, EveryWayOfClosingLeavesTheMapPositionView) {
  // The data collection key, and a screen destroyed from outside (a
  // language change rebuilding the screens).
  Open(new MapPositionScreen("A", float(46.5 * kDeg), float(9.5 * kDeg), 0, 0, 0));
  kit_.PushKey(gui::kKeyLog);
  kit_.RunLoop();
  EXPECT_EQ(kit_.TopAs<MapPositionScreen>(), nullptr);
  EXPECT_EQ(MarkScreenOpen(), 0);
  EXPECT_EQ(ReadSetting(setting::MapZoomLevel), 7);

  MapPositionScreen* map = Open(new MapPositionScreen("B", float(46.5 * kDeg), float(9.5 * kDeg), 0, 0, 0));
  ASSERT_EQ(MarkScreenOpen(), 1);
  map->Destroy();
  kit_.RunLoop();
  EXPECT_EQ(MarkScreenOpen(), 0);
  EXPECT_NE(GetMapRefresh() & kMapRefreshPositionView, 0u);
}

TEST_F(MapPositionScreenTest, EnterWithNothingUnderTheCursorDoesNothing) {
  MapPositionScreen* map = Open(new MapPositionScreen("A", float(46.5 * kDeg), float(9.5 * kDeg), 0, 0, 0));
  const size_t windows = kit_.Windows().size();
  kit_.PushKey(gui::kKeyEnter);
  kit_.RunLoop();
  EXPECT_EQ(kit_.Windows().size(), windows);
  EXPECT_EQ(kit_.TopAs<MapPositionScreen>(), map);
}

}  // namespace
}  // namespace ostrel
