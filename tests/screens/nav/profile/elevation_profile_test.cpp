// The elevation profile: its points, legs, elevations and statistics from a
// route, a drawn path and the track over an elevation layer of the fixture
// writers (a plane rising 1 m per sample eastwards, with a tile missing),
// the view's scales, zoom and stepping, and the screen through the real
// kit, judged by what it renders. Leg lengths and StepAlongBearing are
// checked against GeographicLib's GeodSolve on the sphere of kEarthRadius.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "navigation/format/unit_format_distance.h"
#include "frame/base/engine_alloc.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "geodesy/earth/geoid_height.h"
#include "frame/time/utc_time.h"
#include "frame/storage/storage_files.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/containers/container_subfiles.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_icon_images.h"
#include "navigation/stores/waypoint_store.h"
#include "navigation/track/track_log.h"
#include "platform/gui/core/text_fit_check.h"
#include "platform/storage/device_root.h"
#include "screens/nav/profile/elevation_profile_screen.h"
#include "mapview/screen/overlay_point_list.h"
#include "tests/screens/nav/profile/profile_fixture.h"
#include "tests/screens/waypoints/nearest_fixture.h"
#include "tests/support/text_number.h"
#include "ui/base/standard_fonts.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::kEarthRadius;
using testing::kSurveyFoot;

TEST(ProfileStepTest, EveryPointUpTo80ElseTheSmallestStepThatKeeps80) {
  const struct {
    int count, step;
  } cases[] = {{2, 1}, {80, 1}, {81, 2}, {159, 2}, {160, 3}, {239, 3}, {2001, 26}};
  for (const auto& c : cases) EXPECT_EQ(ChooseProfileStep(c.count), c.step) << c.count;
}

TEST(ProfileStepTest, StepAlongBearingFollowsTheSphereForShortDistances) {
  for (const double d : {10.0, 100.0, 1000.0, 5000.0}) {
    for (const double bearing : {0.0, 45.0, 130.0, 270.0}) {
      double lon = 0, lat = 0;
      StepAlongBearing(16.0, 45.0, bearing * kDeg, d, lon, lat);
      double glat = 0, glon = 0, azi = 0;
      const std::string out = Geod("", "45 16 " + std::to_string(bearing) + " " + std::to_string(d));
      ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf %lf", &glat, &glon, &azi), 3) << out;
      // The flat step leaves the great circle by about (d / R)^2 / 2 x
      // tan(latitude): the tolerance grows with the square of the distance.
      const double tolerance = 1e-7 + 1.5 * (d / kEarthRadius) * (d / kEarthRadius) / 2 / kDeg;
      EXPECT_NEAR(lat, glat, tolerance) << d << " " << bearing;
      EXPECT_NEAR(lon, glon, tolerance * 1.5) << d << " " << bearing;
    }
  }
}

TEST_F(ProfileTest, ARouteTakesItsElevationsFromTheLayerAndItsLegsFromTheSphere) {
  MountLayer();
  MakeRoute(0, {{140, 140}, {200, 150}, {240, 200}});
  ElevationProfile p;
  p.Load({kProfileSourceRoute, 0}, true);
  ASSERT_EQ(p.Legs(), 2);
  EXPECT_EQ(p.Step(), 1);
  EXPECT_NEAR(p.Elevation(0), 240, 1) << "the layer, not the waypoint's 5000 m";
  EXPECT_NEAR(p.Elevation(1), 300, 1);
  EXPECT_NEAR(p.Elevation(2), 340, 1);
  EXPECT_EQ(p.FillColour(), 5);
  const double points[3][2] = {{140, 140}, {200, 150}, {240, 200}};
  double total = 0;
  for (int j = 0; j < 2; ++j) {
    char input[128];
    std::snprintf(input, sizeof input, "%.12f %.12f %.12f %.12f", SampleLatitude(points[j][1]),
                  SampleLongitude(points[j][0]), SampleLatitude(points[j + 1][1]), SampleLongitude(points[j + 1][0]));
    double azi1 = 0, azi2 = 0, s12 = 0;
    const std::string out = Geod("-i", input);
    ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf %lf", &azi1, &azi2, &s12), 3) << out;
    EXPECT_NEAR(p.LegLength(j), s12, s12 * 1e-6 + 0.01) << j;
    EXPECT_NEAR(p.LegBearing(j) / kDeg, azi1, 1e-3) << j;
    total += s12;
  }
  EXPECT_NEAR(p.TotalLength(), total, total * 1e-6);
  EXPECT_FLOAT_EQ(p.FullSpan(), p.TotalLength());
  // The extra samples along the legs keep the statistics within the ends.
  EXPECT_NEAR(p.Minimum(), 240, 1);
  EXPECT_NEAR(p.Maximum(), 340, 1);
  EXPECT_GT(p.Statistics().count, 3) << "extra samples were taken";
}

