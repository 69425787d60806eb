// The view navigation of the map set against map_navigation_reference.py,
// which replays the same formulas on a north-up view in Python's doubles,
// and the rules each operation keeps: the view-scale clamp, a whole power
// of 1.1 when a rectangle is shown, the scale-list ends, re-centring.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "frame/settings/settings_store.h"
#include "mapview/screen/map_scrolling.h"
#include "mapview/view/map_view_record.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_scale_ladder.h"
#include "mapview/view/map_transform.h"
#include "tests/build_paths.h"
#include "tests/mapview/map_set_fixture.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::Radians;

struct NavigationReference {
  double a, e, d, f, viewScale;
  int index;
};

std::map<std::string, NavigationReference> RunNavigationReference() {
  const std::string command =
      std::string(OSTREL_PYTHON3) + " " + OSTREL_SOURCE_DIR + "/tests/mapview/map_navigation_reference.py";
  std::map<std::string, NavigationReference> out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream words(line);
    std::string name;
    NavigationReference r{};
    words >> name >> r.a >> r.e >> r.d >> r.f >> r.viewScale >> r.index;
    out[name] = r;
  }
  pclose(pipe);
  return out;
}

// The view record the zoom steps re-centre on: the position under the
// image's centre pixel, where the map screen keeps its view.
void ViewAtImageCentre() {
  const GeoPoint centre = ScreenToGeo(kMapImageCentre, kMapImageCentre);
  CurrentMapViewRecord().Longitude = centre.Longitude;
  CurrentMapViewRecord().Latitude = centre.Latitude;
}

void ExpectClose(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-11 + 1e-9) << what;
}

class MapNavigationTest : public MapSetFixture {
 protected:
  void SetUp() override { OpenViewSet(); }
  MapTransform& T() { return *Set().Transform; }
  // 1/|A| + 1/|D|: map units per pixel across and down, which the latitude
  // correction keeps.
  double UnitsPerPixel() { return 1 / std::fabs(T().A) + 1 / std::fabs(T().D); }
  MapPoint CentreOfView() { return T().ScreenRectToCorners(kMapImageRect).Centre(); }
};

TEST_F(MapNavigationTest, AgreesWithTheReference) {
  const std::map<std::string, std::function<void(MapSet&)>> scenarios = {
      {"show_map_rect", [](MapSet& s) { s.ShowMapRect(10.0, 11.0, -50.0, -49.0); }},
      {"fit_rect_below_range", [](MapSet& s) { s.FitRectInImage(10.0, 10.00005, -46.0, -45.99995); }},
      {"fit_rect_above_range", [](MapSet& s) { s.FitRectInImage(-170.0, 190.0, -90.0, 90.0); }},
      {"fit_rect_wide", [](MapSet& s) { s.FitRectInImage(9.0, 11.0, -46.5, -46.0); }},
      {"zoom_to_index_0", [](MapSet& s) { s.ZoomToIndex(0); }},
      {"zoom_to_index_200", [](MapSet& s) { s.ZoomToIndex(200); }},
      {"zoom_to_index_9", [](MapSet& s) { s.ZoomToIndex(9); }},
      {"zoom_in_at_1", [](MapSet& s) { s.ZoomToIndex(1), ViewAtImageCentre(), s.ZoomIn(GetViewCentreGeo()); }},
      {"zoom_out_at_last", [](MapSet& s) { s.ZoomToIndex(17), ViewAtImageCentre(), s.ZoomOut(GetViewCentreGeo()); }},
      {"zoom_in_from_13", [](MapSet& s) { ViewAtImageCentre(), s.ZoomIn(GetViewCentreGeo()); }},
  };
  const std::map<std::string, NavigationReference> reference = RunNavigationReference();
  ASSERT_EQ(reference.size(), scenarios.size());
  for (const auto& [name, run] : scenarios) {
    SCOPED_TRACE(name);
    ASSERT_EQ(OpenSet(), 1);
    run(Set());
    const NavigationReference& r = reference.at(name);
    ExpectClose(T().A, r.a, "a");
    ExpectClose(T().E, r.e, "e");
    ExpectClose(T().D, r.d, "d");
    ExpectClose(T().F, r.f, "f");
    ExpectClose(T().ViewScale, r.viewScale, "view scale");
    EXPECT_EQ(T().B, 0.0);
    EXPECT_EQ(T().C, 0.0);
    EXPECT_EQ(Set().Scales.CurrentIndex, r.index);
  }
}

