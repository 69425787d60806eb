// The map screen over a north-up map: the map window and its layers, the
// scrolling that follows the position, recentring, the layout switch, the
// +-80 degree limit of cursor moves, the date-line nudge, and the position
// update (heading sectors, Track Up debounce, polar fixes, stale fixes, the
// point ahead).
#include <gtest/gtest.h>

#include <cmath>

#include "frame/settings/settings_store.h"
#include "geodesy/earth/quick_distance.h"
#include "frame/base/status_flags.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_keys.h"
#include "mapview/screen/map_cursor_mode.h"
#include "mapview/screen/map_marker.h"
#include "mapview/screen/map_scrolling.h"
#include "mapview/window/map_sprite_art.h"
#include "mapview/screen/map_status.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_window.h"
#include "mapview/view/map_coordinates.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "navigation/track/fix_pipeline.h"
#include "frame/time/gps_clock.h"
#include "tests/mapview/canvas_fixture.h"
#include "tests/mapview/screen_view.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::kDeg;
using testing::kViewScale;

// The position dx pixels east and dy pixels south of (8, 47).
double East(int dx) { return 8.0 + dx / kViewScale; }
// Image rows grow southward, so a positive dy lowers the latitude.
double South(int dy) { return 47.0 - dy / kViewScale; }

// Fixture that shows the map screen over a transform the tests set themselves, so that every image
// point has a known longitude and latitude. A test usually sets a fix, calls Start, then changes
// the fix and reads back layers, view records and refresh flags.
class MapScreenTest : public testing::CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    set_.Transform = new MapTransform();
    SetCurrentMapSet(&set_);
    ResetFixPipeline();
    // Heading sectors are shown only while this flag marks the position as the receiver's own; a
    // test below clears it to see the sector disappear.
    StatusFlags().store(kStatusReceiverPosition);
    ClearMapRefresh(0xFFFFFFFF);
    ResetMapViewRecords();
    InitMapSpriteSurface();
    InitMapCursor();
    ResetMapCursorKeys();
    // Comes last because it writes into the transform created above and derives the latitude limit
    // rows from it.
    View(8.0, 47.0, kViewScale);
  }
  void TearDown() override {
    // The current map set points at a member of this fixture, so it must be let go before the
    // fixture is destroyed.
    SetCurrentMapSet(nullptr);
    ResetMapViewRecords();
    ClearMapRefresh(0xFFFFFFFF);
    StatusFlags().store(0);
    ResetFixPipeline();
    ResetDrawingLayers();
    CanvasTest::TearDown();
  }
  // A north-up view with (longitude, latitude) at map image point (191,
  // 191), scale pixels per degree.
  void View(double longitude, double latitude, double scale) {
    set_.Transform->SetScaleAndCentre(191, 191, longitude, -latitude, scale, 0);
    // The limit rows depend on the transform and must be renewed after each change of it. At 10
    // pixels per degree with latitude 79 on row 191, latitude 80 falls on row 181.
    UpdateLatitudeLimitRows();
  }
  // A fix of now at a position (degrees) with a velocity.
  static void Fix(double longitude, double latitude, float speed = 0, double courseDegrees = 0, int32_t age = 0) {
    int16_t week = 0;
    int32_t seconds = 0;
    GetGpsTime(week, seconds);
    PositionFix fix{};
    fix.latitude = latitude * kDeg;
    fix.longitude = longitude * kDeg;
    fix.week = week;
    // The fix is dated back from the GPS clock's present second, so an age of 31 makes it 31
    // seconds old at once, without waiting.
    fix.secondsOfWeek = double(seconds - age);
    fix.fixMode = 3;
    SetCurrentFix(fix, FixHeader{}, false);
    VelocityRecord v{};
    v.speed = v.speedCopy = speed;
    // Courses are given in degrees by the tests but stored in radians, like the position above.
    v.course = v.courseCopy = float(courseDegrees * kDeg);
    StoreVelocity(v);
  }
  // Start-up of the map screen on the current fix.
  void Start() {
    // Needs a fix stored beforehand. The position state is taken from it first, and the layers
    // must exist before recentring can move the image layer.
    InitMapPositionState();
    CreateMapScreenLayers();
    RecentreMapImage();
  }
  static DrawingLayer Layer(int id) {
    DrawingLayer layer;
    EXPECT_EQ(GetDrawingLayer(layer, id), 1);
    return layer;
  }
  // The layer number is looked up on each call because several tests throw the layers away and
  // create them again.
  static DrawingLayer MapImage() { return Layer(GetMapScreenLayers().mapImage); }

  MapSet set_;
};

