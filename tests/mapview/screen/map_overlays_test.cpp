// The map overlays on the real canvas over a north-up view: the waypoint
// cache and its hit test, what a waypoint draws (symbol and label) and what
// it never draws, the immediate draw and the posted redraw of a moved
// waypoint, the goto lines (exclusive-or position line, departure line),
// route legs across the 180th meridian, the selection, and waypoints written
// from another thread while the GUI thread draws and hit-tests.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "frame/language/font_roles.h"
#include "frame/settings/settings_store.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/render/icon_placement.h"
#include "mapview/render/label_manager.h"
#include "mapview/render/label_room.h"
#include "mapview/render/street_labeler.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_window.h"
#include "mapview/view/map_coordinates.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_notifications.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/mapview/canvas_fixture.h"
#include "tests/mapview/screen_view.h"
#include "tests/support/maths_constants.h"
#include "tests/support/test_fix.h"

namespace ostrel {
namespace {

using testing::kDeg;
using testing::kViewLatitude;
using testing::kViewLongitude;
using testing::kViewScale;

class OverlayTest : public testing::CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    SelectLanguageFonts(0);
    SetMapLabelFonts();
    set_.Transform = new MapTransform();
    MapImageRect() = SurfaceRect{0, kMapRectRightLimit, 0, kMapRectBottomLimit};
    SetCurrentMapSet(&set_);
    ResetFixPipeline();
    ResetMapViewRecords();
    CreateMapScreenLayers();
    View(kViewLongitude, kViewLatitude);
    InstallNavigationTargetReceivers();
    ClearGoto();
    WaypointStore::Validate(2);
    ResetWaypointOverlay();
    ResetGotoLine();
    ResetMapSelections();
    ClearMapRefresh(0xFFFFFFFF);
    Paint(0, 0, 383, 383, 0);
    // No map under the overlay: nothing an earlier render placed keeps the
    // waypoints' names off their places.
    GetLabelManager().Reset();
    GetStreetLabeler().Reset();
    GetIconPlacer().Clear();
    ClearKeptRoom();
  }
  void TearDown() override {
    ClearGoto();
    WaypointStore::Validate(2);
    ResetWaypointOverlay();
    SetWaypointNotifications({});
    SetCurrentMapSet(nullptr);
    ResetFixPipeline();
    ClearMapRefresh(0xFFFFFFFF);
    ResetDrawingLayers();
    CanvasTest::TearDown();
  }
  void View(double longitude, double latitude) {
    set_.Transform->SetScaleAndCentre(191, 191, longitude, -latitude, kViewScale, 0);
  }
  // Waypoint id at image point (x, y) of the view centred on (centreLon, kViewLatitude).
  static WaypointRecord Record(const char* name, int32_t x, int32_t y, uint8_t icon = 0, uint8_t status = 1,
                               double centreLon = kViewLongitude) {
    WaypointRecord r{};
    std::memset(r.name, ' ', sizeof r.name);
    std::memcpy(r.name, name, std::min(std::strlen(name), sizeof r.name));
    r.icon = icon;
    r.status = status;
    r.longitude = (centreLon + (x - 191) / kViewScale) * kDeg;
    r.latitude = (kViewLatitude - (y - 191) / kViewScale) * kDeg;
    return r;
  }
  static void Add(int id, const char* name, int32_t x, int32_t y, uint8_t icon = 0, uint8_t status = 1) {
    ASSERT_EQ(WaypointStore::Put(Record(name, x, y, icon, status), id), 1);
    if (id < kUserWaypointSlots) {
      ASSERT_TRUE(WaypointNameIndex::Insert(name, int16_t(id)));
    }
  }
  static void Fix(double longitude, double latitude) { testing::StorePositionFix(longitude, latitude); }
  // Pixels of the map image rectangle that are not white.
  int Inked(int left, int top, int right, int bottom) {
    return (right - left + 1) * (bottom - top + 1) - Count(Logical(0), left, top, right, bottom);
  }

  MapSet set_;
};