TEST_F(MapNavigationTest, ShowMapRectFitsTheMarginByWholeZoomSteps) {
  const double before = UnitsPerPixel();
  Set().ShowMapRect(10, 11, -50, -49);
  // The latitude correction keeps the sum, so the fit's zoom shows in it: a
  // whole power of 1.1 (up to the settled matrix's 32 significant bits).
  const double steps = std::log(before / UnitsPerPixel()) / std::log(1.1);
  EXPECT_NEAR(steps, std::round(steps), 1e-8);
  EXPECT_EQ(std::round(steps), 13);
  // The view is centred on the rectangle; at the same zoom without the
  // correction it shows 4 / 1.1^13 degrees, just more than the 1.1 asked.
  // (A 1/1024 pixel off: the settled view has the centre a little beyond
  // the middle of the image.)
  const MapPoint c = CentreOfView();
  EXPECT_NEAR(c.X, 10.5, 0.01 / std::fabs(T().A));
  EXPECT_NEAR(c.Y, -49.5, 0.01 / std::fabs(T().D));
  EXPECT_GT(4 / std::pow(1.1, 13), 1.1);
  EXPECT_LT(4 / std::pow(1.1, 14), 1.1);  // one step more would cut the margin
}

TEST_F(MapNavigationTest, FitRectKeepsTheViewScaleInRange) {
  // A rectangle that would need a view scale of about 5 is shown at 10,
  // around the same centre.
  ASSERT_EQ(Set().FitRectInImage(10.0, 10.00005, -46.0, -45.99995), 1);
  EXPECT_NEAR(T().ViewScale, 10.0, 1e-6);
  const MapPoint c = T().ScreenToMapD(0, 0);
  const MapRect shown = T().ScreenRectToMapRect(kMapImageRect);
  EXPECT_NEAR((shown.MinX + shown.MaxX) / 2, 10.000025, 1e-9);
  EXPECT_NEAR((shown.MinY + shown.MaxY) / 2, -45.999975, 1e-9);
  EXPECT_LT(c.X, 10.0);
  ASSERT_EQ(Set().FitRectInImage(-170.0, 190.0, -90.0, 90.0), 1);
  EXPECT_NEAR(T().ViewScale, 20000000.0, 1e-3);
}

TEST_F(MapNavigationTest, DegenerateRequestsChangeNothing) {
  const MapTransform before = T();
  EXPECT_EQ(Set().FitRectInImage(10, 10, -46, -46), 0);
  EXPECT_EQ(Set().FitRect(9, 10, -47, -46, {0, 0, 383, 0}, 1), 0);
  EXPECT_EQ(Set().FitRect(9, 10, -47, -46, {5, 0, 5, 383}, 1), 0);
  const ViewCorners point{{10, -46}, {10, -46}, {10, -45}};
  EXPECT_EQ(Set().ShowCornersInImage(point), 0);
  const ViewCorners flat{{10, -46}, {11, -46}, {10, -46 + 1e-7}};
  EXPECT_EQ(Set().ShowCornersInImage(flat), 0);
  for (double MapTransform::*term : {&MapTransform::A, &MapTransform::B, &MapTransform::C, &MapTransform::D,
                                     &MapTransform::E, &MapTransform::F})
    EXPECT_EQ(T().*term, before.*term);
  // A closed set does not move.
  Set().Close();
  MapSet closed;
  closed.Transform = new MapTransform(before);
  EXPECT_EQ(closed.FitRectInImage(9, 10, -47, -46), 0);
  closed.PanBy(1, 1);
  EXPECT_EQ(closed.Transform->E, before.E);
}