TEST_F(ProfileTest, AGapInTheLayerRepeatsThePointBeforeAndTurnsTheAreaGrey) {
  MountLayer(true);
  MakeRoute(0, {{140, 140}, {300, 300}, {240, 200}});
  ElevationProfile p;
  p.Load({kProfileSourceRoute, 0}, true);
  ASSERT_EQ(p.Legs(), 2);
  EXPECT_NEAR(p.Elevation(0), 240, 1);
  EXPECT_EQ(p.Elevation(1), p.Elevation(0)) << "no data: the value before";
  EXPECT_NEAR(p.Elevation(2), 340, 1);
  EXPECT_EQ(p.FillColour(), 1);
}

TEST_F(ProfileTest, AProfileWithoutLengthIsEmpty) {
  MountLayer();
  MakeRoute(0, {{140, 140}, {200, 150}});
  // Both waypoints on the same spot after the route was made.
  WaypointRecord w{};
  ASSERT_EQ(WaypointStore::Get(w, 0), 1);
  ASSERT_EQ(WaypointStore::Put(w, 1), 1);
  ElevationProfile p;
  p.Load({kProfileSourceRoute, 0}, true);
  EXPECT_EQ(p.Legs(), 0);
  EXPECT_EQ(p.FullSpan(), 0);
  EXPECT_FALSE(p.ZoomIn());
  EXPECT_FALSE(p.ZoomOut());
}

TEST_F(ProfileTest, ADrawnPathIsProfiledPointByPoint) {
  MountLayer();
  static const double points[3][2] = {{SampleLongitude(150), SampleLatitude(150)},
                                      {SampleLongitude(170), SampleLatitude(150)},
                                      {SampleLongitude(190), SampleLatitude(160)}};
  GetOverlayPointList().points = points;
  GetOverlayPointList().count = 3;
  ElevationProfile p;
  p.Load({kProfileSourcePath, 3}, true);
  ASSERT_EQ(p.Legs(), 2);
  EXPECT_NEAR(p.Elevation(0), 250, 1);
  EXPECT_NEAR(p.Elevation(2), 290, 1);
}

struct TrackCase {
  int32_t trackMode;
  int points, legs;
  // Sample spacings measured: the legs inside the slices (and the leg to
  // the position, 61 samples east of the last track point).
  double measured;
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const TrackCase& c, std::ostream* os) {
  *os << "track mode " << c.trackMode << ": " << c.points << " points, " << c.legs << " legs";
}

class TrackProfileTest : public ProfileTest, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(TrackProfileTest, EveryThirdRingPointAndThePositionWhileRecording) {
  const TrackCase& c = GetParam();
  WriteSetting(setting::TrackMode, c.trackMode);
  FillTrack(200, 500);
  StandAt(SampleLatitude(150), SampleLongitude(400));
  ElevationProfile p;
  p.Load({kProfileSourceTrack, 0}, false);
  EXPECT_EQ(p.Step(), 3);
  ASSERT_EQ(p.Legs(), c.legs);
  for (int i = 0; i < 66; ++i) EXPECT_EQ(p.FirstRingIndex(i), 3 * i) << i;
  if (c.trackMode != 0) {
    EXPECT_EQ(p.FirstRingIndex(66), -1) << "the current position";
    EXPECT_NEAR(p.Longitude(66), SampleLongitude(400), 1e-9);
  }
  // The total length comes from all 200 points (and the position) measured
  // in slices of the profile's point count: the legs between slices drop.
  const double sampleMetres = kEarthRadius * kDeg * testing::kSpacing * std::cos(SampleLatitude(150) * kDeg);
  EXPECT_NEAR(p.TotalLength(), c.measured * sampleMetres, c.measured * sampleMetres * 2e-3);
  EXPECT_NE(p.TotalLength(), p.FullSpan());
}

