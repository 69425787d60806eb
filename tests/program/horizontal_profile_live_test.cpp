// End to end: the map page's "Horiz. Profile" strip on the demonstration
// town (docs/demo_map_set.md), judged by content. The strip draws the
// terrain along the map row of its profile line from the town's elevation
// layer, green where every column found data, grey where one did not, and
// the scale panel prints the highest sample after "Max:". The same place
// and view must give the same strip whenever the data of that view came:
// a run that opens the strip at the start-up zoom level, where the row
// reaches past the layer's tile, and then zooms in must show, as soon as
// the map is drawn, what a run shows that zooms in first and opens the
// strip after. The last zoom key stays held until the shot: the map page
// takes no periodic step while a key is held, so no later step can draw the
// strip again before the shot.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/base/gui_types.h"
#include "tests/program/live_program.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"

namespace ostrel {
namespace horizontal_profile_live {

// In the block south-west of the town's centre, well inside the elevation
// tile once zoomed in.
using testing::kSouthWestBlockFirstStart;

using testing::kMapOrientation;
constexpr int32_t kTrackUp = 0;

// MENU, "Customize" (the sixth row), "Horiz. Profile" (the third row of
// the Customize menu, whose first row is highlighted with two data fields).
const std::string kChooseProfile =
    "char m\nuntil 2000 drawn\nkey 0x28\nkey 0x28\nkey 0x28\nkey 0x28\nkey 0x28\nkey 13\nuntil 2000 drawn\n"
    "key 0x28\nkey 0x28\nkey 13\nuntil 2000 drawn\n";
const std::string kZoomInStep = "key 0x6B\nuntil 10000 map-drawn\n";

// The screen's parts: the map above the scale panel, the scale panel with
// the bar and "Max:", and the strip inside its frame.
const gui::GuiRect kMapAbove(0, 0, 239, 247);
const gui::GuiRect kScaleAndMax(0, 248, 239, 259);
const gui::GuiRect kMaxText(61, 248, 239, 259);
const gui::GuiRect kStripInside(2, 262, 237, 317);

constexpr uint32_t kDataGreen = 0x008400;  // every column had data
constexpr uint32_t kNoDataGrey = 0x6B6B6B;  // a column had none; also the grid's dashes

std::vector<uint32_t> ShotPart(const std::vector<uint32_t>& shot, const gui::GuiRect& r) {
  std::vector<uint32_t> part;
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) part.push_back(shot[size_t(y) * 240 + size_t(x)]);
  return part;
}

int ColourCountIn(const std::vector<uint32_t>& shot, const gui::GuiRect& r, uint32_t colour) {
  int n = 0;
  for (uint32_t p : ShotPart(shot, r)) n += p == colour ? 1 : 0;
  return n;
}

// The pixels of a filled grey area: grey with grey above and below, which
// the grid's dashes, one row high, are not.
int GreyAreaCount(const std::vector<uint32_t>& shot, const gui::GuiRect& r) {
  auto grey = [&](int x, int y) { return shot[size_t(y) * 240 + size_t(x)] == kNoDataGrey; };
  int n = 0;
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) n += grey(x, y) && grey(x, y - 1) && grey(x, y + 1) ? 1 : 0;
  return n;
}

class HorizontalProfileLiveTest : public testing::DemoRootProgram {
 protected:
  void SetUp() override {
    DemoRootProgram::SetUp();
    if (HasFatalFailure()) return;
    // The first start ends on the map page; Track Up from the start, so
    // that choosing the profile does not turn the map.
    ASSERT_EQ(Run(kSouthWestBlockFirstStart + "key 0x6A\nuntil 10000 map-drawn\nquit\n"), 0);
    ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kMapOrientation, kTrackUp));
    saved_ = root_.Path() / "MEMORY.saved";
    std::filesystem::copy_file(MemoryDat(), saved_);
  }
  // Each run starts from the state the first start left.
  int RunFromFirstStart(const std::string& script) {
    std::filesystem::copy_file(saved_, MemoryDat(), std::filesystem::copy_options::overwrite_existing);
    return Run(script);
  }

  std::filesystem::path saved_;
};

TEST_F(HorizontalProfileLiveTest, TheStripShowsTheViewsDataHoweverLateItCame) {
  // The strip first, at the start-up level, then two zoom steps in.
  ASSERT_EQ(RunFromFirstStart(std::string(testing::kLaterStart) + "until 10000 map-drawn\n" + kChooseProfile +
                              "until 10000 map-drawn\nuntil 2000 drawn\nshot opened\n" + kZoomInStep +
                              "keydown 0x6B\nuntil 10000 map-drawn\nuntil 2000 drawn\nshot early\nkeyup 0x6B\nquit\n"),
            0);
  const std::vector<uint32_t> opened = Shot("opened"), early = Shot("early");
  // The same two steps first, then the strip.
  ASSERT_EQ(RunFromFirstStart(std::string(testing::kLaterStart) + "until 10000 map-drawn\n" + kZoomInStep +
                              kZoomInStep + kChooseProfile +
                              "until 10000 map-drawn\nuntil 2000 step\nuntil 2000 drawn\nshot loaded\nquit\n"),
            0);
  const std::vector<uint32_t> loaded = Shot("loaded");

  // At the start-up level the profile row reaches past the elevation tile:
  // grey columns. Zoomed in, the run that loaded the data first finds data
  // in every column.
  EXPECT_GT(GreyAreaCount(opened, kStripInside), 236 * 10) << "the strip at the start-up level";
  EXPECT_GT(ColourCountIn(loaded, kStripInside, kDataGreen), 236 * 10);
  EXPECT_EQ(GreyAreaCount(loaded, kStripInside), 0);
  EXPECT_GT(ColourCountIn(loaded, kMaxText, 0x000000), 50) << "\"Max:\" and the maximum beside the bar";
  ASSERT_TRUE(ShotPart(early, kMapAbove) == ShotPart(loaded, kMapAbove)) << "both runs show the same view";

  // The strip opened before the zoom shows the same profile, and the scale
  // panel the same maximum.
  EXPECT_EQ(GreyAreaCount(early, kStripInside), 0) << "no column without data";
  EXPECT_EQ(ColourCountIn(early, kStripInside, kDataGreen), ColourCountIn(loaded, kStripInside, kDataGreen));
  EXPECT_TRUE(ShotPart(early, kStripInside) == ShotPart(loaded, kStripInside)) << "the same profile";
  EXPECT_TRUE(ShotPart(early, kScaleAndMax) == ShotPart(loaded, kScaleAndMax)) << "the same scale and \"Max:\"";
}

}  // namespace horizontal_profile_live
}  // namespace ostrel
