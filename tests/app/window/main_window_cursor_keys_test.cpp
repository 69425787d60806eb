// The map cursor driven through the main window: arrow keys as the window
// procedure turns them into kit messages (with their repeat count), handed
// to the hardware-key translation as the map page does.
#include <gtest/gtest.h>

#include "frame/device/map_refresh_flags.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/screen/hardware_keys.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_keys.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_window.h"
#include "tests/app/window/main_window_fixture.h"
#include "tests/mapview/screen/map_cursor_fixture.h"

namespace ostrel {
namespace {

class MainWindowCursorKeysTest : public testing::MainWindowTest, protected testing::MapCursorScene {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Show();
  }
  void TearDown() override {
    Clear();
    MainWindowTest::TearDown();
  }
  // A key press (or its auto-repeat) through the window procedure, handed
  // on as the map page does.
  void Press(uint32_t vk) {
    KeyDown(vk);
    for (const gui::GuiMessage& m : TakeKitOfType(gui::kMsgKeyDown)) HandleHardwareKey(m);
  }
};

TEST_F(MainWindowCursorKeysTest, AHeldArrowMovesOneThenFourThenEightPixels) {
  const SurfacePoint start = Cursor();
  EXPECT_EQ(start, (SurfacePoint{119, 159}));
  Press(win::kVkRight);
  EXPECT_EQ(Cursor().x, 120);
  Press(win::kVkRight);  // first auto-repeat
  EXPECT_EQ(Cursor().x, 124);
  Press(win::kVkRight);
  EXPECT_EQ(Cursor().x, 132);
  Press(win::kVkRight);
  EXPECT_EQ(Cursor().x, 140);
  KeyUp(win::kVkRight);
  Press(win::kVkDown);
  EXPECT_EQ(Cursor(), (SurfacePoint{140, 160})) << "a new key starts at one pixel";
  // The cursor layers follow.
  DrawingLayer image;
  ASSERT_EQ(GetDrawingLayer(image, MapCursorImageLayerId()), 1);
  EXPECT_EQ(image.left, 140 - 8);
  EXPECT_EQ(image.top, 160 - 7);
}

TEST_F(MainWindowCursorKeysTest, AtTheLimitAFurtherStepPansTheMapImage) {
  SetMapCursorPosition(230, 100);
  const DrawingLayer before = MapImage();
  const SurfaceRect markerBefore = [] {
    DrawingLayer m;
    GetDrawingLayer(m, GetMapScreenLayers().markerImage);
    return SurfaceRect{m.left, m.right, m.top, m.bottom};
  }();
  Press(win::kVkRight);
  EXPECT_EQ(Cursor().x, 230) << "the cursor stays";
  const DrawingLayer after = MapImage();
  EXPECT_EQ(after.sourceX, before.sourceX + 1) << "the map moves under it";
  EXPECT_EQ(after.left, before.left);
  DrawingLayer marker;
  GetDrawingLayer(marker, GetMapScreenLayers().markerImage);
  EXPECT_EQ(marker.left, markerBefore.left - 1) << "the marker moves with the map";
  EXPECT_EQ(GetMapRefresh() & kMapRefreshRecentre, 0u) << "a shift needs no render";
}

TEST_F(MainWindowCursorKeysTest, TwoArrowKeysAtTheImageEdgeWaitForTheRenderWithoutHanging) {
  // The window already shows the right edge of the map image.
  const DrawingLayer layer = MapImage();
  ASSERT_EQ(PlaceDrawingLayer(GetMapScreenLayers().mapImage, layer.left, layer.right, layer.top, layer.bottom, 144,
                              layer.sourceY),
            1);
  SetMapCursorPosition(230, 100);
  Press(win::kVkRight);
  EXPECT_EQ(GetMapRefresh() & 0x30100, 0x30100u) << "the pan left the image: a render around the new centre";
  Press(win::kVkRight);  // while the render is pending
  EXPECT_EQ(MapKeysPending(), 1) << "the key waits in the ring";
  EXPECT_EQ(Cursor().x, 230);
  ClearMapRefresh(kMapRefreshRecentre);
  EXPECT_EQ(HandleMapCursorKey(1), kMapCursorKeyHandled);
  EXPECT_EQ(MapKeysPending(), 0) << "the next cycle drains it";
}

TEST_F(MainWindowCursorKeysTest, EdgeJumpModeJumpsToTheLimitFirst) {
  GetMapViewRecord(kCursorViewRecord).BoxMode = 1;  // the information box is shown
  Press(win::kVkRight);
  EXPECT_EQ(Cursor(), (SurfacePoint{231, 159}));
  KeyUp(win::kVkRight);
  Press(win::kVkUp);
  EXPECT_EQ(Cursor(), (SurfacePoint{231, 8}));
  KeyUp(win::kVkUp);
  Press(win::kVkLeft);
  EXPECT_EQ(Cursor(), (SurfacePoint{8, 8}));
  KeyUp(win::kVkLeft);
  // A further press towards the same side moves as usual.
  Press(win::kVkDown);
  EXPECT_EQ(Cursor(), (SurfacePoint{8, 311}));
  KeyUp(win::kVkDown);
  Press(win::kVkUp);
  EXPECT_EQ(Cursor(), (SurfacePoint{8, 8}));
  KeyUp(win::kVkUp);
  const int32_t source = MapImage().sourceY;
  Press(win::kVkUp);
  EXPECT_EQ(MapImage().sourceY, source - 1) << "at the top the map pans";
}

}  // namespace
}  // namespace ostrel
