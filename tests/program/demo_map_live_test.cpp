// End to end: the real program, headless, on the demonstration root that
// make_demo_root prepares (the invented town Korvenik, docs/demo_map_set.md).
// The first start enters the town's centre; the map page shows the region
// with the outline of the town's detail map, one level closer the river,
// the lake and the contour lines of the hills, two more the town with its
// cased main roads and a park, and the held arrow key moves the map cursor.
// The shots are judged by content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/program/live_program.h"

namespace ostrel {
namespace demo_map_live {

// The first start enters the town's centre.
using testing::kTownCentreFirstStart;

// The map window of the map page (above the scale bar) and the position
// marker in it.
constexpr int kMapBottom = 240;
using testing::kMarkerX;
using testing::kMarkerY;

constexpr uint32_t kBlack = 0x000000, kBlue = 0x0000FF, kGreen = 0x008400, kOrange = 0xFFA500;

struct MapShot {
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px[size_t(y) * 240 + size_t(x)]; }
  int Count(uint32_t colour) const {
    int n = 0;
    for (int y = 0; y < kMapBottom; ++y)
      for (int x = 0; x < 240; ++x) n += At(x, y) == colour ? 1 : 0;
    return n;
  }
};

class DemoMapLiveTest : public testing::DemoRootProgram {
 protected:
  MapShot Read(const std::string& name) { return MapShot{DemoRootProgram::Shot(name)}; }
};

TEST_F(DemoMapLiveTest, TheMapPageShowsTheTown) {
  ASSERT_EQ(Run(kTownCentreFirstStart +
                "key 0x6A\nwait 1500\nshot region\nkey 0x6B\nwait 1000\nshot valley\nkey 0x6B\nwait 1000\n"
                "key 0x6B\nwait 1500\nshot town\n"
                "keydown 0x27\nkeydown 0x27\nkeydown 0x27\nkeyup 0x27\nwait 500\nshot cursor\nquit\n"),
            0);
  const MapShot region = Read("region"), valley = Read("valley"), town = Read("town"), cursor = Read("cursor");

  // The region: the base map alone, no town streets, with the outline of the
  // detail map's box around the marker (black rows above and below it).
  EXPECT_EQ(region.Count(kOrange) > 0 && town.Count(kOrange) > region.Count(kOrange), true);
  auto blackRun = [](const MapShot& shot, int y) {
    int longest = 0, run = 0;
    for (int x = 0; x < 240; ++x) {
      run = shot.At(x, y) == kBlack ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    return longest;
  };
  int above = 0, below = 0;
  for (int y = 5; y < kMarkerY - 10; ++y) above = std::max(above, blackRun(region, y));
  for (int y = kMarkerY + 10; y < kMapBottom - 5; ++y) below = std::max(below, blackRun(region, y));
  EXPECT_GT(above, 40) << "the box's north edge";
  EXPECT_GT(below, 40) << "the box's south edge";

  // One level closer: the river and the lake in blue and the contour lines
  // of the hills in green.
  EXPECT_GT(valley.Count(kBlue), 250) << "the river and the lake";
  EXPECT_GT(valley.Count(kGreen), 1000) << "contour lines";

  // The town: main roads cased black, orange, black, and a park filled
  // green.
  int cased = 0;
  for (int y = 1; y + 1 < kMapBottom; ++y) {
    for (int x = 1; x + 1 < 240; ++x) {
      if (town.At(x, y) != kOrange) continue;
      cased += (town.At(x - 1, y) == kBlack && town.At(x + 1, y) == kBlack) ||
               (town.At(x, y - 1) == kBlack && town.At(x, y + 1) == kBlack);
    }
  }
  EXPECT_GT(cased, 100) << "cased main roads";
  bool park = false;
  for (int y = 0; y + 6 < kMapBottom && !park; ++y) {
    for (int x = 0; x + 6 < 240 && !park; ++x) {
      bool solid = true;
      for (int dy = 0; dy < 6 && solid; ++dy)
        for (int dx = 0; dx < 6 && solid; ++dx) solid = town.At(x + dx, y + dy) == kGreen;
      park = solid;
    }
  }
  EXPECT_TRUE(park) << "a park filled green";

  // The held arrow key moved the map cursor: the picture changed right of
  // the marker and nowhere left of it.
  int changedRight = 0, changedLeft = 0;
  for (int y = 0; y < kMapBottom; ++y) {
    for (int x = 0; x < 240; ++x) {
      if (town.At(x, y) == cursor.At(x, y)) continue;
      (x > kMarkerX ? changedRight : changedLeft) += 1;
    }
  }
  EXPECT_GT(changedRight, 20);
  EXPECT_LT(changedLeft, changedRight / 4);
}

// The first map page after a start, and the same view after a zoom in and
// out, are one image: the same labels (place, road, park and contour
// labels) in the same font from the first frame on, whatever font the
// start left in the drawing state, in English as in Japanese.
class FirstMapPageLiveTest : public DemoMapLiveTest, public ::testing::WithParamInterface<int> {};

TEST_P(FirstMapPageLiveTest, IsTheSameImageAfterAZoomInAndOut) {
  ASSERT_EQ(Run(testing::FirstStartScript("4500000", "01600000", "00787", GetParam()) +
                "key 0x6A\nuntil 20000 map-drawn\nuntil 20000 drawn\nshot first\n"
                "key 0x6B\nuntil 20000 map-drawn\nkey 0x6D\nuntil 20000 map-drawn\nuntil 20000 drawn\n"
                "shot again\nquit\n"),
            0);
  const MapShot first = Read("first"), again = Read("again");
  ASSERT_GT(first.Count(testing::kTownBlock), 5000) << "the map page shows its map";
  ASSERT_GT(first.Count(kBlack), 500) << "and its labels";
  int differing = 0, left = 240, right = -1, top = kMapBottom, bottom = -1;
  for (int y = 0; y < kMapBottom; ++y) {
    for (int x = 0; x < 240; ++x) {
      if (first.At(x, y) == again.At(x, y)) continue;
      ++differing;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  EXPECT_EQ(differing, 0) << "within " << left << ".." << right << " x " << top << ".." << bottom;
}

INSTANTIATE_TEST_SUITE_P(Languages, FirstMapPageLiveTest, ::testing::Values(0, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("English") : std::string("Japanese");
                         });

}  // namespace demo_map_live
}  // namespace ostrel
