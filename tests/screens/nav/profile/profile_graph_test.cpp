// The profile graph's sampling over an elevation layer of a tilted plane
// (300 m + the sample column + the sample row, two pixels a sample) with
// one tile without data: the horizontal profile along the profile line's
// row, the position's column, the last good height repeated across the
// hole and the area turned grey, the published range; the terrain ahead
// held at the window's top row; the area and the marker drawn in the
// strip; the map page's check that a profile finds data, against what the
// graph samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "frame/settings/settings_store.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_status.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_window.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"
#include "platform/gui/core/display.h"
#include "screens/nav/profile/profile_graph.h"
#include "mapview/screen/map_scale_display.h"
#include "tests/mapview/topo_fixture.h"

namespace ostrel {
namespace {

constexpr double kCentreX = 250, kCentreY = 260;  // scale samples at image pixel 191
constexpr double kPixelsPerSample = 2;

// The plane's height at a map image pixel.
double PlaneAt(int32_t x, int32_t y) {
  return 300.0 + (kCentreX + (x - 191) / kPixelsPerSample) + (kCentreY - (y - 191) / kPixelsPerSample);
}

class ProfileGraphTest : public testing::TopoTest {
 protected:
  ProfileGraphTest() {
    ResetSettingsToFactory();
    ResetMapViewRecords();
    ResetMapTop();
    Build(true);
  }
  // Tiles (0, 0), (1, 0), (0, 1) hold the plane; tile (1, 1), east of
  // scale column 256 and north of row 256, has no data; without any data
  // no tile has.
  void Build(bool anyData) {
    SetCurrentMapSet(nullptr);
    CurrentElevationLayer() = nullptr;
    delete set_.ElevationLayer;
    delete set_.Transform;
    const std::string file =
        testing::TileFile(2, 2, [anyData](int c, int r) -> std::optional<mapwrite::ElevationTile> {
          if (!anyData || (c == 1 && r == 1)) return std::nullopt;
          return testing::PlaneTile(c, r, [](int x, int y) { return 300 + x + y; });
        });
    EXPECT_TRUE(Mount(testing::OneScaleIni().Text(), {{"t.blx", file}}));
    set_.Transform = new MapTransform();
    set_.Transform->SetScaleAndCentre(191, 191, testing::SampleLongitude(kCentreX), -testing::SampleLatitude(kCentreY),
                                      kPixelsPerSample / testing::kSpacing, 0);
    set_.ElevationLayer = new TopoLayer(set_.Transform, nullptr);
    set_.ElevationLayer->SelectScale(5);
    WriteSetting(setting::ShowTopoLines, 0);
    WriteSetting(setting::MapDataStripShown, int32_t{1});
    set_.ElevationLayer->DrawContours(kMapImageRect);
    SetCurrentMapSet(&set_);
    CurrentElevationLayer() = set_.ElevationLayer;
    GetMapWindowRect(window_);
  }
  ~ProfileGraphTest() override {
    CurrentElevationLayer() = nullptr;
    SetCurrentMapSet(nullptr);
    ResetMapViewRecords();
    ResetSettingsToFactory();
  }
  static void PlacePosition(int32_t x, int32_t y, float height) {
    MapViewRecord& p = GetMapViewRecord(kPositionViewRecord);
    p.X = x;
    p.Y = y;
    p.Fix.latitude = 0.8;
    p.Fix.longitude = 0.17;
    p.Fix.height = height;
  }