TEST_F(OverlayTest, AHitIsFourPixelsAwayAtMostAndOnlyOnceTheOverlayIsComplete) {
  Add(7, "MILL", 200, 200);
  uint16_t id = 0;
  char name[9];
  EXPECT_EQ(HitTestWaypoints(200, 200, id, name), 0);
  EXPECT_EQ(id, kNoWaypointHit) << "nothing before a complete overlay pass";
  EXPECT_EQ(DrawWaypointOverlay(0), 0);
  EXPECT_EQ(IsWaypointOverlayComplete(), 1);
  struct Case {
    int32_t x, y;
    bool hit;
  } cases[] = {{196, 196, true}, {204, 204, true}, {200, 200, true}, {195, 200, false},
               {205, 200, false}, {200, 195, false}, {200, 205, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    ResetMapSelections();
    HitTestWaypoints(c.x, c.y, id, name);
    uint16_t last = 0;
    EXPECT_EQ(GetHitWaypoint(last), c.hit ? 1 : 0);
    EXPECT_EQ(id, c.hit ? 7 : kNoWaypointHit);
    EXPECT_EQ(last, id);
    EXPECT_STREQ(name, c.hit ? "MILL" : "");
    EXPECT_EQ(CountMapSelections(), c.hit ? 1 : 0);
  }
  InvalidateWaypointOverlay();
  HitTestWaypoints(200, 200, id, name);
  EXPECT_EQ(id, kNoWaypointHit) << "a redraw in progress hides the waypoints from the hit test";
}

TEST_F(OverlayTest, FourWaypointsUnderThePointKeepTheFirstThreeInNameOrder) {
  Add(1, "DELTA", 150, 150);
  Add(2, "ALPHA", 151, 150);
  Add(3, "CHARLIE", 150, 152);
  Add(4, "BRAVO", 149, 149);
  DrawWaypointOverlay(0);
  uint16_t id = 0;
  char name[9];
  HitTestWaypoints(150, 150, id, name);
  EXPECT_EQ(id, 3) << "the third hit is the one returned";
  EXPECT_STREQ(name, "CHARLIE");
  const MapSelection& s = GetMapSelection();
  EXPECT_EQ(s.waypointHits[0], 2);
  EXPECT_EQ(s.waypointHits[1], 4);
  EXPECT_EQ(s.waypointHits[2], 3);
  EXPECT_EQ(CountMapSelections(), 3);
}

TEST_F(OverlayTest, AFullEightCharacterNameComesBackTerminated) {
  Add(9, "ABCDEFGH", 100, 100);
  DrawWaypointOverlay(0);
  uint16_t id = 0;
  char name[9];
  std::memset(name, 'x', sizeof name);
  HitTestWaypoints(100, 100, id, name);
  EXPECT_STREQ(name, "ABCDEFGH");
}

TEST_F(OverlayTest, WaypointsDrawSymbolAndLabelButStatusTwoAndTheSettingDrawNothing) {
  Add(1, "INUSE", 120, 120);
  Add(2, "ENTERED", 250, 250, 0, 2);
  DrawWaypointOverlay(1);
  EXPECT_GT(Inked(113, 113, 127, 127), 20) << "the symbol";
  EXPECT_GT(Inked(100, 95, 140, 112), 10) << "the label above it";
  EXPECT_EQ(Inked(230, 220, 270, 270), 0) << "status 2 is never drawn";

  Paint(0, 0, 383, 383, 0);
  WriteSetting(setting::ShowMapInfo, uint8_t{0});  // "Waypoints" off
  DrawWaypointOverlay(1);
  EXPECT_EQ(Inked(0, 0, 383, 383), 0);
  EXPECT_EQ(GetWaypointOverlayEntry(1).state, kOverlayInWindow) << "still located for the hit test";
}

TEST_F(OverlayTest, AStarredNameIsShownWithoutTheStarInSevenCharacters) {
  Add(3, "*ABCDEFG", 200, 200);
  DrawWaypointOverlay(1);
  const auto drawn = Pixels(150, 150, 250, 190);
  Paint(0, 0, 383, 383, 0);
  DrawWaypointLabel(200, 200, "ABCDEFG");
  EXPECT_GT(Inked(150, 150, 250, 190), 10);
  EXPECT_EQ(Pixels(150, 150, 250, 190), drawn);
}

// Two waypoints a few pixels apart: the first in name order keeps its name
// above its symbol, the second's goes elsewhere about its own symbol, over
// neither the first's name nor its symbol. A route through a waypoint twice
// (the "Waypoints" option off, so the route draws its points) draws its
// name once, in one place.
TEST_F(OverlayTest, NamesOfNearbyWaypointsStandApartAndARoutesPointIsNamedOnce) {
  Add(1, "ALPHA", 200, 200);
  DrawWaypointOverlay(1);
  const auto alone = Pixels(150, 170, 250, 230);
  EXPECT_GT(Inked(170, 180, 230, 196), 20) << "the name above the symbol";

  Paint(0, 0, 383, 383, 0);
  Add(2, "BRAVO", 215, 212);  // its name above it would cross ALPHA's name and symbol
  InvalidateWaypointOverlay();
  DrawWaypointOverlay(1);
  // ALPHA's name and symbol as they were alone (where BRAVO's symbol does
  // not stand); BRAVO's name elsewhere.
  const auto both = Pixels(150, 170, 250, 230);
  int differing = 0, bravo = 0;
  for (size_t i = 0; i < both.size(); ++i) {
    const int x = 150 + int(i % 101), y = 170 + int(i / 101);
    const bool bravoSymbol = std::abs(x - 215) <= 8 && std::abs(y - 212) <= 8;
    const bool alpha = (x >= 170 && x <= 230 && y >= 182 && y <= 198) || (std::abs(x - 200) <= 8 && std::abs(y - 200) <= 8);
    if (bravoSymbol) continue;
    if (alpha) {
      differing += both[i] != alone[i] ? 1 : 0;
    } else {
      bravo += both[i] != alone[i] ? 1 : 0;
    }
  }
  EXPECT_EQ(differing, 0) << "pixels of ALPHA's name or symbol drawn over";
  EXPECT_GT(bravo + Inked(0, 0, 383, 383) - Inked(150, 170, 250, 230), 20) << "BRAVO's name is drawn";

  // The route ALPHA, BRAVO, ALPHA against ALPHA, BRAVO: the same image.
  WriteSetting(setting::ShowMapInfo, uint8_t{0});
  ASSERT_EQ(RouteStore::AppendLegBetween(3, {0, 1}, {0, 2}), 1);
  ASSERT_EQ(RouteStore::Commit(3), 1);
  ASSERT_EQ(RouteStore::AppendLegBetween(4, {0, 1}, {0, 2}), 1);
  ASSERT_EQ(RouteStore::AppendLegBetween(4, {0, 2}, {0, 1}), 1);
  ASSERT_EQ(RouteStore::Commit(4), 1);
  Paint(0, 0, 383, 383, 0);
  InvalidateWaypointOverlay();
  DrawRouteWaypoints(3);
  const auto once = Pixels(0, 0, 383, 383);
  Paint(0, 0, 383, 383, 0);
  InvalidateWaypointOverlay();
  DrawRouteWaypoints(4);
  EXPECT_EQ(Pixels(0, 0, 383, 383), once);
  WriteSetting(setting::ShowMapInfo, uint8_t{1});
}

TEST_F(OverlayTest, MovingAVisibleWaypointPostsARedrawAndMovingOneIntoViewDrawsItAtOnce) {
  Add(5, "SHOWN", 200, 200);
  Add(6, "AWAY", 200, 200);
  ASSERT_EQ(WaypointStore::Put(Record("AWAY", 5000, 200), 6), 1);
  DrawWaypointOverlay(1);
  EXPECT_EQ(GetWaypointOverlayEntry(6).state, kOverlayOffImage);
  ClearMapRefresh(0xFFFFFFFF);
  Paint(0, 0, 383, 383, 0);

  // Off the image into view: drawn at once, no redraw needed.
  ASSERT_EQ(WaypointStore::Put(Record("AWAY", 100, 300), 6), 1);
  EXPECT_EQ(GetMapRefresh() & kMapRefreshFull, 0u);
  EXPECT_GT(Inked(93, 293, 107, 307), 20);
  EXPECT_EQ(GetWaypointOverlayEntry(6).state, kOverlayInWindow);

  // A visible one moved: its old symbol needs a full redraw.
  ASSERT_EQ(WaypointStore::Put(Record("SHOWN", 250, 150), 5), 1);
  EXPECT_EQ(GetMapRefresh() & (kMapRefreshFull | kMapRefreshWaypoints), kMapRefreshFull | kMapRefreshWaypoints);
  const WaypointOverlayEntry moved = GetWaypointOverlayEntry(5);
  EXPECT_EQ(moved.x, 250);
  EXPECT_EQ(moved.y, 150);

  // Deleting a visible one posts the redraw too and empties the entry.
  ClearMapRefresh(0xFFFFFFFF);
  ASSERT_EQ(WaypointStore::Delete(5), 1);
  EXPECT_EQ(GetWaypointOverlayEntry(5).state, kOverlayNoWaypoint);
  EXPECT_NE(GetMapRefresh() & kMapRefreshFull, 0u);
}

TEST_F(OverlayTest, TemporaryPoint1004NeverChangesTheCache) {
  const WaypointOverlayEntry before = GetWaypointOverlayEntry(kBacktrackStartWaypoint);
  ASSERT_EQ(WaypointStore::Put(Record("BACK-SRC", 200, 200), kBacktrackStartWaypoint), 1);
  const WaypointOverlayEntry after = GetWaypointOverlayEntry(kBacktrackStartWaypoint);
  EXPECT_EQ(after.state, before.state);
  EXPECT_EQ(after.longitude, before.longitude);
  EXPECT_EQ(GetMapRefresh(), 0u);
  // The backtrack point 1005 waits for the backtrack to ask.
  ASSERT_EQ(WaypointStore::Put(Record("BP0001", 200, 200), kBacktrackEndWaypoint), 1);
  EXPECT_EQ(GetWaypointOverlayEntry(kBacktrackEndWaypoint).state, kOverlayNoWaypoint);
}

TEST_F(OverlayTest, ARouteLegAcrossThe180thMeridianIsDrawnShort) {
  View(179.9, kViewLatitude);
  MapViewCentre().Longitude = 179.9;
  // 179.95 E and 179.95 W: 0.1 degrees (102 pixels) apart across the line.
  ASSERT_EQ(WaypointStore::Put(Record("EAST", 242, 191, 0, 1, 179.9), 10), 1);
  WaypointRecord west = Record("WEST", 344, 191, 0, 1, 179.9);
  west.longitude -= 360.0 * kDeg;
  ASSERT_EQ(WaypointStore::Put(west, 11), 1);
  ASSERT_EQ(RouteStore::AppendLegBetween(2, {0, 10}, {0, 11}), 1);
  ASSERT_EQ(RouteStore::Commit(2), 1);
  ResetWaypointOverlay();
  DrawWaypointOverlay(0);
  EXPECT_EQ(DrawRouteLegs(2), 1);
  EXPECT_GT(Inked(260, 186, 330, 196), 100) << "the short leg between the points";
  EXPECT_EQ(Inked(0, 186, 230, 196), 0) << "nothing around the world";
  EXPECT_EQ(DrawRouteLegs(3), 0) << "a route not in use";
  EXPECT_EQ(DrawRouteLegs(20), 0);
  MapViewCentre() = MapViewCentreRecord{};
}

// A route made in the route editor from map objects: their points are
// waypoints stored for the route (status 2) whose point kind is the map
// group they came from. The active route's legs are drawn through them like
// through stored waypoints, the active leg in its band, in the overlay pass
// as on every position update.
TEST_F(OverlayTest, AnActiveRouteThroughPointsMadeFromMapObjectsDrawsEveryLeg) {
  constexpr uint16_t kMapGroupKind = 41;
  Add(20, "Hotel Ko", 100, 150, 0, 2);
  Add(21, "Korva Fu", 300, 150, 0, 2);
  Add(22, "WPT001", 300, 250);
  ASSERT_EQ(RouteStore::AppendLegBetween(4, {kMapGroupKind, 20}, {kMapGroupKind, 21}), 1);
  ASSERT_EQ(RouteStore::AppendLegBetween(4, {kMapGroupKind, 21}, {0, 22}), 1);
  ASSERT_EQ(RouteStore::Commit(4), 1);
  // The same points as stored waypoints.
  ASSERT_EQ(RouteStore::AppendLegBetween(5, {0, 20}, {0, 21}), 1);
  ASSERT_EQ(RouteStore::AppendLegBetween(5, {0, 21}, {0, 22}), 1);
  ASSERT_EQ(RouteStore::Commit(5), 1);
  ResetWaypointOverlay();
  DrawWaypointOverlay(0);
  EXPECT_EQ(DrawNavigationLines(), -1) << "no route followed";

  ActivateRoute(4);
  Paint(0, 0, 383, 383, 0);
  EXPECT_EQ(DrawNavigationLines(), 4) << "the route's legs were drawn";
  const gdi::Pixel orange = Logical(9);  // the active leg symbol's band
  EXPECT_GT(Count(orange, 120, 140, 280, 160), 150) << "the active first leg, east along row 150";
  EXPECT_GT(Inked(295, 170, 305, 230), 100) << "the second leg, south from the fuel station";
  EXPECT_EQ(Inked(120, 200, 280, 300), 0) << "nothing off the legs";
  const auto drawn = Pixels(0, 0, 383, 383);

  ActivateRoute(5);
  Paint(0, 0, 383, 383, 0);
  EXPECT_EQ(DrawNavigationLines(), 5);
  EXPECT_EQ(Pixels(0, 0, 383, 383), drawn) << "drawn as through stored waypoints";
  StopRouteNavigation();
}

class GotoLineTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    Add(12, "DEST", 300, 100);
    Fix(kViewLongitude + (100 - 191) / kViewScale, kViewLatitude);  // start at image point (100, 191)
    ASSERT_EQ(StartGoto(12), 1);
    ResetWaypointOverlay();
    DrawWaypointOverlay(0);
    Fix(kViewLongitude + (100 - 191) / kViewScale, kViewLatitude - (300 - 191) / kViewScale);  // now at (100, 300)
    Paint(0, 0, 383, 383, 0);
  }
};