TEST_F(MapNavigationTest, ModeOtherThanOneSetsANorthUpView) {
  ASSERT_EQ(Set().FitRect(9.0, 11.0, -47.0, -45.0, kMapImageRect, 0), 1);
  const MapImagePointD p0 = T().MapToScreenD(9.0, -47.0), p1 = T().MapToScreenD(11.0, -45.0);
  EXPECT_NEAR(p0.x, 0, 1e-9);
  EXPECT_NEAR(p0.y, 0, 1e-9);
  EXPECT_NEAR(p1.x, 383, 1e-9);
  EXPECT_NEAR(p1.y, 383, 1e-9);
  ViewCorners corners{{9.5, -46.5}, {10.5, -46.5}, {9.5, -45.5}};
  ASSERT_EQ(Set().ShowCorners(corners, {0, 0, 191, 191}, 0), 1);
  const MapImagePointD q = T().MapToScreenD(10.5, -45.5);
  EXPECT_NEAR(q.x, 191, 1e-9);
  EXPECT_NEAR(q.y, 191, 1e-9);
}

TEST_F(MapNavigationTest, ZoomToIndexEndsAndTheSavedLevel) {
  struct Case {
    uint8_t asked;
    int32_t index;
  } cases[] = {{0, 1}, {1, 1}, {9, 9}, {17, 17}, {18, 17}, {200, 17}, {255, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.asked));
    const MapPoint centre = CentreOfView();
    const double before = 1 / std::fabs(T().A);
    Set().ZoomToIndex(c.asked);
    EXPECT_EQ(Set().Scales.CurrentIndex, c.index);
    EXPECT_EQ(ReadSetting(setting::MapZoomLevel), c.index);
    EXPECT_EQ(FindZoomLevelForScale(T().ViewScale), c.index);
    // The zoom keeps the view centre (up to the 1/1024 pixel by which the
    // settled view's centre lies beyond the middle of the image, before and
    // after), and the view ends on the scale of the index.
    EXPECT_NEAR(CentreOfView().X, centre.X, 0.01 * (before + 1 / std::fabs(T().A)));
    EXPECT_NEAR(T().ViewScale / Set().ScaleOf(c.index), 1.0, 1e-9);
  }
}

TEST_F(MapNavigationTest, StepsStopAtTheListEndsButStillRecentre) {
  Set().ZoomToIndex(1);
  const GeoPoint before = ScreenToGeo(kMapImageCentre, kMapImageCentre);
  ViewAtImageCentre();
  Set().ZoomIn(GetViewCentreGeo());
  EXPECT_EQ(Set().Scales.CurrentIndex, 1);
  // Re-centred on the view position, here the one under the centre pixel.
  const GeoPoint after = ScreenToGeo(kMapImageCentre, kMapImageCentre);
  EXPECT_NEAR(after.Longitude, before.Longitude, 1 / std::fabs(T().A));
  EXPECT_NEAR(after.Latitude, before.Latitude, 1 / std::fabs(T().D));
  Set().ZoomToIndex(17);
  Set().ZoomOut(GetViewCentreGeo());
  EXPECT_EQ(Set().Scales.CurrentIndex, 17);
  for (int i = 0; i < 3; ++i) Set().ZoomIn(GetViewCentreGeo());
  EXPECT_EQ(Set().Scales.CurrentIndex, 14);
  EXPECT_EQ(FindZoomLevelForScale(T().ViewScale), 14);
}