INSTANTIATE_TEST_SUITE_P(Recording, TrackProfileTest,
                         ::testing::Values(
                             // Slices of 66: [0, 65], [66, 131], [132, 197], [198, 199].
                             TrackCase{0, 66, 65, 199 - 4},
                             // Slices of 67: [0, 66], [67, 133], [134, 199 and the position].
                             TrackCase{1, 67, 66, 197 + 61}));

// A road of n vertices one scale sample apart eastwards from sample 140
// (world layer integers of 1/4096 degree), highlighted and selected.
struct RoadCase {
  int vertices;
  int points, lastVertex;
};

class RoadProfileTest : public ProfileTest, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(RoadProfileTest, EveryThirdVertexAndTheEndVertexWhenItWasSkipped) {
  const RoadCase& c = GetParam();
  constexpr uint16_t kRoadLayer = 7;
  mapwrite::LayerWriter writer(testing::WorldLayerHeader(13, kRoadLayer));
  std::vector<mapwrite::IntPoint> points;
  for (int i = 0; i < c.vertices; ++i) points.push_back(testing::WorldPoint(SampleLongitude(140 + 0.5 * i), SampleLatitude(150)));
  const int object = writer.AddLine({points, 1, {}});
  const mapwrite::LayerFiles files = writer.Build();
  MountLayer(false, &files);
  const mapwrite::PlacedObject placed = writer.Place(object);
  const uint32_t ids[3] = {kRoadLayer, placed.node, placed.slot};
  SetHighlightedObject(ids, "Korvenik Industrial Road");
  ASSERT_TRUE(SelectHighlightedObject());
  ElevationProfile p;
  p.Load({kProfileSourceRoad, 0}, true);
  EXPECT_EQ(p.Step(), 3);
  ASSERT_EQ(p.Legs(), c.points - 1);
  const double layerDegree = 1.0 / 4096;
  for (int i = 0; i + 1 < c.points; ++i)
    EXPECT_NEAR(p.Longitude(i), SampleLongitude(140 + 0.5 * 3 * i), layerDegree) << i;
  EXPECT_NEAR(p.Longitude(c.points - 1), SampleLongitude(140 + 0.5 * c.lastVertex), layerDegree);
  // Elevations from the layer: 100 m plus the sample column.
  EXPECT_NEAR(p.Elevation(1), 100 + 140 + 1.5, 1.5);
  EXPECT_NEAR(p.Minimum(), 240, 2);
  EXPECT_NEAR(p.Maximum(), 100 + 140 + 0.5 * (c.vertices - 1), 2);
  // Again with the engine's budget spent: the line's decode buffer then
  // purges the caches, which must not take the record from under the road.
  const uint32_t budget = GetEngineBudget().limit;
  SetEngineBudgetLimit(1);
  ElevationProfile purged;
  purged.Load({kProfileSourceRoad, 0}, true);
  SetEngineBudgetLimit(budget);
  ASSERT_EQ(purged.Legs(), c.points - 1);
  EXPECT_EQ(purged.Longitude(c.points - 1), p.Longitude(c.points - 1));
  auto* screen = new ElevationProfileScreen(0, {kProfileSourceRoad, 0});
  EXPECT_STREQ(screen->Title(), "Korvenik Indust") << "the name, cut to 15";
  delete screen;
  const uint32_t none[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  SetHighlightedObject(none, "");
  EXPECT_FALSE(SelectHighlightedObject());
  p.Load({kProfileSourceRoad, 0}, true);
  EXPECT_EQ(p.Legs(), 0) << "no object selected: an empty profile";
}

INSTANTIATE_TEST_SUITE_P(Vertices, RoadProfileTest,
                         ::testing::Values(RoadCase{200, 67, 199}, RoadCase{201, 67, 198}));

TEST_F(ProfileTest, ElevationAlongALegAtItsEdges) {
  MountLayer();
  MakeRoute(0, {{140, 140}, {200, 140}});
  ElevationProfile p;
  p.Load({kProfileSourceRoute, 0}, true);
  ASSERT_EQ(p.Legs(), 1);
  const float length = p.LegLength(0);
  const float e0 = p.Elevation(0), e1 = p.Elevation(1);
  ASSERT_NEAR(e1 - e0, 60, 1);
  const struct {
    float d;
    float expected;
  } cases[] = {
      {0, e0},           {1, e0},  // 1 m or less: the start
      {length + 1, e0},  // beyond the leg: the start
      {length / 2, std::trunc(e0 - (e0 - e1) / 2)},
      {length, e1},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(p.ElevationAlongLeg(0, c.d, false, 0, 0), c.expected) << c.d;
  EXPECT_FLOAT_EQ(p.ElevationAlongLeg(1, 5, false, 0, 0), e1) << "the last point";
  // In terrain mode the layer answers at the point, within the profile's
  // range.
  double lon = 0, lat = 0;
  StepAlongBearing(p.Longitude(0), p.Latitude(0), p.LegBearing(0), length / 4, lon, lat);
  EXPECT_NEAR(p.ElevationAlongLeg(0, length / 4, true, lon, lat), e0 + 15, 1);
  EXPECT_FLOAT_EQ(p.ElevationAlongLeg(0, length / 4, true, SampleLongitude(380), lat), p.Maximum())
      << "held at the profile's maximum";
  EXPECT_FLOAT_EQ(p.ElevationAlongLeg(0, length / 4, true, SampleLongitude(400), lat), p.Minimum())
      << "no data there: the minimum";
}

TEST_F(ProfileTest, TheTrackTitleIsTheTimeOfTheSelectedPoint) {
  FillTrack(10, 300);
  auto* screen = new ElevationProfileScreen(0, {kProfileSourceTrack, 0});
  OpenScreen(screen);
  RunLoop();
  const int ring = screen->Profile().SelectedRingIndex();
  ASSERT_GE(ring, 0);
  const auto fields = FormatUtcDateTimeFields(1500, 1000 + ring);
  EXPECT_EQ(std::string(screen->Title()), std::string(fields.data(), fields.size()));
  EXPECT_EQ(screen->Profile().CursorShownElevation(),
            int16_t(std::round(300 - GeoidHeight(SampleLatitude(150) * kDeg, SampleLongitude(140 + ring) * kDeg))));
  Key(gui::kKeyEsc);
}

TEST_F(ProfileTest, AProfileBelowSeaLevelReadsZero) {
  FillTrack(10, -40);
  ElevationProfile p;
  p.Load({kProfileSourceTrack, 0}, false);
  ASSERT_EQ(p.Legs(), 9);
  EXPECT_EQ(p.Minimum(), 0);
  EXPECT_EQ(p.Maximum(), 0);
}

TEST_F(ProfileTest, TheVerticalAxisInMetresAndInFeet) {
  ElevationProfile p;  // graph top 8: height 180
  p.SetVerticalAxis(103, 149);
  EXPECT_FLOAT_EQ(p.AxisBottom(), 100);
  EXPECT_FLOAT_EQ(p.AxisTop(), 160);
  EXPECT_FLOAT_EQ(p.VerticalScale(), 60.0f / 181);
  EXPECT_EQ(p.ElevationToY(100), 188);
  EXPECT_EQ(p.ElevationToY(160), 188 - int(60 / (60.0f / 181) + 0.5f) < 8 ? 8 : 188 - 181);
  EXPECT_EQ(p.ElevationToY(1000), 8) << "held at the graph's top";
  EXPECT_EQ(p.ElevationToY(-50), 188) << "held at the bottom";
  p.SetVerticalAxis(-15, 10);
  EXPECT_FLOAT_EQ(p.AxisBottom(), 0) << "toward zero";
  WriteSetting(setting::ElevationUnits, kFeet);
  p.SetVerticalAxis(103, 149);
  EXPECT_NEAR(p.AxisBottom(), 300 * kSurveyFoot, 1e-3);
  EXPECT_NEAR(p.AxisTop(), 600 * kSurveyFoot, 1e-3);
  char text[16];
  FormatProfileElevation(p.AxisTop(), text);
  EXPECT_EQ(std::string(text).substr(std::string(text).find_first_not_of(' ')), "600f");
}

TEST_F(ProfileTest, DistancesToColumns) {
  ElevationProfile p;  // left 4: width 230
  p.SetHorizontalScale(2300);
  EXPECT_FLOAT_EQ(p.MetresPerPixel(), 10);
  EXPECT_EQ(p.DistanceToX(0), 6);
  EXPECT_EQ(p.DistanceToX(104), 16);
  EXPECT_EQ(p.DistanceToX(2300), 235) << "held at the right edge";
  EXPECT_EQ(p.DistanceToX(-1000), 4);
}

TEST_F(ProfileTest, ZoomHalvesTheSpanDownToTheUnitAndBackToTheWholeRoute) {
  MountLayer();
  // About 10 km due north.
  const double north = 10000.0 / (kEarthRadius * kDeg * testing::kSpacing);
  MakeRoute(0, {{150, 130}, {150, 130 + north}});
  ElevationProfile p;
  p.Load({kProfileSourceRoute, 0}, true);
  ASSERT_EQ(p.Legs(), 1);
  const float full = p.FullSpan();
  ASSERT_NEAR(full, 10000, 20);
  for (const float span : {full / 2, full / 4, full / 8}) {
    ASSERT_TRUE(p.ZoomIn());
    EXPECT_FLOAT_EQ(p.Span(), span);
    EXPECT_FLOAT_EQ(p.SpanLabelValue(), span);
    EXPECT_EQ(p.CursorLeg(), 0);
  }
  EXPECT_FALSE(p.ZoomIn()) << "half of 1.25 km is below the kilometre";
  EXPECT_FLOAT_EQ(p.Span(), full / 8);
  ASSERT_TRUE(p.ZoomOut());
  ASSERT_TRUE(p.ZoomOut());
  ASSERT_TRUE(p.ZoomOut());
  EXPECT_FLOAT_EQ(p.Span(), full);
  EXPECT_TRUE(p.AtStartPoint());
  EXPECT_EQ(p.LeadIn(), 0);
  EXPECT_FALSE(p.ZoomOut());
}

TEST_F(ProfileTest, LeftAtTheStartGrowsTheLeadInUpToHalfTheSpan) {
  MountLayer();
  const double north = 10000.0 / (kEarthRadius * kDeg * testing::kSpacing);
  MakeRoute(0, {{150, 130}, {150, 130 + north}});
  ElevationProfile p;
  p.Load({kProfileSourceRoute, 0}, true);
  ASSERT_TRUE(p.ZoomIn());
  ASSERT_TRUE(p.ZoomIn());
  // The cursor at the middle of the route: the view starts 1.25 km before.
  EXPECT_FALSE(p.AtStartPoint());
  float before = p.LegLength(0) - p.StartRemaining();
  p.KeyLeft();
  EXPECT_NEAR(p.LegLength(0) - p.StartRemaining(), before - p.Pixels(5), 0.5);
  for (int i = 0; i < 200; ++i) p.KeyLeft();
  EXPECT_TRUE(p.AtStartPoint());
  EXPECT_FLOAT_EQ(p.LeadIn(), p.Span() / 2);
  p.KeyRight();
  EXPECT_NEAR(p.LeadIn(), p.Span() / 2 - p.Pixels(5), 0.5);
}

// ---- the screen through the kit ----------------------------------------------

// The strip's three captions lie inside its frame in every language (the
// Japanese font has no blank rows at its top), nothing of it cut.
TEST_F(ProfileTest, TheStripsCaptionsShowWholeInEveryLanguage) {
  MountLayer();
  MakeRoute(2, {{140, 140}, {200, 150}, {240, 200}, {300, 210}});
  testing::EveryLanguage([&](int language) {
    auto* screen = new ElevationProfileScreen(0, {kProfileSourceRoute, 2});
    OpenScreen(screen);
    RunLoop();
    desktop_->DrawInvalid();
    const gui::GuiRect strip(0, 252, 239, 319);
    for (int message : {55, 465, 464}) {  // "Elevation", "Min:", "Max:"
      EXPECT_TRUE(ShowsText(strip, GetUiMessage(testing::TextNumber(message)), GlobalTextFont())) << language << " " << message;
    }
    screen->Destroy();
    RunLoop();
  });
}

TEST_F(ProfileTest, TheScreenShowsTheFilledProfileTheTitleAndTheRange) {
  MountLayer();
  MakeRoute(2, {{140, 140}, {200, 150}, {240, 200}, {300, 210}});
  auto* screen = new ElevationProfileScreen(0, {kProfileSourceRoute, 2});
  EXPECT_TRUE(screen->CalculatingShown());
  OpenScreen(screen);
  RunLoop();
  ASSERT_EQ(TopAs<ElevationProfileScreen>(), screen);
  EXPECT_FALSE(screen->CalculatingShown()) << "gone with the first focus";
  EXPECT_STREQ(screen->Title(), "Route 3");
  const gui::GuiRect strip(0, 252, 239, 319);
  EXPECT_TRUE(ShowsText(strip, "Elevation", GlobalTextFont()));
  EXPECT_TRUE(ShowsText(strip, "Min:", GlobalTextFont()));
  EXPECT_TRUE(ShowsText(strip, "Max:", GlobalTextFont()));
  EXPECT_TRUE(ShowsText(strip, screen->MinimumText(), DefaultTextFont())) << screen->MinimumText();
  EXPECT_TRUE(ShowsText(strip, screen->MaximumText(), DefaultTextFont())) << screen->MaximumText();
  EXPECT_TRUE(ShowsText(gui::GuiRect(0, 228, 239, 251), "Route 3", MarkerLabelFont()));
  const gui::GuiRect graph(4, 8, 235, 188);
  const int green = CountIn(graph, gui::kColorGreen);
  EXPECT_GT(green, 2000) << "the area under a rising profile";
  EXPECT_EQ(CountIn(graph, gui::kColorGray), 0);
  EXPECT_GT(CountIn(gui::GuiRect(100, 8, 140, 188), gui::kColorRed), 4) << "the cursor's dashes";
  // Zooming in shows part of the route: the title names the legs in view.
  Key(gui::kKeyZoomIn);
  EXPECT_EQ(screen->Profile().Span(), screen->Profile().FullSpan() / 2);
  EXPECT_STRNE(screen->Title(), "Route 3");
  EXPECT_EQ(std::string(screen->Title()).rfind("Route 3 Leg", 0), 0u) << screen->Title();
  EXPECT_TRUE(ShowsText(gui::GuiRect(0, 228, 239, 251), screen->Title(), MarkerLabelFont()));
  const float start = screen->Profile().StartRemaining();
  Key(gui::kKeyRight);
  EXPECT_NE(screen->Profile().StartRemaining(), start);
  Key(gui::kKeyZoomOut);
  EXPECT_STREQ(screen->Title(), "Route 3");
  Key(gui::kKeyEsc);
  EXPECT_EQ(TopAs<ElevationProfileScreen>(), nullptr);
}

// Where the icon's whole picture shows on the display: the top-left
// corners of every place where each of its drawn pixels has its colour.
std::vector<gui::GuiPoint> WholeIconsShown(const gui::GuiDisplay& display, const gui::GuiBitmap& icon) {
  std::vector<gui::GuiPoint> found;
  for (int top = 0; top + icon.height <= gui::kScreenHeight; ++top) {
    for (int left = 0; left + icon.width <= gui::kScreenWidth; ++left) {
      bool whole = true;
      for (int r = 0; r < icon.height && whole; ++r) {
        for (int c = 0; c < icon.width && whole; ++c) {
          const uint8_t index = icon.pixels[size_t(r * icon.width + c)];
          whole = int(index) == icon.transparent || display.GetPixel(left + c, top + r) == index;
        }
      }
      if (whole) found.push_back({int16_t(left), int16_t(top)});
    }
  }
  return found;
}

TEST_F(ProfileTest, TheRoutesEndIconsShowWholeInsideTheGraph) {
  constexpr uint8_t kFirstIcon = 1, kMiddleIcon = 0, kLastIcon = 2;  // box, default, house
  // Scale sample x lies at 100 + x metres: rising to 418 m puts the last
  // point 2 metres under the axis top of 420 m, the graph's top row.
  const struct {
    const char* name;
    std::initializer_list<std::pair<double, double>> points;
  } cases[] = {
      {"rising", {{140, 140}, {200, 150}, {300, 210}}},
      {"falling", {{300, 210}, {200, 150}, {140, 140}}},
      {"up to the axis top", {{140, 140}, {250, 150}, {318, 210}}},
  };
  const gui::GuiRect graph(4, 8, 235, 188);
  for (const auto& c : cases) {
    MountLayer();
    GetRouteRecords() = RouteRecords{};
    MakeRoute(0, c.points);
    const uint8_t icons[3] = {kFirstIcon, kMiddleIcon, kLastIcon};
    for (int slot = 0; slot < 3; ++slot) {
      WaypointRecord w{};
      ASSERT_EQ(WaypointStore::Get(w, slot), 1);
      w.icon = icons[slot];
      ASSERT_EQ(WaypointStore::Put(w, slot), 1);
    }
    auto* screen = new ElevationProfileScreen(0, {kProfileSourceRoute, 0});
    OpenScreen(screen);
    RunLoop();
    desktop_->DrawInvalid();
    const ElevationProfile& p = screen->Profile();
    ASSERT_EQ(p.Legs(), 2) << c.name;
    // Each end's icon shows once, whole, inside the graph and over its
    // point's column.
    const int columns[2] = {p.DistanceToX(0), p.DistanceToX(p.FullSpan())};
    const uint8_t ends[2] = {kFirstIcon, kLastIcon};
    for (int end = 0; end < 2; ++end) {
      const gui::GuiBitmap& icon = BuiltInWaypointIcon(ends[end]);
      const std::vector<gui::GuiPoint> shown = WholeIconsShown(display_, icon);
      EXPECT_EQ(shown.size(), 1u) << c.name << ": end " << end;
      if (shown.size() != 1) continue;
      const gui::GuiRect box(shown[0].x, shown[0].y, shown[0].x + icon.width - 1, shown[0].y + icon.height - 1);
      EXPECT_TRUE(graph.Contains(box.left, box.top) && graph.Contains(box.right, box.bottom))
          << c.name << ": end " << end << " at " << box.left << ", " << box.top;
      EXPECT_LE(box.left, columns[end]) << c.name << ": end " << end;
      EXPECT_GE(box.right, columns[end]) << c.name << ": end " << end;
    }
    screen->Destroy();
    RunLoop();
  }
}

TEST_F(ProfileTest, AGreyAreaWhereTheLayerHasAGap) {
  MountLayer(true);
  MakeRoute(0, {{140, 140}, {300, 300}, {240, 200}});
  OpenScreen(new ElevationProfileScreen(0, {kProfileSourceRoute, 0}));
  RunLoop();
  const gui::GuiRect graph(4, 8, 235, 188);
  EXPECT_GT(CountIn(graph, gui::kColorDarkGray), 2000);
  EXPECT_EQ(CountIn(graph, gui::kColorGreen), 0);
  Key(gui::kKeyEsc);
}

TEST_F(ProfileTest, ALegTheLayerDoesNotAnswerForIsDrawnAsOneStep) {
  MountSilentLayer();
  const float heights[3] = {100, 500, 300};
  for (int i = 0; i < 3; ++i) PutPoint(i, 140 + 60 * i, 140, heights[i]);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(RouteStore::AppendLegBetween(0, {0, int16_t(i)}, {0, int16_t(i + 1)}), 1);
  ASSERT_EQ(RouteStore::Commit(0), 1);
  auto* screen = new ElevationProfileScreen(0, {kProfileSourceRoute, 0});
  OpenScreen(screen);
  RunLoop();
  const ElevationProfile& p = screen->Profile();
  ASSERT_EQ(p.Legs(), 2);
  EXPECT_EQ(p.Elevation(1), 500) << "the stored heights stay";
  EXPECT_EQ(p.Minimum(), 100);
  EXPECT_EQ(p.Maximum(), 500);
  // Drawn from the points, never from an unfilled buffer of 0 m: the area
  // reaches up to the 500 m point.
  EXPECT_GT(CountIn(gui::GuiRect(4, 8, 235, 188), gui::kColorGreen), 12000);
  EXPECT_GT(CountIn(gui::GuiRect(100, 8, 140, 40), gui::kColorGreen), 40) << "near the top at the middle point";
  Key(gui::kKeyEsc);
}

TEST_F(ProfileTest, AnEmptyProfileShowsTheFrameOnly) {
  OpenScreen(new ElevationProfileScreen(0, {kProfileSourceTrack, 0}));
  RunLoop();
  auto* screen = TopAs<ElevationProfileScreen>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->Profile().Legs(), 0);
  EXPECT_STREQ(screen->Title(), "Track History");
  EXPECT_EQ(CountIn(gui::GuiRect(4, 8, 235, 186), gui::kColorGreen), 0);
  Key(gui::kKeyZoomIn);
  Key(gui::kKeyLeft);
  Key(gui::kKeyRight);
  Key(gui::kKeyEsc);
}

}  // namespace
}  // namespace ostrel
