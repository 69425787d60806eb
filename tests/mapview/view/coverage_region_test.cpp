// Coverage regions of the fixture map set: the state of each map for a
// view, the passes the renderer asks for, and what is drawn on the canvas
// (the blank-out of a detail map's box, its outline, the layer-control
// box), clipped to the map image.
#include <gtest/gtest.h>

#include "frame/settings/settings_store.h"
#include "mapdb/config/map/layer_control.h"
#include "mapview/view/coverage_region.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/view/map_transform.h"
#include "platform/gui/core/display.h"
#include "tests/mapview/map_set_fixture.h"

namespace ostrel {
namespace {

constexpr int kPaint = 5;
constexpr uint16_t kDetailMap = 1;

class CoverageTest : public MapSetFixture {
 protected:
  void SetUp() override {
    GetMapCanvas().Destroy();
    GetMapCanvas().Create(&display_);
    InitDrawingState();
    BuildColorMap();
    GetMapCanvas().Raster().FillSolidRect(0, 0, 512, 1024, Logical(kPaint));
    SetCurrentSurface(kSurfaceMapImage);
  }
  void TearDown() override { GetMapCanvas().Destroy(); }

  void Open(bool withRegion) {
    mapwrite::MapSetWriter writer = testing::ViewMapSet();
    if (!withRegion) writer.SetKey("detail.ini", "REGION", nullptr);
    Mount(writer);
    ASSERT_EQ(OpenSet(), 1);
    Detail().Coverage.CurrentScale = 50000;  // shown up to level 12
  }
  MapGroup& Detail() { return Set().Groups[kDetailMap]; }
  // The detail box (9..10 x -47..-46) on the image from (109, 109) to
  // (492, 492): past the image's right and bottom edges. The view centre
  // lies inside the box.
  MapRect ViewAcrossTheBox() {
    Set().Transform->SetScaleAndCentre(300, 300, 9.5, -46.5, 383.0, 0);
    return Set().Transform->ScreenRectToMapRect(kMapImageRect);
  }
  static gdi::Pixel Logical(int color) { return GetMapCanvas().LogicalPixel(color); }
  static gdi::Pixel At(int x, int y) { return GetMapCanvas().PixelAt(x, y); }
  static int Count(int color, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) n += At(x, y) == Logical(color);
    return n;
  }
  // Every pass of the group as the renderer runs them.
  int RunPasses(MapGroup& group) {
    int drawn = 0;
    for (int pass = 0; pass < 4; ++pass) {
      DrawOrderRange range{};
      drawn += CoverageRegion::BeginPass(group, pass, range, 0, Set().LayerCount);
    }
    return drawn;
  }