TEST_F(MapScreenTest, ANewImageShowsItsMiddleRowsWithAndWithoutTheDataStrip) {
  struct Case {
    // The window is centred on the 384 pixel image. With the strip it has 260 rows, (384 - 260) /
    // 2 = 62; without it 296 rows, (384 - 296) / 2 = 44. The 240 columns start at (384 - 240) / 2
    // = 72.
    int32_t strip, top, bottom, screenBottom;
  } cases[] = {{1, 62, 321, 259}, {0, 44, 339, 295}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strip);
    ResetDrawingLayers();
    // The setting has to be written before the layers are created, since their size follows from
    // it.
    WriteSetting(setting::MapDataStripShown, c.strip);
    CreateMapScreenLayers();
    SurfaceRect window;
    GetMapWindowRect(window);
    EXPECT_EQ(window, (SurfaceRect{72, 311, c.top, c.bottom}));
    // By content: image row r in colour r % 2 + 4, flushed to the screen.
    for (int r = 0; r < 384; ++r) Paint(0, r, 383, r, 4 + r % 2);
    FlushDrawingLayer(GetMapScreenLayers().mapImage);
    const SurfaceRect& screen = kSurfaceTable[kSurfaceScreen];
    // Neighbouring rows differ in colour, so a flush that is one row off shows here. Both top rows
    // are even (colour 4) and both bottom rows odd (colour 5).
    EXPECT_EQ(At(screen.left, screen.top), Logical(4 + c.top % 2));
    EXPECT_EQ(At(screen.left + 239, screen.top + c.screenBottom), Logical(4 + c.bottom % 2));
    const SurfacePoint marker = GetPositionMarkerPoint();
    EXPECT_EQ(marker, (SurfacePoint{120, c.strip ? 132 : 147}));
    // Screen to image adds the window's origin: 120 + 72 = 192 for the column, and the window's
    // top row for y.
    EXPECT_EQ(ScreenToBitmap(marker.x, marker.y), (MapImagePoint{192, c.top + marker.y}));
    EXPECT_EQ(BitmapToScreen(192, c.top + marker.y), marker);
    // Strictly inside the window: 2; elsewhere on the image 1; off it 0.
    EXPECT_EQ(IsPointInMapWindow(100, c.top + 1, 0), 2);
    EXPECT_EQ(IsPointInMapWindow(100, c.top, 0), 1);
    EXPECT_EQ(IsPointInMapWindow(10, 10, 0), 1);
    EXPECT_EQ(IsPointInMapWindow(10, 10, 10), 1);
    // The third argument is a margin that narrows the image on its sides: column 10 is still
    // inside a margin of 10 but not of 11.
    EXPECT_EQ(IsPointInMapWindow(10, 10, 11), 0);
    // Column 383 already counts as off the image; the recentring clamps below agree with 382 as
    // the last usable column.
    EXPECT_EQ(IsPointInMapWindow(383, 10, 0), 0);
  }
}

TEST_F(MapScreenTest, AThreePixelMoveScrollsTwoAndCarriesOne) {
  Fix(8.0, 47.0);
  Start();
  const int32_t sourceX = MapImage().sourceX;
  Fix(East(3), 47.0);
  EXPECT_EQ(UpdateMapForPosition(), 0) << "only a shift";
  // The image is shifted by an even number of columns, so of three pixels two are shifted and one
  // is kept as the remainder.
  EXPECT_EQ(MapImage().sourceX, sourceX + 2);
  EXPECT_EQ(GetMapRotationState().scrollRemainderX, 1);
  Fix(East(4), 47.0);
  EXPECT_EQ(UpdateMapForPosition(), 0);
  EXPECT_EQ(MapImage().sourceX, sourceX + 4) << "the carried pixel joins the next shift";
  EXPECT_EQ(GetMapRotationState().scrollRemainderX, 0);
  Fix(East(1), 47.0);
  UpdateMapForPosition();
  // From 4 back to 1 is -3: the shift is -2, taking the source from +4 to +2, and -1 is carried.
  EXPECT_EQ(MapImage().sourceX, sourceX + 2) << "three back: two shifted";
  EXPECT_EQ(GetMapRotationState().scrollRemainderX, -1) << "the carry keeps the sign";
  // The reference position follows the position outside cursor mode.
  double latitude = 0, longitude = 0;
  GetMapCenter(latitude, longitude);
  EXPECT_NEAR(longitude, East(1) * kDeg, 1e-12);
}

