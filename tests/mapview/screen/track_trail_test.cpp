// The track trail on the real canvas: the gap between points that are
// joined, the full redraw over a full ring, the update's walk from the last
// joined point, the empty log, the 180th meridian, and the exclusive-or
// tail that leaves the image as it was when erased.
#include <gtest/gtest.h>

#include <cstring>

#include "frame/base/critical_section.h"
#include "frame/settings/settings_store.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_window.h"
#include "mapview/screen/track_trail.h"
#include "mapview/view/map_coordinates.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/track/track_log.h"
#include "tests/mapview/canvas_fixture.h"
#include "tests/mapview/screen_view.h"
#include "tests/support/maths_constants.h"
#include "tests/support/test_fix.h"

namespace ostrel {
namespace {

using testing::kDeg;
using testing::kSecondsPerWeek;
using testing::kViewLatitude;
using testing::kViewLongitude;
using testing::kViewScale;

// The tests put points straight into the track log, draw the trail into the 384 x 384 map image
// and count the pixels that changed. Most x and y values are image points, which Point turns into
// positions.
class TrackTrailTest : public testing::CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    // View works through this transform, so it has to exist before the first call of View.
    set_.Transform = new MapTransform();
    SetCurrentMapSet(&set_);
    ResetFixPipeline();
    ResetMapViewRecords();
    CreateMapScreenLayers();
    View(kViewLongitude);
    ClearLog();
    ResetTrackTrail();
    // This comes after ResetTrackTrail, which asks for a full refresh; the tests begin with no
    // flag set.
    ClearMapRefresh(0xFFFFFFFF);
    Paint(0, 0, 383, 383, 0);
  }
  void TearDown() override {
    ClearLog();
    // set_ is a member of the fixture, so the global pointer to it must be gone before the fixture
    // is.
    SetCurrentMapSet(nullptr);
    MapViewCentre() = MapViewCentreRecord{};
    ResetFixPipeline();
    ResetMapViewRecords();
    ClearMapRefresh(0xFFFFFFFF);
    ResetDrawingLayers();
    CanvasTest::TearDown();
  }
  // Image point (191, 191) shows the given longitude. The latitude is passed negated, which goes
  // with image rows that grow southwards.
  void View(double longitude) { set_.Transform->SetScaleAndCentre(191, 191, longitude, -kViewLatitude, kViewScale, 0); }
  static void ClearLog() {
    CriticalSectionGuard lock(GlobalDataLock());
    TrackLog& log = GetTrackLog();
    std::memset(log.points, 0, sizeof log.points);
    log.head = kEmptyTrackHead;
    log.count = 0;
  }
  // A point at image point (x, y) of a view centred on centreLon.
  static TrackPoint Point(int32_t x, int32_t y, double seconds, int16_t week = 2000,
                          double centreLon = kViewLongitude) {
    // This is the inverse of View: x = 291 lies 100 / kViewScale degrees east of the centre, and y
    // = 91 as far north of it. The floats round a little, so the tests look at a band of rows
    // around a line and not at a single one.
    TrackPoint p{};
    p.longitude = float((centreLon + (x - 191) / kViewScale) * kDeg);
    p.latitude = float((kViewLatitude - (y - 191) / kViewScale) * kDeg);
    p.secondsOfWeek = seconds;
    p.week = week;
    return p;
  }
  // Only the slot is filled; the trail does not take the point in until SetRing moves the head and
  // the count over it.
  static void Store(int slot, const TrackPoint& p) {
    CriticalSectionGuard lock(GlobalDataLock());
    GetTrackLog().points[slot] = p;
  }
  static void SetRing(int16_t head, int16_t count) {
    CriticalSectionGuard lock(GlobalDataLock());
    GetTrackLog().head = head;
    GetTrackLog().count = count;
  }
  // Both edges are included, so 110..240 by 148..152 is 131 * 5 = 655 pixels, less those still in
  // background colour 0.
  int Inked(int left, int top, int right, int bottom) {
    return (right - left + 1) * (bottom - top + 1) - Count(Logical(0), left, top, right, bottom);
  }