  gui::GuiDisplay display_;
};

TEST_F(CoverageTest, StatesByViewAndLevel) {
  Open(true);  // region box 9..10 x -47..-45.5
  struct Case {
    const char* what;
    int32_t level;
    MapRect view;
    uint32_t state;
  } cases[] = {
      {"out of view", 5, {20, 21, 0, 1}, kCoverageNone},
      {"zoomed out, touching the edge", 14, {10, 11, -47, -46}, kCoverageTouching},
      {"zoomed out, just past the edge", 14, {10.001, 11, -47, -46}, kCoverageNone},
      {"zoomed out, over it", 13, {9, 10, -47, -46}, kCoverageTouching},
      {"at its level, centre on the box edge", 12, {9.5, 10.5, -47, -46}, kCoverageShown},
      {"zoomed in, centre inside", 3, {9.2, 9.4, -46.5, -46.4}, kCoverageShown},
      {"zoomed in, centre outside, overlapping", 10, {9.8, 11, -47, -46}, kCoverageTouching},
      {"zoomed in, away", 10, {11, 12, -47, -46}, kCoverageNone},
      {"beyond the list (no level)", -1, {9, 10, -47, -46}, kCoverageTouching},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set().Scales.CurrentIndex = c.level;
    Set().UpdateCoverage(c.view);
    EXPECT_EQ(Detail().State, c.state);
    EXPECT_EQ(Set().Groups[0].State, kCoverageAlways);  // the base map
    EXPECT_EQ(Set().OnlyBaseMapInView, c.state == kCoverageShown ? 0 : 1);
    if (c.state == kCoverageTouching || c.state == kCoverageShown) {
      const MapImagePoint p = Set().Transform->MapToScreen(9.5, -45.5);  // the fourth region point
      EXPECT_EQ(Detail().Coverage.ScreenPoints[6], p.x);
      EXPECT_EQ(Detail().Coverage.ScreenPoints[7], p.y);
    }
  }
  // An IS_ADD map is always drawn; a map that is not loaded never.
  Detail().IsAdditional = 1;
  Set().UpdateCoverage({100, 101, 0, 1});
  EXPECT_EQ(Detail().State, kCoverageAlways);
  EXPECT_EQ(Set().OnlyBaseMapInView, 0);
  Detail().Loaded = 0;
  Set().UpdateCoverage({9, 10, -47, -46});
  EXPECT_EQ(Detail().State, kCoverageNone);
  // A closed set decides nothing.
  Set().Close();
  Set().OnlyBaseMapInView = 0;
  Set().UpdateCoverage({9, 10, -47, -46});
  EXPECT_EQ(Set().OnlyBaseMapInView, 1);
}

TEST_F(CoverageTest, PassesAndTheirRanges) {
  Open(true);
  Set().Scales.CurrentIndex = 9;
  Set().UpdateCoverage(ViewAcrossTheBox());
  ASSERT_EQ(Detail().State, kCoverageShown);
  DrawOrderRange range{};
  // Pass 0: the detail map's ordinary layers (positions 4 and 5).
  EXPECT_EQ(CoverageRegion::BeginPass(Detail(), 0, range, 1, Set().LayerCount), 1);
  EXPECT_EQ(range.First, 4);
  EXPECT_EQ(range.Count, 2);
  // Pass 1: no search layers in the detail map.
  EXPECT_EQ(CoverageRegion::BeginPass(Detail(), 1, range, 1, Set().LayerCount), 0);
  EXPECT_EQ(range.Count, 0);
  // The base map: always drawn, its text layer in pass 2.
  EXPECT_EQ(CoverageRegion::BeginPass(Set().Groups[0], 2, range, 1, Set().LayerCount), 1);
  EXPECT_EQ(range.First, 3);
  EXPECT_EQ(range.Count, 1);
  // A range reaching past the draw positions (a damaged configuration) is
  // not walked.
  Detail().Ranges[0] = {5, 2};
  EXPECT_EQ(CoverageRegion::BeginPass(Detail(), 0, range, 1, Set().LayerCount), 0);
  EXPECT_EQ(range.Count, 0);
  Detail().Ranges[0] = {kNoLayer, 3};
  EXPECT_EQ(CoverageRegion::BeginPass(Detail(), 0, range, 1, Set().LayerCount), 0);
  // Out of view, or no pass of that number: range untouched.
  range = {7, 7};
  Detail().State = kCoverageNone;
  EXPECT_EQ(CoverageRegion::BeginPass(Detail(), 0, range, 1, Set().LayerCount), 0);
  Detail().State = kCoverageShown;
  EXPECT_EQ(CoverageRegion::BeginPass(Detail(), 4, range, 1, Set().LayerCount), 0);
  EXPECT_EQ(CoverageRegion::BeginPass(Detail(), -1, range, 1, Set().LayerCount), 0);
  EXPECT_EQ(range.First, 7);
  // Touching only: the layers are not drawn.
  Detail().Ranges[0] = {4, 2};
  Detail().State = kCoverageTouching;
  EXPECT_EQ(CoverageRegion::BeginPass(Detail(), 0, range, 1, Set().LayerCount), 0);
  EXPECT_EQ(range.Count, 2);
}

TEST_F(CoverageTest, ADetailMapAtItsLevelBlanksOutItsBoxAndIsOutlined) {
  Open(false);  // the region is the box
  ASSERT_EQ(Detail().Coverage.FromBox, 1);
  Set().Scales.CurrentIndex = 9;
  Set().UpdateCoverage(ViewAcrossTheBox());
  ASSERT_EQ(Detail().State, kCoverageShown);
  EXPECT_EQ(RunPasses(Detail()), 1);  // only pass 0 holds layers
  // Filled from (109, 109) to the image's edge, in colour 0 (land use).
  EXPECT_EQ(At(200, 200), Logical(0));
  EXPECT_EQ(At(383, 383), Logical(0));
  EXPECT_EQ(At(108, 200), Logical(kPaint));
  EXPECT_EQ(At(200, 100), Logical(kPaint));
  // The outline in colour 3 along the top and left edges inside the image.
  EXPECT_EQ(At(250, 109), Logical(3));
  EXPECT_EQ(At(109, 250), Logical(3));
  EXPECT_GE(Count(3, 109, 109, 383, 109), 270);
  // Nothing past the map image on the canvas.
  EXPECT_EQ(Count(kPaint, 384, 0, 511, 1023), 128 * 1024);
  EXPECT_EQ(Count(kPaint, 0, 384, 383, 1023), 384 * 640);
  // The drawing state is as it was.
  EXPECT_EQ(GetForegroundColor(), 3);  // the start-up foreground colour
  FillStyle fill;
  GetFillStyle(fill);
  EXPECT_EQ(fill.pattern, 0);
  LineStyle line;
  GetLineStyle(line);
  EXPECT_EQ(line.width, 1);
}

TEST_F(CoverageTest, MarineUseBlanksOutInTheMarineBackground) {
  WriteSetting(setting::PrimaryUsage, int32_t{1});
  Open(false);
  Set().Scales.CurrentIndex = 9;
  Set().UpdateCoverage(ViewAcrossTheBox());
  RunPasses(Detail());
  EXPECT_EQ(At(200, 200), Logical(Detail().MarineBackground));
}

TEST_F(CoverageTest, ARegionIsOutlinedButNeverFilled) {
  Open(true);
  Set().Scales.CurrentIndex = 9;
  Set().UpdateCoverage(ViewAcrossTheBox());
  ASSERT_EQ(Detail().State, kCoverageShown);
  RunPasses(Detail());
  EXPECT_EQ(At(200, 200), Logical(kPaint));
  EXPECT_EQ(At(250, 109), Logical(3));
}

TEST_F(CoverageTest, TouchingIsOutlinedOnlyAndAlwaysDrawnMapsNeither) {
  Open(false);
  Set().Scales.CurrentIndex = 15;  // zoomed out beyond the detail map
  Set().UpdateCoverage(ViewAcrossTheBox());
  ASSERT_EQ(Detail().State, kCoverageTouching);
  EXPECT_EQ(RunPasses(Detail()), 0);
  EXPECT_EQ(At(200, 200), Logical(kPaint));
  EXPECT_EQ(At(250, 109), Logical(3));
  // The base map and an IS_ADD map: no fill, no outline.
  GetMapCanvas().Raster().FillSolidRect(0, 0, 512, 1024, Logical(kPaint));
  Detail().IsAdditional = 1;
  Set().UpdateCoverage(ViewAcrossTheBox());
  EXPECT_EQ(RunPasses(Detail()), 1);
  EXPECT_EQ(RunPasses(Set().Groups[0]), 3);
  EXPECT_EQ(Count(kPaint, 0, 0, 511, 1023), 512 * 1024);
}

TEST_F(CoverageTest, ARegionOfOnePointDrawsNothing) {
  Open(true);
  mapwrite::MapSetWriter writer = testing::ViewMapSet();
  writer.SetKey("detail.ini", "REGION", "1 9.5 -46.5");
  Mount(writer);
  ASSERT_EQ(OpenSet(), 1);
  Detail().Coverage.CurrentScale = 50000;
  ASSERT_EQ(Detail().Coverage.PointCount, 1);
  Set().Scales.CurrentIndex = 9;
  Set().Transform->SetScaleAndCentre(191, 191, 9.5, -46.5, 383.0, 0);
  Set().UpdateCoverage(Set().Transform->ScreenRectToMapRect(kMapImageRect));
  ASSERT_EQ(Detail().State, kCoverageTouching);  // outlined
  RunPasses(Detail());
  EXPECT_EQ(Count(kPaint, 0, 0, 511, 1023), 512 * 1024);
}

TEST_F(CoverageTest, TheSelectedLayerControlBox) {
  mapwrite::MapSetWriter writer = testing::ViewMapSet();
  writer.File("lay_info.ini").Section("LAYER_CTRL").Key("NUM_MAPS", 1).Key("MAP0", "1 17 9 10 46 47 0 1");
  Mount(writer);
  ASSERT_EQ(OpenSet(), 1);
  MapGroup& base = Set().Groups[0];
  ASSERT_NE(base.Control, nullptr);
  ViewAcrossTheBox();
  // Nothing until an entry is selected.
  DrawLayerControlBox(base, *Set().Transform);
  EXPECT_EQ(Count(kPaint, 0, 0, 511, 1023), 512 * 1024);
  base.Control->Selected = 0;
  DrawLayerControlBox(base, *Set().Transform);
  // Two pixels wide in colour 8 along the top edge, clipped to the image.
  EXPECT_EQ(At(250, 109), Logical(8));
  EXPECT_GE(Count(8, 109, 108, 383, 110), 2 * 270);
  EXPECT_EQ(Count(kPaint, 384, 0, 511, 1023), 128 * 1024);
  EXPECT_EQ(GetForegroundColor(), 3);
}

TEST_F(CoverageTest, SetZoomRangeFollowsTheCurrentScale) {
  Open(true);
  EXPECT_EQ(CoverageRegion::SetZoomRange(Detail(), 12), 1);  // 50,000 falls on 60,000 (12)
  EXPECT_EQ(CoverageRegion::SetZoomRange(Detail(), 13), 0);
  Detail().Coverage.CurrentScale = 1e9;  // beyond the list: every level
  EXPECT_EQ(CoverageRegion::SetZoomRange(Detail(), 255), 1);
  EXPECT_EQ(CoverageRegion::SetZoomRange(Set().Groups[0], 200), 1);
}

}  // namespace
}  // namespace ostrel