TEST_F(MapScreenTest, APositionThatLeavesTheImageAsksForARedraw) {
  Fix(8.0, 47.0);
  Start();
  Fix(8.5, 47.0);  // 500 pixels east
  // The position would lie near column 691 of a 384 column image, so no scrolling can show it and
  // the return value asks for a new image.
  EXPECT_EQ(UpdateMapForPosition(), 1);
  EXPECT_EQ(GetMapViewRecord(kPositionViewRecord).Longitude, 8.5) << "the position view takes the fix";
}

TEST_F(MapScreenTest, RecentringClampsTheWindowToTheImage) {
  struct Case {
    int32_t strip;
    int32_t dx, dy;  // the position's image point less (191, 191)
    int32_t sourceX, sourceY;
    bool refresh;
  } cases[] = {
      // Image point (350, 370): x clamped to 143, kept on its column pair.
      {1, 159, 179, 142, 123, true},
      {0, 159, 179, 142, 87, true},
      {1, -150, -100, 0, 0, true},    // (41, 91): x would be -78
      {1, 0, 0, 72, 59, false},       // (191, 191): no clamp
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    ResetDrawingLayers();
    // Every case recentres, which changes cursor, layers and refresh flags, so all three are set
    // afresh.
    InitMapCursor();
    ClearMapRefresh(0xFFFFFFFF);
    WriteSetting(setting::MapDataStripShown, c.strip);
    Fix(East(c.dx), South(c.dy));
    InitMapPositionState();
    CreateMapScreenLayers();
    // What a new image is drawn for (its street names placed for) is the
    // window the recentring then places.
    const SurfaceRect planned = RecentredMapWindow();
    RecentreMapImage();
    const DrawingLayer layer = MapImage();
    EXPECT_EQ(layer.sourceX, c.sourceX);
    // Unclamped, the top row is the position's row less the marker's 132 with the strip: 191 - 132
    // = 59, while 91 - 132 = -41 becomes 0. At the lower end the window must finish on row 382, so
    // 260 rows start at most at 123 and 296 rows at most at 87.
    EXPECT_EQ(layer.sourceY, c.sourceY);
    EXPECT_EQ(planned, (SurfaceRect{layer.sourceX, layer.sourceX + (layer.right - layer.left), layer.sourceY,
                                    layer.sourceY + (layer.bottom - layer.top)}));
    // Both bits have to be set together, and they are set only when the window was clamped, as the
    // position then is not under the marker's usual place.
    EXPECT_EQ((GetMapRefresh() & 0x900) == 0x900, c.refresh);
    const MapViewRecord& view = GetMapViewRecord(kPositionViewRecord);
    const SurfacePoint s = BitmapToScreen(view.X, view.Y);
    const SurfacePoint cursor = GetMapCursorPoint();
    // After clamping, the position is away from the window's middle: image point (350, 370) with
    // source (142, 123) is about (208, 247) on the screen. The tolerance of 6 leaves room for the
    // cursor's own limits.
    EXPECT_NEAR(cursor.x, s.x, 6) << "the cursor goes to the position, within its limits";
    EXPECT_NEAR(cursor.y, s.y, 6);
  }
}