  MapSet set_;
};

TEST_F(TrackTrailTest, PointsFourHoursOrDaysOrAWeekApartAreNotJoined) {
  // The limit is 4 hours, 14400 s, which itself no longer joins. The gap has to count the weeks
  // too: two points with second 5000 in weeks 2000 and 2001 would otherwise seem to be 0 s apart.
  struct Case {
    int16_t weekA;
    double secondsA;
    int16_t weekB;
    double secondsB;
    bool joined;
  } cases[] = {
      {2000, 1000, 2000, 1000 + 14399, true},
      {2000, 1000, 2000, 1000 + 14400, false},
      {2000, 604700, 2001, 100, true},      // across the week boundary: 200 s
      {2000, 0, 2000, kSecondsPerWeek / 2, false},  // half a week
      {2000, 5000, 2001, 5000, false},      // exactly one week
      {2001, 100, 2000, 604700.9, true},    // seconds truncated, either order
  };
  SetCurrentSurface(kSurfaceMapImage);  // a segment draws in the current surface and style
  SetForegroundColor(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondsB);
    Paint(0, 0, 383, 383, 0);
    const TrackPoint a = Point(100, 150, c.secondsA, c.weekA), b = Point(250, 150, c.secondsB, c.weekB);
    EXPECT_EQ(AreTrailPointsJoined(a, b), c.joined);
    EXPECT_EQ(DrawTrailSegment(a, b), c.joined ? 1 : 0);
    // The band stays 10 pixels clear of the segment's ends at x = 100 and 250, so only the line
    // itself can ink it.
    EXPECT_EQ(Inked(110, 148, 240, 152) > 0, c.joined);
  }
}

TEST_F(TrackTrailTest, AFullRingWithHead10IsDrawnFrom11To10AndNeverJoinsTheHeadToTheOldest) {
  // Oldest slot 11 at (100, 100), then (140, 100) ... the newest two, slots 9
  // and 10, at (140, 200) and (100, 200); one second apart all round.
  for (int slot = 0; slot < kTrackPoints; ++slot) {
    // k is the age rank of a slot, 0 for the oldest: slot 11 gives 0, slot 9 gives kTrackPoints -
    // 2 and slot 10 gives kTrackPoints - 1. Adding kTrackPoints first keeps the left side of %
    // from going negative for slots 0 to 10.
    const int k = (slot - 11 + kTrackPoints) % kTrackPoints;
    // The path is open on its left side. The oldest point and the head both have x = 100, so a
    // wrong join between them would ink column 100 between rows 100 and 200, where nothing else is
    // drawn.
    int32_t x = 140, y = 100;
    if (k == 0) x = 100;
    if (k == kTrackPoints - 1) x = 100, y = 200;
    if (k == kTrackPoints - 2) y = 200;
    Store(slot, Point(x, y, 1000.0 + k));
  }
  SetRing(10, kTrackPoints);
  RedrawTrackTrail();
  const TrackTrailState& t = GetTrackTrailState();
  EXPECT_EQ(t.lastThree[0], 8);
  EXPECT_EQ(t.lastThree[1], 9);
  EXPECT_EQ(t.lastThree[2], 10);
  EXPECT_EQ(t.lastJoined, 10);
  EXPECT_GT(Inked(105, 99, 135, 101), 0) << "oldest to the next";
  EXPECT_GT(Inked(105, 199, 135, 201), 0) << "the newest segment";
  EXPECT_EQ(Inked(99, 110, 101, 190), 0) << "the head is not joined to the oldest";

  // The update starts at the head itself: nothing new is joined.
  Paint(0, 0, 383, 383, 0);
  UpdateTrackTrail();
  EXPECT_EQ(Inked(99, 110, 101, 190), 0);
  EXPECT_GT(Inked(105, 199, 135, 201), 0) << "the cached segments drawn again";
}