  MapSet set_;
  SurfaceRect window_{};
};

TEST_F(ProfileGraphTest, HorizontalProfileFollowsTheRowAndRepeatsAcrossTheHole) {
  ASSERT_EQ(IsTopoLayerShown(), 1);
  // The profile line's row lies 59 pixels above the position: image row 240
  // (scale row 235.5, in the lower tiles with data everywhere).
  PlacePosition(window_.left + 100 + (window_.right - window_.left - 239) / 2, 240 + GetMapTop(), 1500.0f);
  ProfileGraph graph(gui::GuiRect(0, 260, 239, 319), ProfileGraph::kHorizontal);
  graph.Sample();
  const int32_t left = window_.left + (window_.right - window_.left - 239) / 2;
  for (int i = 0; i < 239; i += 17)
    EXPECT_NEAR(graph.Samples()[size_t(i)], PlaneAt(left + i, 240), 1.5) << "column " << i;
  EXPECT_EQ(graph.FillColor(), ProfileGraph::kColorData);
  EXPECT_EQ(graph.PositionColumn(), 100);
  int16_t minimum = 0, maximum = 0;
  GetProfileElevationRange(minimum, maximum);
  EXPECT_EQ(minimum, *std::min_element(graph.Samples().begin(), graph.Samples().begin() + 239));
  EXPECT_EQ(maximum, *std::max_element(graph.Samples().begin(), graph.Samples().begin() + 239));
  EXPECT_LT(maximum, 1200) << "the range is the samples' alone";
  EXPECT_GE(graph.AxisTop(), float(GetPositionElevation())) << "the axis includes the position";

  // Two rows higher up the line crosses into the tile without data east of
  // image column 203: from there on the last good height, and grey.
  PlacePosition(left + 100, 150 + GetMapTop(), 1500.0f);
  graph.Sample();
  const int hole = 203 - left;
  ASSERT_GT(hole, 10);
  ASSERT_LT(hole, 230);
  EXPECT_NEAR(graph.Samples()[size_t(hole - 2)], PlaneAt(left + hole - 2, 150), 1.5);
  for (int i = hole + 1; i < 239; ++i)
    ASSERT_EQ(graph.Samples()[size_t(i)], graph.Samples()[size_t(hole - 1)]) << "column " << i;
  EXPECT_EQ(graph.FillColor(), ProfileGraph::kColorNoData);
}

TEST_F(ProfileGraphTest, WithoutAnyDataEverySampleIsThePositionsHeight) {
  Build(false);
  PlacePosition(120, 200, 170.0f);
  const int16_t height = GetPositionElevation();
  ASSERT_GT(height, 100);
  ProfileGraph graph(gui::GuiRect(0, 260, 239, 319), ProfileGraph::kHorizontal);
  graph.Sample();
  for (int i = 0; i < 239; ++i) ASSERT_EQ(graph.Samples()[size_t(i)], height) << i;
  EXPECT_EQ(graph.FillColor(), ProfileGraph::kColorNoData);
  EXPECT_EQ(graph.AxisBottom(), float(height / 20 * 20));
  EXPECT_EQ(graph.AxisTop(), float((height / 20 + 1) * 20));
}

TEST_F(ProfileGraphTest, TerrainAheadClimbsToTheWindowTopAndStaysThere) {
  const int32_t x = 100, y = window_.top + 50;
  PlacePosition(x, y, 1500.0f);
  ProfileGraph graph(gui::GuiRect(0, 260, 239, 319), ProfileGraph::kAhead);
  graph.Sample();
  for (int i = 0; i < 50; i += 7) EXPECT_NEAR(graph.Samples()[size_t(i)], PlaneAt(x, y - i), 1.5) << i;
  for (int i = 51; i < 239; ++i) ASSERT_EQ(graph.Samples()[size_t(i)], graph.Samples()[50]) << "the top row, " << i;
  EXPECT_EQ(graph.PositionColumn(), 4) << "mode 0 keeps the first column";
}

TEST_F(ProfileGraphTest, DrawsTheAreaAndTheMarkerInTheStrip) {
  gui::GuiDisplay display;
  GetMapCanvas().Destroy();
  GetMapCanvas().Create(&display);
  PlacePosition(window_.left + 100 + (window_.right - window_.left - 239) / 2, 240 + GetMapTop(), 0.0f);
  ProfileGraph graph(gui::GuiRect(0, 260, 239, 319), ProfileGraph::kHorizontal);
  graph.Sample();
  graph.DrawProfile();
  ASSERT_EQ(graph.Vertices().size(), 241u) << "two corners and one point a column";
  EXPECT_EQ(graph.Vertices().front().y, 318);
  EXPECT_EQ(graph.Vertices().back().x, 238);
  const SurfacePoint marker = graph.MarkerPoint();
  EXPECT_EQ(marker.x, 100);
  EXPECT_GE(marker.y, 266);
  EXPECT_LE(marker.y, 314);
  // Under the profile's line the strip is filled green, above it white.
  const SurfaceRect& s = SurfaceEntry(kSurfaceScreen);
  auto pixel = [&](int x, int y) { return GetMapCanvas().PixelAt(s.left + x, s.top + y); };
  const int lineY = graph.ElevationToY(graph.Samples()[30]);
  EXPECT_EQ(pixel(30, std::min(lineY + 3, 317)), GetMapCanvas().LogicalPixel(ProfileGraph::kColorData));
  if (lineY > 263) {
    EXPECT_EQ(pixel(30, lineY - 3), GetMapCanvas().LogicalPixel(0));
  }
  GetMapCanvas().Destroy();
}

// The map page shows a profile only where its line finds data
// (ProfileFindsData, with the graph's walk and the strip's 239 columns);
// where it finds none the graph would be the position's height alone.
struct FindsDataCase {
  const char* name;
  bool anyData;  // the layer's tiles hold the plane (all but the hole)
  int32_t extra;  // MapPageExtra: 2 across, 3 ahead
  int32_t x, y;   // the position's image point (x from the window's left for 2)
  bool finds;
};

class ProfileFindsDataTable : public ProfileGraphTest, public ::testing::WithParamInterface<FindsDataCase> {};

TEST_P(ProfileFindsDataTable, ThePageFindsDataWhereTheGraphDoes) {
  const FindsDataCase c = GetParam();
  if (!c.anyData) Build(false);
  const bool across = c.extra == 2;
  PlacePosition(across ? window_.left + c.x : c.x, c.y, 170.0f);
  EXPECT_EQ(ProfileFindsData(c.extra), c.finds);
  if (c.extra != 2 && c.extra != 3) return;
  ProfileGraph graph(gui::GuiRect(0, 260, 239, 319), across ? ProfileGraph::kHorizontal : ProfileGraph::kAhead);
  graph.Sample();
  const int16_t height = GetPositionElevation();
  int own = 0;
  for (int i = 0; i < 239; ++i) own += graph.Samples()[size_t(i)] == height ? 1 : 0;
  EXPECT_EQ(own == 239, !c.finds) << "the graph of a line without data is the position's height alone";
}

// The hole (the tile without data) lies right of image column 203 and
// above image row 199; the profile's row lies 59 pixels above the position.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProfileFindsDataTable,
    ::testing::Values(FindsDataCase{"RowWithDataEverywhere", true, 2, 100, 240 + 59, true},
                      FindsDataCase{"RowCrossingTheHole", true, 2, 100, 150 + 59, true},
                      FindsDataCase{"RowWithoutAnyData", false, 2, 100, 240 + 59, false},
                      FindsDataCase{"AheadFromBelowTheHole", true, 3, 250, 230, true},
                      FindsDataCase{"AheadInsideTheHole", true, 3, 250, 198, false},
                      FindsDataCase{"AheadWithoutAnyData", false, 3, 100, 230, false},
                      FindsDataCase{"NoProfileChosen", true, 0, 100, 240 + 59, false}),
    [](const ::testing::TestParamInfo<FindsDataCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel
