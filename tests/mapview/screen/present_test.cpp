// Presenting the canvas in the window: what a headless snapshot of the kit
// display shows after a present, with and without the map data strip, and
// the cursor area; a map screen's present beneath a window and in a repaint
// of part of the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_present.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_window.h"
#include "platform/host/png_file.h"
#include "tests/mapview/canvas_fixture.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

using testing::CanvasTest;

constexpr uint32_t kWhiteRgb = 0xFFFFFF;
constexpr uint32_t kRedRgb = 0xFF0000;
constexpr uint32_t kBlueRgb = 0x0000FF;
constexpr uint32_t kBlackRgb = 0x000000;

class PresentTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    // Surface 1 (canvas 240..479 x 384..703): red, with a blue bottom row.
    Paint(240, 384, 479, 703, 7);
    Paint(240, 703, 479, 703, 4);
    display_.FillRect(display_.ScreenRect(), gui::kColorWhite);
  }
  void TearDown() override {
    SetMapCursorMode(false);
    SetMapCursorImageLayerId(0);
    ResetDrawingLayers();
    CanvasTest::TearDown();
  }
  // The display as the headless snapshot writes it.
  std::vector<uint32_t> Shot() {
    const std::filesystem::path file = root_.Path() / "shot.png";
    std::string error;
    EXPECT_TRUE(host::WritePng(file, display_.Surface(), gui::kScreenWidth, gui::kScreenHeight, &error)) << error;
    std::vector<uint32_t> rgb;
    int w = 0, h = 0;
    EXPECT_TRUE(host::ReadPng(file, rgb, w, h, &error)) << error;
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 320);
    return rgb;
  }
  static int CountRows(const std::vector<uint32_t>& shot, uint32_t rgb, int x) {
    int n = 0;
    for (int y = 0; y < 320; ++y) n += shot[size_t(y) * 240 + size_t(x)] == rgb;
    return n;
  }

  testing::TestRoot root_;
};

TEST_F(PresentTest, WithoutTheDataStripTheWholeScreenIsPresentedDownToItsBottomRow) {
  WriteSetting(setting::MapDataStripShown, int32_t(0));
  MarkMapCanvasPending();
  const uint64_t generation = display_.Generation();
  EXPECT_TRUE(PresentMapCanvas(kSurfaceScreen));
  EXPECT_GT(display_.Generation(), generation) << "the host sees the change";
  const std::vector<uint32_t> shot = Shot();
  EXPECT_EQ(shot[0], kRedRgb);
  EXPECT_EQ(shot[size_t(318) * 240 + 239], kRedRgb);
  EXPECT_EQ(shot[size_t(319) * 240 + 0], kBlueRgb) << "row 319 is presented too";
  EXPECT_EQ(CountRows(shot, kRedRgb, 100), 319);
  EXPECT_FALSE(GetMapCanvas().IsPresentPending());
}

TEST_F(PresentTest, WithTheDataStripTheTop260RowsArePresented) {
  WriteSetting(setting::MapDataStripShown, int32_t(1));
  MarkMapCanvasPending();
  EXPECT_TRUE(PresentMapCanvas(kSurfaceScreen));
  const std::vector<uint32_t> shot = Shot();
  EXPECT_EQ(CountRows(shot, kRedRgb, 0), 260);
  EXPECT_EQ(shot[size_t(259) * 240 + 239], kRedRgb);
  EXPECT_EQ(shot[size_t(260) * 240], kWhiteRgb) << "the strip below stays the kit's";
}

TEST_F(PresentTest, NothingIsCopiedUnlessPendingAndTheLastSurfaceIsKept) {
  WriteSetting(setting::MapDataStripShown, int32_t(0));
  EXPECT_TRUE(PresentMapCanvas(kSurfaceScreen));
  EXPECT_EQ(CountRows(Shot(), kWhiteRgb, 5), 320) << "not pending: the window keeps its pixels";

  Paint(0, 0, 239, 319, 3);  // surface 2's top-left part, black
  MarkMapCanvasPending();
  EXPECT_TRUE(PresentMapCanvas(kSurfaceMapImage));
  EXPECT_EQ(CountRows(Shot(), kBlackRgb, 5), 320);
  Paint(0, 0, 239, 319, 4);
  MarkMapCanvasPending();
  EXPECT_TRUE(PresentMapCanvas(255));
  EXPECT_EQ(GetMapCanvas().PresentSurface(), kSurfaceMapImage);
  EXPECT_EQ(CountRows(Shot(), kBlueRgb, 5), 320);
}

