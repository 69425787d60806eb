// Stopping a render by a key: a key-down that reaches the main window while
// a long render of a dense synthetic city runs (through the input pump of
// the host backend) stops it within a few objects; the drawing state is
// restored, the key is queued for the page once, and the next render
// finishes the map. A key waiting when the contour lines of the map set's
// elevation layer are traced ends the tracing too.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/startup/program_main.h"
#include "desktop/demo/demo_map_writer.h"
#include "frame/window/main_window.h"
#include "mapview/screen/map_startup.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/win/message_loop.h"
#include "platform/win/win_constants.h"
#include "tests/app/window/main_window_harness.h"
#include "tests/mapview/render_fixture.h"

namespace ostrel {
namespace {

class RenderAbortTest : public RenderFixture {
 protected:
  void SetUp() override { harness_.Start(display_); }
  void TearDown() override { harness_.Stop(); }

  std::vector<gui::GuiMessage> TakeKit() {
    std::vector<gui::GuiMessage> out;
    gui::GuiMessage m;
    while (harness_.Queue().Take(m)) out.push_back(m);
    return out;
  }

  testing::MainWindowHarness harness_;
};

TEST_F(RenderAbortTest, AKeyStopsTheRenderAndTheNextRenderFinishesTheMap) {
  OpenRenderSet(testing::DenseCityMapSet(200, 20, 800, 400));
  Render();
  const RenderState& s = GetRenderState();
  const int16_t full = s.objectsDrawn;
  ASSERT_GT(full, 1000);
  EXPECT_EQ(s.aborted, 0);
  const std::vector<uint32_t> finished = mapimage::MapImageRgb();

  // A drawing state of the caller's that the render must give back.
  LineStyle line;
  line.width = 4;
  line.pattern = 0x0F0F;
  SetLineStyle(line);
  SetForegroundColor(13);
  SetCurrentSurface(kSurfaceScreen);

  // The key arrives through the input pump while objects are drawn.
  int pumps = 0;
  int16_t drawnAtKey = -1;
  win::SetInputPump([&] {
    if (++pumps == 40) {
      drawnAtKey = GetRenderState().objectsDrawn;
      win::PostMessage(harness_.Window(), win::kWmKeyDown, win::kVkEscape, 0);
    }
  });
  Render();
  win::SetInputPump(nullptr);
  ASSERT_GT(drawnAtKey, 0);
  EXPECT_EQ(s.aborted, 1);
  EXPECT_EQ(MapRenderStopFlag(), 1);
  EXPECT_LE(s.objectsDrawn - drawnAtKey, 3);
  EXPECT_LT(s.objectsDrawn, full);
  EXPECT_NE(mapimage::MapImageRgb(), finished);

  LineStyle after;
  GetLineStyle(after);
  EXPECT_EQ(after.width, 4);
  EXPECT_EQ(after.pattern, 0x0F0F);
  EXPECT_EQ(GetForegroundColor(), 13);
  EXPECT_EQ(GetCurrentSurface(), kSurfaceScreen);

  // The key waits for the page once, and is not left in the window's queue.
  std::vector<gui::GuiMessage> keys;
  for (const gui::GuiMessage& m : TakeKit()) {
    if (m.type == gui::kMsgKeyDown) keys.push_back(m);
  }
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].parameter, gui::kKeyEsc);
  win::WinMessage left;
  EXPECT_FALSE(win::PeekMessage(left, win::kWmKeyDown, win::kWmKeyDown, false));

  // ENTER does not stop a render; the next render finishes the map.
  win::PostMessage(harness_.Window(), win::kWmKeyDown, win::kVkReturn, 0);
  SetCurrentSurface(kSurfaceMapImage);
  Render();
  EXPECT_EQ(s.aborted, 0);
  EXPECT_EQ(s.objectsDrawn, full);
  EXPECT_EQ(mapimage::MapImageRgb(), finished);
}

// The demonstration map set, opened as the program opens it (the map
// set's own open makes its elevation layer), close in over the valley's
// northern side at the town centre, where the contour lines are dense.
TEST_F(RenderAbortTest, AKeyWaitingWhileTheContoursAreTracedEndsThem) {
  const demo::DemoMapFiles files = demo::DemoMapWriter().Build();
  CloseMapContainers();
  root_.WriteFile(std::string("DaVadero/") + demo::DemoMapWriter::kBaseMapName, files.baseMap);
  root_.WriteFile(std::string("DaVadero/") + demo::DemoMapWriter::kDetailMapName, files.detailMap);
  PrepareMapFiles();
  ASSERT_TRUE(LoadStartupMap());
  ASSERT_EQ(OpenSet(), 1);
  Set().ShowStartupView();
  Set().ZoomToIndex(5);
  const demo::DemoLonLat slope = demo::DemoToLonLat({0, -200});
  CenterMapOn(slope.longitude, slope.latitude);
  ApplyZoomLevel();
  TopoLayer* topo = Set().ElevationLayer;
  ASSERT_NE(topo, nullptr);

  // The contour lines (green) of the view traced whole on a white image.
  FillSurface(testing::kWhite);
  ASSERT_TRUE(topo->DrawContours(kMapImageRect));
  const int whole = Count(testing::kGreen, 0, 0, 383, 383);
  ASSERT_GT(whole, 2000);
  // The map drawn whole, as every render after the first draws it (the
  // first one after the open places a few labels otherwise).
  Render();
  Render();
  const RenderState& s = GetRenderState();
  ASSERT_EQ(s.aborted, 0);
  const std::vector<uint32_t> finished = mapimage::MapImageRgb();

  struct Case {
    const char* name;
    uint32_t key;
    int kitKey;
    bool stops;
  } cases[] = {{"ESC", win::kVkEscape, gui::kKeyEsc, true}, {"ENTER", win::kVkReturn, gui::kKeyEnter, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TakeKit();
    // The key waits for the main window as the render begins; nothing
    // before the contours looks at it.
    win::PostMessage(harness_.Window(), win::kWmKeyDown, c.key, 0);
    Render();
    if (c.stops) {
      EXPECT_EQ(s.aborted, 1);
      const int traced = Count(testing::kGreen, 0, 0, 383, 383);
      EXPECT_GT(traced, 0);
      EXPECT_LT(traced, whole / 2) << "the tracing went on past the key";
    } else {
      EXPECT_EQ(s.aborted, 0);
      EXPECT_EQ(mapimage::MapImageRgb(), finished) << "ENTER leaves the map whole";
    }
    // Either key waits for the page once.
    int keys = 0;
    for (const gui::GuiMessage& m : TakeKit()) {
      if (m.type != gui::kMsgKeyDown) continue;
      EXPECT_EQ(m.parameter, c.kitKey);
      ++keys;
    }
    EXPECT_EQ(keys, 1);
  }
}

}  // namespace
}  // namespace ostrel