TEST_F(GotoLineTest, ThePositionLineIsExclusiveOrAndErasingLeavesTheImageAsBefore) {
  WriteSetting(setting::ShowWaypointIcons, uint8_t{1});
  WriteSetting(setting::ShowWaypointNames, uint8_t{0});
  Paint(150, 150, 250, 250, 7);
  const auto before = Pixels(0, 0, 383, 383);
  DrawGotoLines(1);
  const GotoLineCache line = GetGotoLineCache();
  EXPECT_EQ(line.x0, 100);
  EXPECT_EQ(line.y0, 300);
  EXPECT_EQ(line.x1, 300);
  EXPECT_EQ(line.y1, 100);
  EXPECT_NE(Pixels(0, 0, 383, 383), before);
  EXPECT_GT(Inked(190, 190, 210, 210), 0);
  EXPECT_EQ(EraseGotoLine(), 1);
  EXPECT_EQ(Pixels(0, 0, 383, 383), before);
  EXPECT_EQ(GetGotoLineCache().x0, -1);
  EXPECT_EQ(EraseGotoLine(), 0);
}

TEST_F(GotoLineTest, WithBothOptionsOnThePositionLineRedrawsTheDepartureLine) {
  struct Case {
    uint8_t position, departure;
    bool positionLine, departureLine;
  } cases[] = {{1, 1, true, true}, {1, 0, true, false}, {0, 1, false, false}};
  const gdi::Pixel orange = Logical(9);  // the active leg symbol's band
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.position) * 10 + c.departure);
    ResetGotoLine();
    Paint(0, 0, 383, 383, 0);
    WriteSetting(setting::ShowWaypointIcons, c.position);
    WriteSetting(setting::ShowWaypointNames, c.departure);
    DrawGotoLines(1);
    EXPECT_EQ(GetGotoLineCache().x0 != -1, c.positionLine);
    // The departure line runs from (100, 191) to (300, 100).
    EXPECT_EQ(Count(orange, 150, 150, 250, 180) > 0, c.departureLine);
  }
  // Mode 0 draws the departure line alone.
  ResetGotoLine();
  Paint(0, 0, 383, 383, 0);
  WriteSetting(setting::ShowWaypointNames, uint8_t{1});
  DrawGotoLines(0);
  EXPECT_GT(Count(orange, 150, 150, 250, 180), 0);
  EXPECT_EQ(GetGotoLineCache().x0, -1);
  EXPECT_EQ(DrawNavigationLines(), kGotoRouteNumber);
}