TEST_F(MapScreenTest, TheLayoutSwitchKeepsTheImageWhenThePositionIsWellInside) {
  Fix(8.0, 47.0);
  Start();
  const DrawingLayer before = MapImage();
  // The return value is the refresh still needed. The image can stay because the taller window
  // fits on it: from source row 59, 296 rows end at row 354.
  EXPECT_EQ(SetMapLayoutMode(kMapRefreshFullLayout), kMapRefreshWaypoints) << "only the overlays";
  DrawingLayer after = MapImage();
  EXPECT_EQ(after.bottom, 295);
  EXPECT_EQ(after.sourceX, before.sourceX);
  EXPECT_EQ(after.sourceY, before.sourceY);
  EXPECT_EQ(ReadSetting(setting::MapDataStripShown), 0);
  EXPECT_EQ(Layer(GetMapScreenLayers().scalePanel).enabled, 0);
  EXPECT_EQ(SetMapLayoutMode(kMapRefreshStripLayout), kMapRefreshWaypoints);
  EXPECT_EQ(MapImage().bottom, 259);
  EXPECT_EQ(Layer(GetMapScreenLayers().scalePanel).enabled, 1);
  // The position near the window's edge: a full redraw.
  GetMapViewRecord(kPositionViewRecord).X = MapImage().sourceX + 4;
  // When the image cannot be kept, the requested layout flag itself comes back.
  EXPECT_EQ(SetMapLayoutMode(kMapRefreshFullLayout), kMapRefreshFullLayout);
}

TEST_F(MapScreenTest, CursorMovesAcrossTheNorthLimitAreRefusedGoingNorth) {
  View(0.0, 79.0, 10.0);  // latitude 80 on image row 181
  ASSERT_EQ(NorthLimitRow(), 181);
  Fix(0.0, 79.0);
  Start();
  SetMapCursorMode(true);
  ShowMapCursor();
  // The cursor on image row 185.
  const SurfacePoint at = BitmapToScreen(191, 185);
  SetMapCursorPosition(at.x, at.y);
  EXPECT_NE(IsMapCursorMoveBlocked(at.x, at.y, 0, -4), 0) << "to row 181";
  EXPECT_EQ(IsMapCursorMoveBlocked(at.x, at.y, 0, -3), 0);
  EXPECT_EQ(IsMapCursorMoveBlocked(at.x, at.y, 0, 8), 0);
  for (int i = 0; i < 4; ++i) PushMapKey(kMapKeyUp);
  HandleMapCursorKey(1);
  // The four keys are added up and tested as one move of -4. Taken one at a time, the first three
  // would have been allowed and the cursor would stand three rows higher.
  EXPECT_EQ(GetMapCursorPoint(), at) << "refused upward";
  for (int i = 0; i < 4; ++i) PushMapKey(kMapKeyDown);
  HandleMapCursorKey(1);
  EXPECT_EQ(GetMapCursorPoint().y, at.y + 4) << "allowed downward";
}

TEST_F(MapScreenTest, APanAcrossTheDateLineNudgesTheMapByFourPixels) {
  View(179.5, 10.0, 100.0);
  Fix(179.5, 10.0);
  Start();
  const SurfacePoint marker = GetPositionMarkerPoint();
  const MapImagePoint p = ScreenToBitmap(marker.x, marker.y);
  // Centres the transform on the marker's image point instead of (191, 191), so that exactly 179.5
  // degrees lies under the marker and the crossing can be worked out in pixels.
  set_.Transform->SetScaleAndCentre(p.x, p.y, 179.5, -10.0, 100.0, 0);
  EXPECT_NEAR(ScreenToGeo(p.x, p.y).Longitude, 179.5, 1e-9);
  EnterMapCursorMode();
  ClearMapRefresh(0xFFFFFFFF);
  const int32_t sourceX = MapImage().sourceX;
  const int32_t markerLeft = Layer(GetMapScreenLayers().markerImage).left;
  // At 100 pixels per degree, 60 pixels are 0.6 degrees: 179.5 + 0.6 = 180.1, which is -179.9.
  // Only the image layer is scrolled here; the check for a crossing is made in UpdateCursorView.
  ASSERT_EQ(ScrollDrawingLayer(GetMapScreenLayers().mapImage, 60, 0), 1);  // 179.5 to -179.9
  UpdateCursorView();
  EXPECT_EQ(MapImage().sourceX, sourceX + 64);
  // The marker layer did not take part in the scroll of 60, so it moves by the nudge alone,
  // against the image's direction.
  EXPECT_EQ(Layer(GetMapScreenLayers().markerImage).left, markerLeft - 4);
  EXPECT_EQ(GetMapRefresh() & 0x30100, 0x30100u);
  // Without a crossing: no nudge.
  ClearMapRefresh(0xFFFFFFFF);
  // The view already lies beyond the line, and two more pixels stay on that side. The source grows
  // by just these two, from 64 to 66.
  ASSERT_EQ(ScrollDrawingLayer(GetMapScreenLayers().mapImage, 2, 0), 1);
  UpdateCursorView();
  EXPECT_EQ(MapImage().sourceX, sourceX + 66);
  EXPECT_EQ(GetMapRefresh(), 0u);
}

