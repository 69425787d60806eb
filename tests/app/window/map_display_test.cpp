// The map display: the start-up of the map engine on a device root (the
// start-up zoom, the default centre, the map-loaded flag), the key
// translation of the map pages, the scale text, and the update cycle over
// the render fixture's map set: the first view, a zoom step, a cycle
// entered with the abort bit, a render cut short by a key and finished by
// the repeat, and a scroll bit that keeps coming back; zooming there and
// back, which leaves the screen as it was at every level; the map page
// whose map left cursor mode by itself, following the position at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "app/startup/program_main.h"
#include "frame/window/main_window.h"
#include "frame/base/status_flags.h"
#include "mapdb/config/icons/icon_set.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_mode.h"
#include "mapview/screen/map_status.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_window.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/screen/map_redraw.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/screen/map_scale_display.h"
#include "mapview/screen/map_update.h"
#include "navigation/track/fix_pipeline.h"
#include "frame/time/gps_clock.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/win/message_loop.h"
#include "platform/win/win_constants.h"
#include "screens/nav/map/map_page.h"
#include "screens/nav/state/map_page_flags.h"
#include "screens/waypoints/details/map_position_screen.h"
#include "tests/app/window/main_window_harness.h"
#include "tests/mapview/render_fixture.h"
#include "desktop/mapwrite/icon_set_writer.h"
#include "tests/support/maths_constants.h"
#include "tests/support/test_fix.h"