TEST_F(GotoLineTest, ClearingTheGotoForgetsTheDrawnLine) {
  WriteSetting(setting::ShowWaypointIcons, uint8_t{1});
  WriteSetting(setting::ShowWaypointNames, uint8_t{0});
  DrawGotoLines(1);
  ASSERT_NE(GetGotoLineCache().x0, -1);
  ClearGoto();
  EXPECT_EQ(GetGotoLineCache().x0, -1);
  EXPECT_EQ(Inked(0, 0, 383, 383), 0) << "erased before it was forgotten";
  EXPECT_EQ(DrawGotoLine(1), 0) << "no destination";
}

TEST_F(OverlayTest, TheSelectionCountsHitsAndSlotsAndASelectedObjectClearsTheHit) {
  MapSelection& s = GetMapSelection();
  s.waypointHits[0] = 4;
  std::strcpy(s.objects[1].name, "Main Street");
  std::strcpy(s.objects[4].name, "Cafe");
  EXPECT_EQ(CountMapSelections(), 3);
  SetHitWaypoint(1, 4);
  SetSelectedObject(1, GeoPoint{8.5, 47.25});
  uint16_t id = 0;
  EXPECT_EQ(GetHitWaypoint(id), 0);
  GeoPoint p;
  EXPECT_EQ(GetSelectedObjectPosition(p), 1);
  EXPECT_EQ(p.Longitude, 8.5);
  s.highlight[1][0] = 3;
  ClearMapSelection();
  EXPECT_EQ(s.highlight[1][0], 0);
  ResetMapSelections();
  EXPECT_EQ(CountMapSelections(), 0);
  EXPECT_EQ(s.objects[1].ids[0], 0xFFFFFFFFu);
}