TEST_F(MapScreenTest, CursorModeHoldsTheMapAndLimitsTheCursorToTheWindow) {
  Fix(8.0, 47.0);
  Start();
  EnterMapCursorMode();
  EXPECT_TRUE(IsMapCursorMode());
  EXPECT_EQ(GetMapViewRecord(kPositionViewRecord).FollowState, kViewHeld);
  EXPECT_EQ(CurrentMapViewRecordIndex(), kCursorViewRecord);
  const MapCursor& cursor = GetMapCursor();
  // The cursor keeps 6 pixels from the window's sides: the 240 columns run from 0 to 239, and 239
  // - 6 = 233.
  EXPECT_EQ(cursor.xMin, 6);
  EXPECT_EQ(cursor.xMax, 233);
  EXPECT_EQ(cursor.yMin, 6);
  EXPECT_EQ(cursor.yMax, 242) << "above the scale panel";
  const MapViewRecord& view = GetMapViewRecord(kCursorViewRecord);
  const GeoPoint g = ScreenToGeo(view.X, view.Y);
  // The record's degrees come from its own image point, and its fix holds the same place in
  // radians.
  EXPECT_EQ(view.Longitude, g.Longitude);
  EXPECT_NEAR(view.Fix.latitude, g.Latitude * kDeg, 1e-12);
  // A held map: the marker moves over it instead of the map scrolling.
  const DrawingLayer marker = Layer(GetMapScreenLayers().markerImage);
  const int32_t sourceX = MapImage().sourceX;
  Fix(East(2), 47.0);
  UpdateMapForPosition();
  EXPECT_EQ(MapImage().sourceX, sourceX);
  EXPECT_EQ(Layer(GetMapScreenLayers().markerImage).left, marker.left + 2);
}

TEST_F(MapScreenTest, OnlyViewRecordsZeroAndOneAreTaken) {
  PositionFix fix{};
  fix.latitude = 10 * kDeg;
  MapViewRecord selected;
  EXPECT_EQ(SelectMapViewRecord(fix, 1), 1);
  EXPECT_EQ(GetSelectedViewRecord(selected), 1);
  EXPECT_DOUBLE_EQ(selected.Latitude, 10.0);
  for (int n : {-1, 2, 7}) {
    SCOPED_TRACE(n);
    // A latitude unlike the 10 degrees selected before, so that a wrongly accepted record would
    // show in the checks below.
    fix.latitude = 20 * kDeg;
    EXPECT_EQ(SelectMapViewRecord(fix, n), 0);
    EXPECT_EQ(SetViewRecordState(n, 0), 0);
    EXPECT_EQ(CentreOnViewRecord(n), 0);
    EXPECT_EQ(GetSelectedViewRecord(selected), 1);
    EXPECT_DOUBLE_EQ(selected.Latitude, 10.0);
    EXPECT_EQ(CurrentMapViewRecordIndex(), kPositionViewRecord);
  }
}

TEST(HeadingSectorTest, SectorsAreCentredOnTheirDirections) {
  struct Case {
    int32_t degrees;
    int16_t sector;
  } cases[] = {{0, 0}, {11, 0}, {12, 1}, {34, 2}, {90, 4}, {180, 8}, {337, 15}, {349, 0}, {359, 0}};
  for (const Case& c : cases) EXPECT_EQ(HeadingSector(c.degrees), c.sector) << c.degrees;
  EXPECT_EQ(NorthArrowIndex(0), 0);
  EXPECT_EQ(NorthArrowIndex(90), 2) << "turned for heading 270: north to the right";
  EXPECT_EQ(NorthArrowIndex(200), 4);
  EXPECT_EQ(NormaliseDegrees(-90), 270);
  EXPECT_EQ(NormaliseDegreesF(720.5f), 0.5f);
}