TEST_F(TrackTrailTest, TheUpdateJoinsOnlyTheNewPoints) {
  Store(0, Point(100, 120, 10));
  Store(1, Point(150, 120, 20));
  SetRing(1, 2);
  RedrawTrackTrail();
  EXPECT_EQ(GetTrackTrailState().lastJoined, 1);
  Store(2, Point(200, 120, 30));
  Store(3, Point(250, 120, 40));
  SetRing(3, 4);
  // With the image wiped, whatever shows next was drawn by the update: the new segments from 150
  // to 250, and the one from 100 to 150 out of the cached points.
  Paint(0, 0, 383, 383, 0);
  UpdateTrackTrail();
  EXPECT_GT(Inked(160, 119, 240, 121), 0);
  EXPECT_GT(Inked(105, 119, 145, 121), 0) << "the cached segment";
  EXPECT_EQ(GetTrackTrailState().lastJoined, 3);
  EXPECT_EQ(GetTrackTrailState().lastThree[2], 3);
}

TEST_F(TrackTrailTest, AnEmptyLogDrawsNothingAndLeavesTheCacheEmpty) {
  RedrawTrackTrail();
  UpdateTrackTrail();
  EXPECT_EQ(Inked(0, 0, 383, 383), 0);
  const TrackTrailState& t = GetTrackTrailState();
  EXPECT_EQ(t.lastThree[2], kNoTrailIndex);
  EXPECT_EQ(t.lastJoined, kNoTrailIndex);
  EXPECT_EQ(IsTrackTailClear(), 1);
  ResetTrackTrail();
  EXPECT_NE(GetMapRefresh() & kMapRefreshFull, 0u);
}

TEST_F(TrackTrailTest, PointsOnBothSidesOfThe180thMeridianAreJoinedAcrossIt) {
  View(179.9);
  // The view centre record is set to the transform's centre, so both agree on which side of the
  // meridian the view lies.
  MapViewCentre().Longitude = 179.9;
  TrackPoint east = Point(242, 191, 10, 2000, 179.9), west = Point(344, 191, 20, 2000, 179.9);
  // A full turn is taken off, so the point is stored with a negative longitude, as 180.2 degrees
  // would become -179.8. The view must still place it to the right of the first point.
  west.longitude = float(west.longitude - 360.0 * kDeg);
  Store(0, east);
  Store(1, west);
  SetRing(1, 2);
  RedrawTrackTrail();
  EXPECT_GT(Inked(250, 190, 300, 192), 0);
  // A line drawn the long way round would leave the first point, at x = 242, to the left and cross
  // this area.
  EXPECT_EQ(Inked(72, 185, 230, 197), 0);
}

TEST_F(TrackTrailTest, TheTailIsExclusiveOrAndErasingItLeavesTheImageAsBefore) {
  Store(0, Point(120, 150, 10));
  Store(1, Point(160, 150, 20));
  SetRing(1, 2);
  // The block lies across the way from the newest point (160, 150) to the marker (230, 230), so
  // the tail runs over background and over colour 5.
  Paint(200, 100, 260, 260, 5);
  RedrawTrackTrail();
  // The copy is taken after the redraw, so it holds the trail as well, and the comparison at the
  // end covers every pixel of the image.
  const auto before = Pixels(0, 0, 383, 383);
  // The position marker at (230, 230), the fix anywhere.
  testing::StorePositionFix(kViewLongitude, kViewLatitude);
  MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
  position.X = 230;
  position.Y = 230;
  EXPECT_EQ(IsTrackTailClear(), 1);
  UpdateTrackTrail();
  EXPECT_EQ(IsTrackTailClear(), 0);
  EXPECT_NE(Pixels(0, 0, 383, 383), before);
  // Exclusive or with the colour bits of 5 gives a value that neither the block nor the background
  // has, so a count above 0 means the tail was inverted and not painted over.
  EXPECT_GT(Count(Logical(0) ^ Logical(5), 205, 205, 225, 225), 0) << "inverted over the green";
  // The marker onto the newest point: the old tail goes, no new one.
  position.X = 160;
  position.Y = 150;
  UpdateTrackTrail();
  EXPECT_EQ(IsTrackTailClear(), 1);
  EXPECT_EQ(Pixels(0, 0, 383, 383), before);
}

}  // namespace
}  // namespace ostrel