TEST_F(PresentTest, CursorLayerRestoresTheOldCursorAreaAndCopiesTheNewOne) {
  WriteSetting(setting::MapDataStripShown, int32_t(0));
  EXPECT_FALSE(PresentCursorLayer()) << "not in cursor mode";
  SetMapCursorMode(true);
  DrawingLayer* image = GetDrawingLayerRecord(3);
  ASSERT_NE(image, nullptr);
  image->inUse = 1;
  image->left = 100;
  image->right = 109;
  image->top = 50;
  image->bottom = 59;
  SetMapCursorImageLayerId(3);
  Paint(0, 384, 239, 703, 4);  // surface 0: the screen with the cursor, blue
  EXPECT_TRUE(PresentCursorLayer());
  std::vector<uint32_t> shot = Shot();
  EXPECT_EQ(shot[size_t(50) * 240 + 100], kBlueRgb);
  EXPECT_EQ(shot[size_t(59) * 240 + 109], kBlueRgb);
  EXPECT_EQ(shot[size_t(60) * 240 + 109], kWhiteRgb);

  image->left = 10;
  image->right = 19;
  EXPECT_TRUE(PresentCursorLayer());
  shot = Shot();
  EXPECT_EQ(shot[size_t(50) * 240 + 100], kRedRgb) << "the old area comes back from surface 1";
  EXPECT_EQ(shot[size_t(50) * 240 + 10], kBlueRgb);
  GetMapCanvas().Destroy();
  EXPECT_FALSE(PresentCursorLayer()) << "no window device context";
}

// A map screen over the whole window: whenever it is drawn it presents the
// map canvas anew, as the map screens do.
class MapScreenWindow : public gui::GuiWindow {
 public:
  MapScreenWindow() : GuiWindow(gui::GuiRect(0, 0, 239, 319), 0, gui::kFrameNone) {}
  void Draw() override {
    MarkMapCanvasPending();
    PresentMapScreen(this, kSurfaceScreen);
  }
};

class MapScreenPresentTest : public PresentTest {
 protected:
  void SetUp() override {
    PresentTest::SetUp();
    WriteSetting(setting::MapDataStripShown, int32_t(0));
    desktop_ = std::make_unique<gui::GuiDesktop>(gui::GuiRect(0, 0, 239, 319));
    map_ = new MapScreenWindow;
    desktop_->Add(map_, true);
  }
  void TearDown() override {
    desktop_.reset();
    PresentTest::TearDown();
  }
  static int CountColour(const std::vector<uint32_t>& shot, uint32_t rgb) {
    int n = 0;
    for (const uint32_t p : shot) n += (p & 0xFFFFFF) == rgb;
    return n;
  }

  std::unique_ptr<gui::GuiDesktop> desktop_;
  MapScreenWindow* map_ = nullptr;
};

// A list that closes in front of a screen that covers the map screen has
// its area drawn again, back to front: the map screen shows the map there
// only, and the screen in front paints over it. Neither that nor a map
// screen drawing itself while beneath leaves the map on the screen in front.
TEST_F(MapScreenPresentTest, BeneathAWindowTheMapNeverShowsOverIt) {
  ASSERT_EQ(CountRows(Shot(), kRedRgb, 100), 319) << "the map screen on top, above its blue bottom row";
  auto* front = new gui::GuiWindow(gui::GuiRect(0, 0, 239, 319), 0, gui::kFrameNone);
  front->SetColor(gui::GuiWidget::kColorNormalBack, gui::kColorBlack);
  desktop_->Add(front, true);
  ASSERT_EQ(CountColour(Shot(), kBlackRgb), 240 * 320);

  desktop_->DrawArea(gui::GuiRect(40, 60, 199, 199));
  EXPECT_EQ(CountColour(Shot(), kBlackRgb), 240 * 320) << "the repaint of an area";
  map_->Draw();
  EXPECT_EQ(CountColour(Shot(), kBlackRgb), 240 * 320) << "the map screen drawn beneath";
}

// On top, a repaint of part of the window (a list in front closed) shows
// the map in that part alone; the rest stays due.
TEST_F(MapScreenPresentTest, ARepaintOfAnAreaShowsTheMapThere) {
  display_.FillRect(display_.ScreenRect(), gui::kColorWhite);
  desktop_->DrawArea(gui::GuiRect(40, 60, 199, 199));
  const std::vector<uint32_t> shot = Shot();
  EXPECT_EQ(CountColour(shot, kRedRgb), 160 * 140);
  EXPECT_EQ(shot[size_t(60) * 240 + 40], kRedRgb);
  EXPECT_EQ(shot[size_t(199) * 240 + 199], kRedRgb);
  EXPECT_TRUE(GetMapCanvas().IsPresentPending()) << "the rest of the window";
}

}  // namespace
}  // namespace ostrel