// The PC link writes waypoints on its own thread while the GUI thread draws
// and hit-tests; nothing is drawn off the GUI thread, and the next update
// puts every written waypoint on the map.
TEST_F(OverlayTest, WaypointsWrittenFromAnotherThreadReachTheMapAtTheNextUpdate) {
  constexpr int kWritten = 120;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < kWritten; ++i) {
      char name[9];
      std::snprintf(name, sizeof name, "PC%04d", i);
      const WaypointRecord r = Record(name, 60 + (i % 12) * 22, 70 + (i / 12) * 22);
      if (WaypointStore::Put(r, i) == 1) WaypointNameIndex::Insert(name, int16_t(i));
    }
    ResetGotoLine();
    done.store(true);
  });
  uint16_t id = 0;
  char name[9];
  int passes = 0;
  while (!done.load() || passes < 3) {
    DrawWaypointOverlay(1);
    HitTestWaypoints(60, 70, id, name);
    ++passes;
  }
  writer.join();
  EXPECT_EQ(GetMapRefresh() & (kMapRefreshFull | kMapRefreshWaypoints), kMapRefreshFull | kMapRefreshWaypoints);
  // The next update: a new image and the overlay pass.
  Paint(0, 0, 383, 383, 0);
  EXPECT_EQ(DrawWaypointOverlay(1), 0);
  for (int i = 0; i < kWritten; ++i) {
    SCOPED_TRACE(i);
    const WaypointOverlayEntry e = GetWaypointOverlayEntry(i);
    ASSERT_TRUE(e.Visible());
    EXPECT_EQ(e.x, 60 + (i % 12) * 22);
    EXPECT_GT(Inked(e.x - 3, e.y - 3, e.x + 3, e.y + 3), 0);
  }
  HitTestWaypoints(60, 70, id, name);
  EXPECT_EQ(id, 0);
}

}  // namespace
}  // namespace ostrel