TEST_F(MapScreenTest, TrackUpTurnsTheMapOnlyAfterTwoSteadyUpdates) {
  WriteSetting(setting::MapOrientation, int32_t(0));
  Fix(8.0, 47.0, 5.0f, 0.0);
  Start();
  // Steady updates first, so that the jump to 90 degrees is the only thing the debounce has to
  // judge.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(UpdateMapForPosition(), 0) << "steady north";
  Fix(8.0, 47.0, 5.0f, 90.0);
  EXPECT_EQ(UpdateMapForPosition(), 0) << "the jump itself";
  EXPECT_EQ(UpdateMapForPosition(), 0) << "steady once";
  EXPECT_EQ(UpdateMapForPosition(), 1) << "steady twice: turned";
  // The map turns against the course so that the course points up: 360 - 90 = 270.
  EXPECT_EQ(GetMapRotationState().appliedRotation, 270);
  EXPECT_EQ(GetMapViewRecord(kPositionViewRecord).HeadingSector, 0) << "the marker points up on a turned map";
}

TEST_F(MapScreenTest, NorthOfEightyDegreesTheMapIsNotTurned) {
  WriteSetting(setting::MapOrientation, int32_t(0));
  View(8.0, 85.0, kViewScale);
  Fix(8.0, 85.0, 5.0f, 90.0);
  Start();
  // Five updates are more than the three a turn takes further south, so a turn that was merely
  // delayed would show.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(UpdateMapForPosition(), 0);
  EXPECT_EQ(GetMapRotationState().appliedRotation, 0);
  EXPECT_EQ(GetMapRotationState().polar, 1);
}

TEST_F(MapScreenTest, AFixOlderThanThirtySecondsShowsTheRoundMarker) {
  Fix(8.0, 47.0, 5.0f, 90.0);
  Start();
  UpdateMapForPosition();
  // In sectors of 22.5 degrees, course 90 is 90 / 22.5 = 4.
  EXPECT_EQ(GetMapViewRecord(kPositionViewRecord).HeadingSector, 4) << "North Up: the course";
  Fix(8.0, 47.0, 5.0f, 90.0, 31);
  UpdateMapForPosition();
  EXPECT_EQ(GetMapViewRecord(kPositionViewRecord).HeadingSector, kNoHeadingSector);
  // The fix is fresh again, so the missing flag alone accounts for the round marker.
  Fix(8.0, 47.0, 5.0f, 90.0);
  StatusFlags().store(0);  // not the receiver's position
  UpdateMapForPosition();
  EXPECT_EQ(GetMapViewRecord(kPositionViewRecord).HeadingSector, kNoHeadingSector);
}

TEST_F(MapScreenTest, ThePointAheadLiesFifteenSecondsAlongTheCourse) {
  // The bit is added to the flags, keeping the receiver position flag from SetUp.
  StatusFlags().fetch_or(4);
  struct Case {
    float speed;
    double latitude;
    // The distance is 15 seconds of travel, 15 * 15 = 225 metres, but at least 50: a speed of 2
    // would give only 30.
    float metres;
  } cases[] = {{15.0f, 47.0, 225.0f}, {2.0f, 47.0, 50.0f}, {15.0f, 90.0, 225.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Fix(8.0, c.latitude, c.speed, 30.0);
    // Restarts the position state, so no point ahead is left over from the case before.
    InitMapPositionState();
    UpdateMapRotationState(false);
    const MapRotationState& s = GetMapRotationState();
    EXPECT_EQ(s.lookaheadDue, 1);
    EXPECT_FLOAT_EQ(s.lookaheadDistance, c.metres);
    EXPECT_TRUE(std::isfinite(s.lookahead.Fix.longitude)) << "no division by a zero cosine at the pole";
    EXPECT_TRUE(std::isfinite(s.lookahead.Longitude));
    // The distance is compared away from the pole only; there the finite checks above are the
    // test.
    if (c.latitude < 80) {
      const float d = QuickDistance(s.newPosition.Fix.latitude, s.newPosition.Fix.longitude,
                                    s.lookahead.Fix.latitude, s.lookahead.Fix.longitude);
      EXPECT_NEAR(d, c.metres, c.metres * 0.01);
    }
    VelocityRecord v{};
    v.speed = v.speedCopy = c.speed;
    v.course = v.courseCopy = float(32.0 * kDeg);
    StoreVelocity(v);
    // Position and speed are as before and only the course went from 30 to 32 degrees, so the
    // small turn is enough to make the point ahead due.
    UpdateMapRotationState(false);
    EXPECT_EQ(GetMapRotationState().lookaheadDue, 1) << "the course turned by two degrees";
  }
}

}  // namespace
}  // namespace ostrel
