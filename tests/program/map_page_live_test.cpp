// End to end: the real program, headless, on a device root whose base map
// holds the render fixture's map set (tests/support/render_map_set). The
// first start enters the position 46 00.000 N, 10 49.000 E: on the
// fixture's highway (layer y 2048, latitude 46, drawn red) and 0.0154
// degrees west of its road (layer x 2900, longitude 10.832, a dark cased
// line), so that the navigation key shows the map page with the highway
// through the position marker and the road to its right. The shots are
// judged by content; MEMORY.DAT keeps the zoom level for the next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/mapwrite/icon_set_writer.h"
#include "frame/language/ui_language.h"
#include "mapview/canvas/drawing_state.h"
#include "platform/gui/base/gui_types.h"
#include "platform/host/png_file.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"
#include "tests/support/render_map_set.h"
#include "tests/support/shown_text.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace map_page_live {

using testing::ChildProcess;

// The first start: the position 46 00.000 N, 010 49.000 E typed in,
// elevation 1640 ft.
const std::string kFirstStart = testing::FirstStartScript("4600000", "01049000", "01640");

using testing::kMapZoomLevel;
// The position marker's point with the data strip, and the scale panel.
using testing::kMarkerX;
using testing::kMarkerY;
using testing::kScalePanel;

struct Shot {
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px[size_t(y) * 240 + size_t(x)]; }
};

bool IsRed(uint32_t p) { return (p >> 16 & 0xFF) > 0xC0 && (p >> 8 & 0xFF) < 0x40 && (p & 0xFF) < 0x40; }
bool IsDark(uint32_t p) { return (p >> 16 & 0xFF) < 0x50 && (p >> 8 & 0xFF) < 0x50 && (p & 0xFF) < 0x50; }

// The middle of the first run of dark pixels on a row right of the marker
// (the road's casing and centre line); nothing without one.
std::optional<int> RoadColumn(const Shot& shot, int y) {
  int first = -1, last = -1;
  for (int x = kMarkerX + 10; x < 240; ++x) {
    if (IsDark(shot.At(x, y))) {
      if (first < 0) first = x;
      last = x;
    } else if (first >= 0 && x - last > 4) {
      break;
    }
  }
  if (first < 0) return std::nullopt;
  return (first + last) / 2;
}

// The highway crosses the whole window on the marker's row.
bool HighwayThroughMarker(const Shot& shot) {
  for (int x : {10, 60, 100, 150, 200}) {
    bool found = false;
    for (int y = kMarkerY - 3; y <= kMarkerY + 3; ++y) found = found || IsRed(shot.At(x, y));
    if (!found) return false;
  }
  return true;
}

class MapPageLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mapwrite::MapSetWriter set = testing::RenderMapSet();
    set.Plain("bbmp4bit.ics", mapwrite::IconSetWriter().Bytes());
    root_.WriteFile("DaVadero/basemap.vkx", set.Bytes(false));
    // The tool leaves the base map it finds; it adds the registry.
    ASSERT_EQ(ChildProcess({testing::kMakeDemoRoot, Dir()}, false).Wait(), 0);
  }
  std::string Dir() const { return root_.Path().string(); }
  int Run(const std::string& script) {
    root_.WriteFile("script.txt", script);
    return ChildProcess({OSTREL_BINARY, "--root", Dir(), "--headless", "--script", Dir() + "/script.txt",
                         "--shots", Dir() + "/shots"},
                        false)
        .Wait();
  }
  Shot Read(const std::string& name) {
    Shot shot;
    int w = 0, h = 0;
    std::string error;
    EXPECT_TRUE(host::ReadPng(root_.Path() / "shots" / (name + ".png"), shot.px, w, h, &error)) << error;
    if (shot.px.size() != 240u * 320u) shot.px.assign(240u * 320u, 0);
    return shot;
  }
  int16_t StoredZoomLevel() const {
    int16_t level = -1;
    EXPECT_TRUE(testing::ReadMemoryDatSettings(root_.Internal() / "MEMORY.DAT", kMapZoomLevel, &level, 2));
    return level;
  }
  static bool ShowsScale(const Shot& shot, const char* text) {
    ApplyLanguageFonts();
    return testing::ShowsTextIn(shot.px, kScalePanel, text, DefaultMapTextFont());
  }

  testing::TestRoot root_;
};

TEST_F(MapPageLiveTest, MapPageShowsZoomsAndMovesTheCursor) {
  ASSERT_EQ(Run(kFirstStart +
                "key 0x6A\nwait 1500\nshot map\nkey 0x6B\nwait 1500\nshot zoomed\n"
                "keydown 0x27\nkeydown 0x27\nkeydown 0x27\nkeyup 0x27\nwait 500\nshot cursor\nquit\n"),
            0);
  const Shot map = Read("map"), zoomed = Read("zoomed"), cursor = Read("cursor");

  // The start-up view: centred on the position, the highway through the
  // marker, the road to the right at the distance the level's scale gives
  // (0.0154 degrees of longitude).
  EXPECT_TRUE(HighwayThroughMarker(map));
  const std::optional<int> road = RoadColumn(map, 200);
  ASSERT_TRUE(road.has_value()) << "the road is drawn right of the marker";
  EXPECT_GE(*road, kMarkerX + 35);
  EXPECT_LE(*road, kMarkerX + 65);
  EXPECT_TRUE(ShowsScale(map, "4.00mi"));

  // One level in: the same road twice as far from the marker (the scale
  // halves), the highway still through it, the scale text changed.
  EXPECT_TRUE(HighwayThroughMarker(zoomed));
  const std::optional<int> zoomedRoad = RoadColumn(zoomed, 200);
  ASSERT_TRUE(zoomedRoad.has_value());
  EXPECT_NEAR(*zoomedRoad - kMarkerX, 2 * (*road - kMarkerX), 4);
  EXPECT_TRUE(ShowsScale(zoomed, "2.00mi"));
  EXPECT_FALSE(ShowsScale(zoomed, "4.00mi"));

  // One held arrow key (the first press and two repeats): the cursor sprite
  // appears 1 + 4 + 8 pixels right of the marker, where it started.
  int left = 240, right = -1, top = 320, bottom = -1;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 240; ++x) {
      if (zoomed.At(x, y) == cursor.At(x, y)) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, 0) << "the cursor was drawn";
  EXPECT_EQ((left + right + 1) / 2, kMarkerX + 13) << left << ".." << right;
  EXPECT_NEAR((top + bottom + 1) / 2, kMarkerY, 1) << top << ".." << bottom;

  // The zoom level is kept, and the next start opens at it.
  const int16_t level = StoredZoomLevel();
  ASSERT_GT(level, 0);
  ASSERT_EQ(Run("wait 1500\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 1500\nshot again\nquit\n"), 0);
  const Shot again = Read("again");
  EXPECT_EQ(StoredZoomLevel(), level);
  EXPECT_TRUE(ShowsScale(again, "2.00mi"));
  const std::optional<int> againRoad = RoadColumn(again, 200);
  ASSERT_TRUE(againRoad.has_value());
  EXPECT_NEAR(*againRoad, *zoomedRoad, 2);
}

}  // namespace map_page_live
}  // namespace ostrel