namespace ostrel {
namespace {

using testing::kDeg;
constexpr uint8_t kRed = 7;
constexpr uint8_t kBlack = 3;

// --- Key translation ---------------------------------------------------

struct MapKeyCase {
  int16_t key;
  uint8_t merge;
  uint32_t before;
  uint32_t after;
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const MapKeyCase& c, std::ostream* os) {
  *os << "key " << c.key << ", merge " << int(c.merge) << ": " << c.before << " -> " << c.after;
}

class TranslateMapKeyTable : public ::testing::TestWithParam<MapKeyCase> {
 protected:
  void TearDown() override { SetMapRefresh(0); }
};

TEST_P(TranslateMapKeyTable, KeyBecomesRefreshBits) {
  const MapKeyCase c = GetParam();
  SetMapRefresh(c.before);
  EXPECT_EQ(TranslateMapKey(c.key, c.merge), c.after);
  EXPECT_EQ(GetMapRefresh(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Keys, TranslateMapKeyTable,
                         ::testing::Values(MapKeyCase{2, 1, 0x800, 0x20},           // zoom in replaces the word
                                           MapKeyCase{3, 0, 0x10010, 0x40},         // zoom out too
                                           MapKeyCase{6, 1, 0x800, 0x800},          // an arrow changes nothing
                                           MapKeyCase{1803, 0, 0x800, 0x800},       // nor a diagonal
                                           MapKeyCase{4, 0, 0x800, 0x810},          // another key asks for the overlays
                                           MapKeyCase{-1, 0, 0x20000, 0x20010},     // the page's key after focus
                                           MapKeyCase{13, 0, 0x800, 0x100},         // ENTER aborts, replacing
                                           MapKeyCase{13, 1, 0x800, 0x900},         // or merged
                                           MapKeyCase{8, 1, 0x10000, 0x10100}),     // MENU
                         [](const ::testing::TestParamInfo<MapKeyCase>& info) {
                           return "Key" + std::to_string(info.index);
                         });

// ESC and the page key leave cursor mode (the position view follows
// again), unless a map position screen is open or the cursor is suspended
// outside cursor mode: then they only abort.
TEST(TranslateMapKey, EscLeavesCursorModeWhereItMay) {
  ResetMapViewRecords();
  SetMapCursorMode(true);
  SetMapCursorSuspended(false);
  SetMapRefresh(0x800);
  EXPECT_EQ(TranslateMapKey(1, 1), 0x980u);
  EXPECT_FALSE(IsMapCursorMode());
  EXPECT_EQ(GetMapViewRecord(kPositionViewRecord).FollowState, kViewFollows);
  EXPECT_EQ(CurrentMapViewRecordIndex(), kPositionViewRecord);

  SetMapCursorMode(false);
  SetMapCursorSuspended(true);
  EXPECT_EQ(TranslateMapKey(5, 0), 0x100u) << "a suspended cursor outside cursor mode";
  SetMapCursorMode(true);
  MarkScreenOpen() = 1;
  EXPECT_EQ(TranslateMapKey(1, 0), 0x100u) << "the map position screen is open";
  EXPECT_TRUE(IsMapCursorMode());
  MarkScreenOpen() = 0;
  ResetMapViewRecords();
  SetMapRefresh(0);
}

// --- Scale text ----------------------------------------------------------

TEST(ScaleDisplay, RoundsToRoundNumbers) {
  EXPECT_FLOAT_EQ(RoundScaleValue(734.0f), 700.0f);
  EXPECT_FLOAT_EQ(RoundScaleValue(749.9f), 700.0f);
  EXPECT_FLOAT_EQ(RoundScaleValue(750.0f), 800.0f);
  EXPECT_FLOAT_EQ(RoundScaleValue(3.2f), 3.0f);
  EXPECT_NEAR(RoundScaleValue(0.0123f), 0.012f, 1e-7);
  EXPECT_FLOAT_EQ(RoundScaleValue(25.0f), 25.0f);
}

TEST(ScaleDisplay, FormatsFourCharacters) {
  struct Case {
    float value;
    const char* text;
  };
  for (const Case& c : {Case{3, "3.00"}, Case{12.5f, "12.0"}, Case{500, " 500"}, Case{1234, "1200"},
                        Case{25000, "9999"}, Case{0.0123f, "0.01"}}) {
    char text[kScaleTextSize] = {};
    FormatRoundedScaleValue(c.value, text);
    EXPECT_STREQ(text, c.text) << c.value;
  }
}

TEST(ScaleDisplay, EachDistanceUnitHasItsTexts) {
  struct Case {
    int32_t units;
    float metres;
    const char* text;
  };
  ResetSettingsToFactory();
  for (const Case& c : {Case{2, 500, " 500m "}, Case{2, 2000, "2.00km"}, Case{2, 100, " 100m "},
                        Case{2, 5000, "5.00km"}, Case{0, 100, " 100Yd"}, Case{0, 5000, "2.50nm"},
                        Case{1, 100, " 350ft"}, Case{1, 5000, "3.00mi"}, Case{3, 100, " 100Yd"},
                        Case{3, 5000, "3.00mi"}, Case{4, 100, " 350ft"}, Case{4, 5000, "3.00mi"},
                        Case{7, 500, " 500m "}}) {  // a damaged setting shows metric
    WriteSetting(setting::DistanceUnits, c.units);
    char text[kScaleTextSize];
    std::memset(text, 'x', sizeof text);
    FormatScaleDistance(c.metres, text);
    EXPECT_STREQ(text, c.text) << c.units << " " << c.metres;
  }
  ResetSettingsToFactory();
}

// --- Start-up and the update cycle ----------------------------------------

class MapDisplayTest : public RenderFixture {
 protected:
  // No current fix from an earlier test: without one the map starts at the
  // default centre.
  void SetUp() override {
    InitNavigationState(2);
    ClearMapRefresh(0xFFFFFFFF);
    ResetFixPipeline();
    StatusFlags().store(kStatusReceiverPosition);
    ResetMapViewRecords();
    MapPageKeyCode() = -1;
  }
  void TearDown() override {
    DestroyMapSet();
    CloseIconSets();
    ClearMapRefresh(0xFFFFFFFF);
    ResetMapViewRecords();
    StatusFlags().store(0);
    InitNavigationState(2);
    ClearMapRefresh(0xFFFFFFFF);
    ResetFixPipeline();
    ResetDrawingLayers();
  }
  // The device root's base map, and the start-up as the program runs it.
  void StartUp(mapwrite::MapSetWriter set = testing::RenderMapSet()) {
    set.Plain("bbmp4bit.ics", mapwrite::IconSetWriter().Bytes());
    Put(0, "basemap.vkx", set.Bytes(false));
    InitMapEngine();
    PrepareMapFiles();
    ASSERT_TRUE(LoadStartupMap());
    SetInitialMapZoom();
  }
  static void Fix(double longitude, double latitude) { testing::StorePositionFix(longitude, latitude); }
  // Pixels of a logical colour on a row of the map image.
  static int RowCount(int colour, int y) {
    const SurfaceRect& image = kSurfaceTable[kSurfaceMapImage];
    int n = 0;
    for (int x = 0; x <= kMapRectRightLimit; ++x)
      n += GetMapCanvas().PixelAt(image.left + x, image.top + y) == GetMapCanvas().LogicalPixel(colour) ? 1 : 0;
    return n;
  }
};

TEST_F(MapDisplayTest, StartUpOpensTheSetAtTheMiddleOfTheScaleList) {
  StartUp();
  EXPECT_TRUE(IsMapSetLoaded());
  EXPECT_TRUE(IsStartupMapSetOpen());
  const int16_t middle = int16_t((GetMaxZoomLevel() + 1) / 2);
  EXPECT_EQ(GetZoomLevel(), middle);
  EXPECT_EQ(ReadSetting(setting::MapZoomLevel), middle);
  EXPECT_EQ(GetStartupViewRecord().centreLongitude, 16.0);
  EXPECT_EQ(GetStartupViewRecord().centreLatitude, 45.0);
  EXPECT_FALSE(IsMapViewShown());
  EXPECT_NE(GetMapRefresh() & kMapRefreshViewRecord, 0u) << "the first view is built by the first update";
}

TEST_F(MapDisplayTest, InitialZoomTargetsHalfTheHighestIndexPlusOne) {
  StartUp();
  for (uint32_t count : {13u, 12u}) {
    CurrentMapSet()->Scales.ScaleCount = count;
    CurrentMapSet()->Scales.SetCurrentIndex(1);
    SetInitialMapZoom();
    EXPECT_EQ(GetZoomLevel(), 6) << count << " levels";
    EXPECT_EQ(ReadSetting(setting::MapZoomLevel), 6);
  }
}

TEST_F(MapDisplayTest, BaseMapWithoutAMapSetStartsWithAnEmptyMapView) {
  mapwrite::MapSetWriter set = testing::RenderMapSet();
  set.Remove("lay_info.ini");
  set.Plain("bbmp4bit.ics", mapwrite::IconSetWriter().Bytes());
  Put(0, "basemap.vkx", set.Bytes(false));
  InitMapEngine();
  PrepareMapFiles();
  EXPECT_TRUE(LoadStartupMap()) << "the base container opened";
  ASSERT_NE(CurrentMapSet(), nullptr);
  EXPECT_EQ(CurrentMapSet()->OpenStatus, 0);
  EXPECT_FALSE(IsStartupMapSetOpen());
  SetInitialMapZoom();
  RunMapUpdate();
  EXPECT_FALSE(IsMapUpdateActive());
  EXPECT_EQ(RowCount(kRed, 191), 0) << "nothing drawn";
  Put(0, "basemap.vkx", "");
  EXPECT_FALSE(LoadStartupMap()) << "no container";
  EXPECT_FALSE(IsMapSetLoaded());
}

// A start that finds no base container after one that opened the set: the
// earlier set went with its containers and is no longer the start-up set.
TEST_F(MapDisplayTest, AStartWithoutABaseMapLeavesNoStartupSetOpen) {
  StartUp();
  ASSERT_TRUE(IsStartupMapSetOpen());
  Put(0, "basemap.vkx", "");
  EXPECT_FALSE(LoadStartupMap()) << "no container";
  EXPECT_FALSE(IsStartupMapSetOpen());
}

TEST_F(MapDisplayTest, WithoutAPositionTheMapStartsAtTheDefaultCentre) {
  PositionFix start = MapStartPosition();
  EXPECT_NEAR(start.latitude, 45.0 * kDeg, 1e-12);
  EXPECT_NEAR(start.longitude, 16.0 * kDeg, 1e-12);
  Fix(10.8, 46.0);
  start = MapStartPosition();
  EXPECT_NEAR(start.longitude, 10.8 * kDeg, 1e-12) << "a known position wins";
}

TEST_F(MapDisplayTest, FirstUpdateShowsTheMapAtThePosition) {
  Fix(10.8, 46.0);
  StartUp();
  RunMapUpdate();
  EXPECT_TRUE(IsMapViewShown());
  EXPECT_FALSE(IsMapUpdateActive());
  EXPECT_EQ(GetMapRefresh(), 0u);
  EXPECT_TRUE(IsLastRenderComplete());
  const MapImagePoint p = GeoToScreen(10.8, 46.0);
  EXPECT_NEAR(p.x, 191, 1) << "centred on the position";
  EXPECT_NEAR(p.y, 191, 1);
  EXPECT_GT(RowCount(kRed, 191) + RowCount(kRed, 190) + RowCount(kRed, 192), 300) << "the highway";
  // The window shows the position under the marker point.
  EXPECT_EQ(MapImageLayerCopy().sourceX, 72);
  EXPECT_STREQ(GetScaleText(), "4.00mi");
}

TEST_F(MapDisplayTest, ZoomInAloneStepsOnceAndClearsTheWord) {
  Fix(10.8, 46.0);
  StartUp();
  RunMapUpdate();
  const int16_t level = GetZoomLevel();
  SetMapRefresh(kMapRefreshZoomIn);
  RunMapUpdate();
  EXPECT_EQ(GetZoomLevel(), level - 1);
  EXPECT_EQ(ReadSetting(setting::MapZoomLevel), level - 1);
  EXPECT_EQ(GetMapRefresh() & (kMapRefreshOverlays | kMapRefreshFull), 0u);
  EXPECT_STREQ(GetScaleText(), "2.00mi");
  EXPECT_NEAR(GeoToScreen(10.8, 46.0).x, 191, 1);
  EXPECT_NEAR(GeoToScreen(10.8, 46.0).y, 191, 1);
  EXPECT_FALSE(IsMapUpdateActive());
}

TEST_F(MapDisplayTest, AbortBitOnEntryIsClearedAndTheWorkDone) {
  Fix(10.8, 46.0);
  StartUp();
  RunMapUpdate();
  const int16_t level = GetZoomLevel();
  SetMapRefresh(kMapRefreshAbort | kMapRefreshZoomOut);
  RunMapUpdate();
  EXPECT_EQ(GetZoomLevel(), level + 1);
  EXPECT_EQ(GetMapRefresh() & kMapRefreshAbort, 0u);
  EXPECT_FALSE(IsMapUpdateActive());
}

TEST_F(MapDisplayTest, ZoomingInStopsAtLevelOne) {
  Fix(10.8, 46.0);
  StartUp();
  RunMapUpdate();
  ZoomToLevel(0);
  EXPECT_EQ(GetZoomLevel(), 1);
  EXPECT_EQ(ReadSetting(setting::MapZoomLevel), 1);
  SetMapRefresh(kMapRefreshZoomIn);
  RunMapUpdate();
  EXPECT_EQ(GetZoomLevel(), 1) << "no step below level 1";
  const std::string before = GetScaleText();
  ZoomToLevel(1);
  EXPECT_EQ(GetScaleText(), before) << "the current level changes nothing";
}

// --- Zoom there and back ----------------------------------------------------

// Where the map screen zooms back and forth: the position (some of them on
// the layer grid, whose unit point then is the one the renderer projects
// from), the orientation, and whether the cursor (off the position) is
// shown, whose position the zoom keeps; at the crossing of the highway and
// the road both lines cross the screen at every level.
struct ZoomBackCase {
  const char* name;
  double longitude, latitude;
  int32_t orientation;
  float speed;
  double course;
  bool cursor;
  bool crossing;
};

void PrintTo(const ZoomBackCase& c, std::ostream* os) { *os << c.name; }

// Where the road crosses the highway (at 46 north).
constexpr double kCrossingLongitude = 8.0 + testing::kRoadX / 1024.0;

class MapZoomBackTest : public MapDisplayTest, public ::testing::WithParamInterface<ZoomBackCase> {
 protected:
  void TearDown() override {
    SetMapCursorMode(false);
    ResetSettingsToFactory();
    MapDisplayTest::TearDown();
  }
  // A fix of now with a velocity, as the receiver gives it while moving.
  static void MovingFix(const ZoomBackCase& c) {
    int16_t week = 0;
    int32_t seconds = 0;
    GetGpsTime(week, seconds);
    PositionFix fix{};
    fix.latitude = c.latitude * kDeg;
    fix.longitude = c.longitude * kDeg;
    fix.week = week;
    fix.secondsOfWeek = double(seconds);
    fix.fixMode = 3;
    fix.valid = 1;
    SetCurrentFix(fix, FixHeader{}, false);
    VelocityRecord v{};
    v.speed = v.speedCopy = c.speed;
    v.course = v.courseCopy = float(c.course * kDeg);
    StoreVelocity(v);
  }
  // The screen as the window shows it, with and without the cursor.
  static std::vector<gdi::Pixel> Screen() {
    std::vector<gdi::Pixel> pixels;
    for (uint8_t surface : {kSurfaceCursorScreen, kSurfaceScreen}) {
      const SurfaceRect& r = kSurfaceTable[surface];
      for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) pixels.push_back(GetMapCanvas().PixelAt(x, y));
    }
    return pixels;
  }
  // Empty when the screens are alike, else how many pixels differ and the
  // rectangle (screen coordinates, either surface) that holds them.
  static std::string Difference(const std::vector<gdi::Pixel>& before, const std::vector<gdi::Pixel>& after) {
    if (before.size() != after.size()) return "sizes differ";
    constexpr int kWidth = 240, kHeight = 320;
    int count = 0, left = kWidth, right = -1, top = kHeight, bottom = -1;
    for (size_t i = 0; i < before.size(); ++i) {
      if (before[i] == after[i]) continue;
      const int x = int(i % kWidth), y = int(i / kWidth % kHeight);
      ++count;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
    if (count == 0) return "";
    return std::to_string(count) + " pixels differ in x " + std::to_string(left) + ".." + std::to_string(right) +
           ", y " + std::to_string(top) + ".." + std::to_string(bottom);
  }
  // One press of the zoom key (2 in, 3 out) through the map screen's
  // update cycle.
  static void Press(int16_t key) {
    TranslateMapKey(key, 0);
    RunMapUpdate();
  }
  // Pixels of a logical colour on the screen.
  static int ScreenCount(int colour) {
    const SurfaceRect& r = kSurfaceTable[kSurfaceScreen];
    int n = 0;
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x) n += GetMapCanvas().PixelAt(x, y) == GetMapCanvas().LogicalPixel(colour);
    return n;
  }
  // Presses the keys, and expects the screen of before.
  void ExpectRoundTrip(std::initializer_list<int16_t> keys, const char* trip) {
    const int16_t level = GetZoomLevel();
    if (GetParam().crossing) {
      // Not an empty screen: the highway (red) and the road (black) cross it.
      EXPECT_GT(ScreenCount(kRed), 100) << "level " << level;
      EXPECT_GT(ScreenCount(kBlack), 100) << "level " << level;
    }
    const std::vector<gdi::Pixel> before = Screen();
    for (int16_t key : keys) Press(key);
    ASSERT_EQ(GetZoomLevel(), level) << trip;
    EXPECT_EQ(Difference(before, Screen()), "") << trip << " at level " << level;
  }
  // The round trips that the level allows: one step in and out, out and
  // in, two steps in and back, two out and back.
  void ExpectRoundTrips() {
    const int16_t level = GetZoomLevel(), highest = GetMaxZoomLevel();
    if (level >= 2) ExpectRoundTrip({kZoomInKey, kZoomOutKey}, "in, out");
    if (level < highest) ExpectRoundTrip({kZoomOutKey, kZoomInKey}, "out, in");
    if (level >= 3) ExpectRoundTrip({kZoomInKey, kZoomInKey, kZoomOutKey, kZoomOutKey}, "in twice, out twice");
    if (level + 2 <= highest)
      ExpectRoundTrip({kZoomOutKey, kZoomOutKey, kZoomInKey, kZoomInKey}, "out twice, in twice");
  }
  static constexpr int16_t kZoomInKey = 2, kZoomOutKey = 3;
};

// Zooming in and out, or out and in, one step or two, leaves the screen as
// it was, pixel for pixel, at every level of the scale list: the first
// view and each level reached by the zoom keys.
TEST_P(MapZoomBackTest, ZoomingThereAndBackGivesTheSameScreen) {
  const ZoomBackCase& c = GetParam();
  WriteSetting(setting::MapOrientation, c.orientation);
  MovingFix(c);
  StartUp();
  RunMapUpdate();
  ASSERT_TRUE(IsMapViewShown());
  if (c.orientation == kOrientationTrackUp) {
    // The map turns with the course after two steady updates.
    for (int i = 0; i < 8 && IsMapRotated() == 0; ++i) {
      RequestMapRefresh(kMapRefreshOverlays);
      RunMapUpdate();
    }
    ASSERT_EQ(IsMapRotated(), 1) << "the map is drawn Track Up";
  }
  if (c.cursor) {
    const SurfacePoint marker = GetPositionMarkerPoint();
    SetMapCursorPosition(marker.x + 37, marker.y - 23);
    EnterMapCursorMode();
    ASSERT_TRUE(IsMapCursorMode());
    // The first zoom centres the map on the cursor; from then on the view
    // stays.
    Press(kZoomInKey);
    Press(kZoomOutKey);
  }
  const int16_t first = GetZoomLevel(), highest = GetMaxZoomLevel();
  ASSERT_GE(highest, 3);
  // From the first view in to level 1, then out to the highest level; each
  // level is checked once.
  for (int16_t level = first; level >= 1; --level) {
    SCOPED_TRACE(level);
    ASSERT_EQ(GetZoomLevel(), level);
    ExpectRoundTrips();
    if (level > 1) Press(kZoomInKey);
  }
  for (int16_t level = 2; level <= highest; ++level) {
    Press(kZoomOutKey);
    ASSERT_EQ(GetZoomLevel(), level);
    if (level <= first) continue;
    SCOPED_TRACE(level);
    ExpectRoundTrips();
  }
}

// The render fixture's map covers 8..12 east, 44..48 north; its layer grid
// has 1024 units a degree from 8 east, 48 north. The highway runs along
// the grid row of 46 north, the road down the grid column of
// kCrossingLongitude; 10.8 east is off the grid.
INSTANTIATE_TEST_SUITE_P(
    Views, MapZoomBackTest,
    ::testing::Values(
        ZoomBackCase{"NorthUpAtTheCrossing", kCrossingLongitude, 46.0, kOrientationNorthUp, 0, 0, false, true},
        ZoomBackCase{"NorthUpBesideTheCrossing", kCrossingLongitude + 4e-6, 46.0 - 3e-6, kOrientationNorthUp, 0, 0,
                     false, true},
        ZoomBackCase{"NorthUpOnTheHighway", 10.8, 46.0, kOrientationNorthUp, 0, 0, false, false},
        ZoomBackCase{"SouthWest", -70.6, -33.4, kOrientationNorthUp, 0, 0, false, false},
        ZoomBackCase{"TrackUpAtTheCrossing", kCrossingLongitude, 46.0, kOrientationTrackUp, 12.0f, 63.0, false, true},
        ZoomBackCase{"Cursor", kCrossingLongitude, 46.0, kOrientationNorthUp, 0, 0, true, false},
        ZoomBackCase{"CursorTrackUp", kCrossingLongitude + 4e-6, 46.0 - 3e-6, kOrientationTrackUp, 12.0f, 200.0, true,
                     false}),
    [](const ::testing::TestParamInfo<ZoomBackCase>& info) { return std::string(info.param.name); });

// The update cycle with the main window's input pump, through which the
// render's key poll takes keys (and a test posts refresh bits while a
// render runs).
class MapUpdateWindowTest : public MapDisplayTest {
 protected:
  void SetUp() override {
    MapDisplayTest::SetUp();
    harness_.Start(display_);
  }
  void TearDown() override {
    harness_.Stop();
    MapDisplayTest::TearDown();
  }
  testing::MainWindowHarness harness_;
};

TEST_F(MapUpdateWindowTest, RenderCutShortByAKeyIsFinishedBeforeTheOverlays) {
  // A dense city, so that the render polls for keys many times.
  const mapwrite::MapSetWriter city = testing::DenseCityMapSet(200, 20, 800, 400);
  Fix(10.0, 46.0);
  StartUp(city);
  // The first view at a level that shows the whole city.
  WriteSetting(setting::MapZoomLevel, int16_t(GetMaxZoomLevel() - 2));
  int pumps = 0;
  win::SetInputPump([&] {
    if (++pumps == 40) win::PostMessage(harness_.Window(), win::kWmKeyDown, win::kVkEscape, 0);
  });
  RunMapUpdate();
  win::SetInputPump(nullptr);
  ASSERT_GE(pumps, 40) << "the key came while the first render ran";
  EXPECT_TRUE(IsLastRenderComplete()) << "the overlay pass rendered the map again";
  EXPECT_FALSE(IsRenderPending());
  const int16_t drawn = GetRenderState().objectsDrawn;
  // The same view rendered in one go draws as many objects.
  mapimage::DrawMapSetImage(*CurrentMapSet());
  EXPECT_EQ(GetRenderState().objectsDrawn, drawn);
  EXPECT_FALSE(IsMapUpdateActive());
}

TEST_F(MapUpdateWindowTest, ScrollBitPostedAgainAndAgainWaitsForTheNextCycle) {
  Fix(10.8, 46.0);
  StartUp();
  RunMapUpdate();
  // A source that posts the scroll bit whenever the render polls: each pass
  // of the scroll step renders, so without a bound the cycle never ends.
  win::SetInputPump([&] { RequestMapRefresh(kMapRefreshScrolledOut); });
  SetMapRefresh(kMapRefreshScrolledOut);
  RunMapUpdate();
  win::SetInputPump(nullptr);
  EXPECT_NE(GetMapRefresh() & kMapRefreshScrolledOut, 0u) << "the bit waits for the next cycle";
  EXPECT_FALSE(IsMapUpdateActive());
}

// The map page on the desktop over the started map, the full-screen map
// without the data strip; the desktop takes the page with it.
class MapPageWindowTest : public MapUpdateWindowTest {
 protected:
  void TearDown() override {
    MapPageCursorMode() = 0;
    MapPageStripShown() = 0;
    ResetSettingsToFactory();
    MapUpdateWindowTest::TearDown();
  }
  MapPage* OpenPage() {
    WriteSetting(setting::MapDataStripShown, int32_t{0});
    auto* page = new MapPage();
    gui::GuiDesktop::Instance()->Add(page, true);
    return page;
  }
};

// The map page in cursor mode whose map went back to the position view by
// itself (a new position put into the view, as the position entry does):
// the page's next map step leaves cursor mode with a refresh of the
// overlays alone, so that the map follows the receiver that moved
// meanwhile at once, the highway sliding under the marker.
TEST_F(MapPageWindowTest, LeavingCursorModeByItselfTheMapFollowsThePositionAtOnce) {
  Fix(10.8, 46.0);
  StartUp();
  MapPage* page = OpenPage();
  page->UpdateMap();
  ASSERT_TRUE(IsMapViewShown());
  const SurfacePoint marker = GetPositionMarkerPoint();
  const SurfaceRect& screen = SurfaceEntry(kSurfaceScreen);
  // Red highway pixels on a screen row across the map window.
  auto highwayOn = [&](int y) {
    int n = 0;
    for (int x = 0; x < 240; ++x)
      n += GetMapCanvas().PixelAt(screen.left + x, screen.top + y) == GetMapCanvas().LogicalPixel(kRed) ? 1 : 0;
    return n;
  };
  ASSERT_GT(highwayOn(marker.y), 200) << "the highway runs through the position";

  gui::GuiMessage tap(gui::kMsgPointerDown);
  tap.point = gui::GuiPoint{int16_t(marker.x + 30), int16_t(marker.y - 40)};
  page->Message(tap);
  ASSERT_EQ(MapPageCursorMode(), 1);
  ASSERT_TRUE(IsMapCursorMode());

  PositionFix fix = GetMapViewRecord(kPositionViewRecord).Fix;
  SelectMapViewRecord(fix, kPositionViewRecord);
  RequestMapRefresh(kMapRefreshViewRecord);
  page->UpdateMap();
  ASSERT_FALSE(IsMapCursorMode()) << "the map is back on the position";
  ASSERT_EQ(MapPageCursorMode(), 1) << "the page notices at its next step";

  // The receiver moves 0.01 degrees north; the page's next step.
  Fix(10.8, 46.01);
  page->UpdateMap();
  EXPECT_EQ(MapPageCursorMode(), 0);
  EXPECT_NEAR(GetMapViewRecord(kPositionViewRecord).Latitude, 46.01, 1e-9) << "the position view took the fix";
  // The highway lies where the map image puts latitude 46 below the
  // position, on the screen as the window shows the image.
  const int south = marker.y + (GeoToScreen(10.8, 46.0).y - GeoToScreen(10.8, 46.01).y);
  ASSERT_GT(south, marker.y + 10);
  EXPECT_GT(highwayOn(south - 1) + highwayOn(south) + highwayOn(south + 1), 200) << "the highway south of the marker";
  EXPECT_LT(highwayOn(marker.y), 50) << "no longer through the marker";
}

}  // namespace
}  // namespace ostrel