// A zoom in and back out, or out and back in, returns to the view it
// started from bit for bit, at every level, turned or not, east and west,
// north and south: a point exactly on a pixel boundary then falls on the
// same side of it. (Near 46.54 north the latitude the correction reads lies
// by a half degree at level 10, where the level a zoom came from decided
// the whole degree.)
TEST_F(MapNavigationTest, ZoomingThereAndBackReturnsTheSameViewBitForBit) {
  const GeoPoint positions[] = {{10.123456789, 46.54321}, {-70.6, -33.4}, {1e-4, -2e-4}};
  const double turns[] = {0.0, 0.7, -2.9};
  for (const GeoPoint& q : positions) {
    for (const double turn : turns) {
      SCOPED_TRACE(::testing::Message() << q.Longitude << ", " << q.Latitude << " turned " << turn);
      ASSERT_EQ(OpenSet(), 1);
      if (turn != 0) T().RotateAbout({191, 191}, turn);
      Set().ZoomToIndex(2);
      Set().ZoomIn(q);
      const int32_t highest = int32_t(Set().Scales.ScaleCount) - 1;
      for (int32_t level = 1; level <= highest; ++level) {
        SCOPED_TRACE(level);
        if (level > 1) Set().ZoomOut(q);
        ASSERT_EQ(Set().Scales.CurrentIndex, level);
        EXPECT_EQ(T().MapToScreen(q.Longitude, -q.Latitude), (MapImagePoint{192, 192})) << "the position in the middle";
        const MapTransform before = T();
        auto expectSame = [&](const char* trip) {
          for (double MapTransform::*term : {&MapTransform::A, &MapTransform::B, &MapTransform::C, &MapTransform::D,
                                             &MapTransform::E, &MapTransform::F})
            EXPECT_EQ(T().*term, before.*term) << trip;
        };
        if (level >= 2) {
          Set().ZoomIn(q);
          Set().ZoomOut(q);
          expectSame("in, out");
        }
        if (level < highest) {
          Set().ZoomOut(q);
          Set().ZoomIn(q);
          expectSame("out, in");
        }
      }
    }
  }
}

TEST_F(MapNavigationTest, PanByMovesTheView) {
  const MapPoint before = CentreOfView();
  Set().PanBy(0.25, -0.5);
  const MapPoint after = CentreOfView();
  EXPECT_NEAR(after.X - before.X, 0.25, 1e-12);
  EXPECT_NEAR(after.Y - before.Y, -0.5, 1e-12);
}

TEST_F(MapNavigationTest, StartupViewShowsTheInitialRectangleAtAListScale) {
  // INITIAL_CENTER 9 10 -47 -46, fitted, then snapped to the nearest scale.
  Set().ShowStartupView();
  const MapPoint c = CentreOfView();
  EXPECT_NEAR(c.X, 9.5, 1 / std::fabs(T().A));
  EXPECT_NEAR(c.Y, -46.5, 1 / std::fabs(T().D));
  const int32_t index = Set().Scales.CurrentIndex;
  EXPECT_EQ(index, FindZoomLevelForScale(T().ViewScale));
  EXPECT_NEAR(T().ViewScale / Set().ScaleOf(index), 1.0, 0.05);
  EXPECT_NEAR(std::fabs(T().A / T().D), std::cos(Radians(46.5)), 0.01);
}

TEST_F(MapNavigationTest, CenterMapOnKeepsTheZoomWithinTheAllowedScales) {
  Set().ZoomToIndex(9);
  const double scale = T().ViewScale;
  CenterMapOn(10.5, 45.5);
  const GeoPoint centre = ScreenToGeo(kMapImageCentre, kMapImageCentre);
  EXPECT_NEAR(centre.Longitude, 10.5, 2 / std::fabs(T().A));
  EXPECT_NEAR(centre.Latitude, 45.5, 2 / std::fabs(T().D));
  EXPECT_NEAR(T().ViewScale / scale, 1.0, 0.02);
  // A view zoomed in below the smallest allowed scale is brought back to
  // it when it is centred.
  T().ScaleBy(10000);
  ASSERT_LT(T().ViewScale, 10);
  CenterMapOn(10.5, 45.5);
  EXPECT_NEAR(T().ViewScale, 10, 0.5);
}

}  // namespace
}  // namespace ostrel
