// The view of a whole route: the box centre (also across 180 degrees) and
// the closest zoom level of the ladder whose view holds the box.
#include "mapview/view/route_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "frame/settings/settings_store.h"
#include "mapview/view/map_scale_ladder.h"
#include "navigation/stores/nav_math.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::kDeg;
using testing::kEarthRadius;

// The waypoint store, message store and scale ladder outlive a test, so each test starts by
// putting them into a known state and builds its own routes with MakeRoute.
class RouteViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    WaypointStore::Validate(2);
    WaypointMessageStore::Validate(2);
    MapSetScaleList().ResetToDefaults();
  }
  void TearDown() override { WaypointStore::Validate(2); }

  // A route through the points (degrees) in route slot r.
  void MakeRoute(int r, const std::vector<std::pair<double, double>>& points) {
    std::vector<int> ids;
    // Points are named R0, R1 and so on, and their ids are kept in route order for the legs. A
    // failed ASSERT leaves only MakeRoute, so the calling test would still go on.
    for (size_t k = 0; k < points.size(); ++k) {
      WaypointRecord w{};
      w.name[0] = 'R';
      w.name[1] = char('0' + k);
      w.latitude = points[k].first * kDeg;
      w.longitude = points[k].second * kDeg;
      w.status = kWaypointInUse;
      ids.push_back(WaypointStore::Add(w));
      ASSERT_GE(ids.back(), 0);
    }
    // A route of n points has n - 1 legs. Writing the test as k + 1 < size keeps the unsigned
    // arithmetic from wrapping for an empty list.
    for (size_t k = 0; k + 1 < ids.size(); ++k) {
      LegRecord leg{};
      GreatCircle(points[k].first * kDeg, points[k].second * kDeg, points[k + 1].first * kDeg,
                  points[k + 1].second * kDeg, leg.backBearing, leg.length, leg.bearing);
      ASSERT_EQ(RouteStore::AppendLeg(r, leg, RoutePointRef{0, int16_t(ids[k])},
                                      RoutePointRef{0, int16_t(ids[k + 1])}),
                1);
    }
    ASSERT_EQ(RouteStore::Commit(r), 1);
  }
  static double Metres(double lat1, double lon1, double lat2, double lon2) {
    float back = 0, d = 0, b = 0;
    GreatCircle(lat1 * kDeg, lon1 * kDeg, lat2 * kDeg, lon2 * kDeg, back, d, b);
    return d;
  }
};

// The level is the closest whose view (240 x 260 pixels, 8 kept free on
// every side for the ends' symbols) holds the box as the map lays it out.
TEST_F(RouteViewTest, CentreOfTheBoxAndTheClosestLevelThatHoldsIt) {
  // The third point lies inside the box of the other two, so averaging the points would give
  // longitude 8.133 and fail. The box centre is (8.0 + 8.3) / 2 = 8.15.
  MakeRoute(3, {{47.0, 8.0}, {47.2, 8.3}, {47.1, 8.1}});
  double lat = 0, lon = 0;
  const int16_t level = ComputeRouteViewCenter(3, lat, lon);
  EXPECT_NEAR(lat, 47.1 * kDeg, 1e-12);
  EXPECT_NEAR(lon, 8.15 * kDeg, 1e-12);
  // Both sides are roughly 22 km, since the cosine shortens the 0.3 degrees of longitude. The
  // width decides: it needs about 101 metres per pixel over 224 pixels, the height only about 91
  // over 244.
  const double ns = 0.2 * kDeg * kEarthRadius, ew = 0.3 * kDeg * kEarthRadius * std::cos(47.1 * kDeg);
  auto holds = [&](int index) {
    const double perPixel = MetresPerPixelAtScale(MapSetScaleList().Scales[index], 47.1);
    return ew <= perPixel * 224 && ns <= perPixel * 244;
  };
  // The returned level is one above the index of the ladder entry that fits. A level above 2 keeps
  // the closer entry, level - 2, at index 1 or more.
  ASSERT_GT(level, 2);
  EXPECT_TRUE(holds(level - 1)) << "the level holds the box";
  EXPECT_FALSE(holds(level - 2)) << "the level closer does not";
}

TEST_F(RouteViewTest, BoxAcrossTheDateLineIsCentredOnIt) {
  // A plain mean of 179 and -179 would be 0, on the far side of the earth. The absolute value is
  // compared because 180 and -180 are the same meridian.
  MakeRoute(0, {{-17.0, 179.0}, {-17.5, -179.0}});
  double lat = 0, lon = 0;
  ComputeRouteViewCenter(0, lat, lon);
  EXPECT_NEAR(lat, -17.25 * kDeg, 1e-12);
  EXPECT_NEAR(std::abs(lon), 180.0 * kDeg, 1e-9) << "the short way round, not 0";
}

TEST_F(RouteViewTest, RouteBeyondTheLargestScaleGivesZeroAndUnusedRoutesNothing) {
  MakeRoute(1, {{-60.0, -170.0}, {70.0, 170.0}, {0.0, 0.0}});
  double lat = 1.0, lon = 2.0;
  EXPECT_EQ(ComputeRouteViewCenter(1, lat, lon), 0);
  // The call for the oversized route may have written its centre, so the markers are set again
  // before checking that refused routes leave both outputs alone.
  lat = 1.0, lon = 2.0;
  for (int16_t r : {int16_t{2}, int16_t{-1}, int16_t{20}}) {
    EXPECT_EQ(ComputeRouteViewCenter(r, lat, lon), 0) << r;
    EXPECT_EQ(lat, 1.0);
    EXPECT_EQ(lon, 2.0);
  }
}

TEST(FindZoomLevelForScaleTest, NearestEntryNeverZeroAndBeyondTheLadder) {
  ScaleList& ladder = MapSetScaleList();
  ladder.ResetToDefaults();
  const uint32_t last = ladder.ScaleCount - 1;
  // The nearest entry to scale 0 would be index 0, but the lookup starts at 1. At the other end,
  // the last scale itself is still found, while twice that scale gives 65535 instead of the last
  // level.
  EXPECT_EQ(FindZoomLevelForScale(0.0), 1);
  EXPECT_EQ(FindZoomLevelForScale(ladder.Scales[5]), 5);
  EXPECT_EQ(FindZoomLevelForScale(ladder.Scales[last]), last);
  EXPECT_EQ(FindZoomLevelForScale(2.0 * ladder.Scales[last]), 65535);
}

}  // namespace
}  // namespace ostrel
