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
//
// With a receiver standing at the town centre (course 84 degrees, as it
// last moved): at the start-up level the profile row, 59 pixels ahead of
// the marker on the map turned Track Up, lies east of the elevation tile,
// so no column finds data there; the page then shows what it shows without
// the elevation layer (the two data fields, no "Max:"), and one step in,
// where the row crosses the tile, the profile. On the turned map the
// standing receiver's marker points up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "mapview/canvas/drawing_state.h"
#include "platform/gui/base/gui_types.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"
#include "tests/support/shown_text.h"
#include "ui/base/standard_fonts.h"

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

// ---- A receiver standing at the town centre -----------------------------

using testing::ChildProcess;
using testing::kEmulator;
using testing::kMarkerX;
using testing::kMarkerY;

const gui::GuiRect kStrip(0, 260, 239, 319);
const std::string kZoomOutStep = "key 0x6D\nuntil 10000 map-drawn\n";
// Two periodic steps after the map was drawn: the first re-evaluates the
// strip for the image now shown, the second has drawn it.
const std::string kSettled = "until 5000 step\nuntil 5000 step\nuntil 2000 drawn\n";

// The position marker's red pixels around the marker point.
struct MarkerShape {
  int left = 240, right = -1, top = 320, bottom = -1;
  int count = 0;
  std::vector<int> rows, columns;  // red pixels per row and per column of the box
};

bool IsMarkerRed(uint32_t p) { return (p & 0xFFFFFF) == 0xFF0000; }

MarkerShape MarkerAt(const std::vector<uint32_t>& shot) {
  MarkerShape m;
  const int x0 = kMarkerX - 10, y0 = kMarkerY - 10;
  for (int y = y0; y <= kMarkerY + 10; ++y)
    for (int x = x0; x <= kMarkerX + 10; ++x) {
      if (!IsMarkerRed(shot[size_t(y) * 240 + size_t(x)])) continue;
      m.left = std::min(m.left, x), m.right = std::max(m.right, x);
      m.top = std::min(m.top, y), m.bottom = std::max(m.bottom, y);
      ++m.count;
    }
  if (m.count == 0) return m;
  m.rows.assign(size_t(m.bottom - m.top + 1), 0);
  m.columns.assign(size_t(m.right - m.left + 1), 0);
  for (int y = m.top; y <= m.bottom; ++y)
    for (int x = m.left; x <= m.right; ++x)
      if (IsMarkerRed(shot[size_t(y) * 240 + size_t(x)])) ++m.rows[size_t(y - m.top)], ++m.columns[size_t(x - m.left)];
  return m;
}

// Red pixels in the first and the second half of a count list (the middle
// entry of an odd list left out).
int FirstHalf(const std::vector<int>& counts) {
  int n = 0;
  for (size_t i = 0; i < counts.size() / 2; ++i) n += counts[i];
  return n;
}
int SecondHalf(const std::vector<int>& counts) {
  int n = 0;
  for (size_t i = (counts.size() + 1) / 2; i < counts.size(); ++i) n += counts[i];
  return n;
}

// The arrow head is narrow at its point and wide at its back: pointing up,
// it is taller than wide and its upper half holds far fewer pixels than its
// lower half; pointing right, it is wider than tall and its right half
// holds far fewer than its left.
bool PointsUp(const MarkerShape& m) {
  return m.count > 0 && m.bottom - m.top > m.right - m.left && 3 * FirstHalf(m.rows) < 2 * SecondHalf(m.rows);
}
bool PointsRight(const MarkerShape& m) {
  return m.count > 0 && m.right - m.left > m.bottom - m.top && 3 * SecondHalf(m.columns) < 2 * FirstHalf(m.columns);
}

class StandingReceiverProfileLiveTest : public testing::TownCentreProgram {
 protected:
  void SetUp() override {
    TownCentreProgram::SetUp();
    if (HasFatalFailure()) return;
    // The map page is the page the next start shows.
    ASSERT_EQ(Run(std::string(testing::kLaterStart) + "key 0x6A\nuntil 10000 map-drawn\nquit\n"), 0);
  }
  // Runs the script with the receiver standing at 45 N, 16 E (its course
  // stays 84 degrees); the script starts once the map shows the receiver's
  // position, North Up as from the factory.
  void RunWithStandingReceiver(const std::string& script) {
    ChildProcess emulator({kEmulator, "--root", Dir(), "--baud", "57600", "--lat", "45", "--lon", "16", "--speed", "0"});
    ASSERT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
    ASSERT_EQ(Run(std::string(testing::kLaterStart) + "until 30000 receiver-position\nuntil 10000 map-drawn\n" +
                  kSettled + script + "quit\n"),
              0);
    emulator.Kill();
  }
  static bool ShowsMax(const std::vector<uint32_t>& shot) {
    return testing::ShowsTextIn(shot, kScaleAndMax, "Max:", SecondMapTextFont());
  }
  static bool ShowsScale(const std::vector<uint32_t>& shot, const char* scale) {
    return testing::ShowsTextIn(shot, testing::kScalePanel, scale, DefaultMapTextFont());
  }
  static bool ShowsFields(const std::vector<uint32_t>& shot) {
    return testing::ShowsTextIn(shot, kStrip, "Heading", GlobalTextFont());
  }
};

// Choosing "Horiz. Profile" turns the map Track Up; the note closes by
// itself.
const std::string kChooseProfileAndWait = kChooseProfile + "until 10000 not text Track Up\nuntil 10000 map-drawn\n";

TEST_F(StandingReceiverProfileLiveTest, WhereTheProfileRowFindsNoDataThePageShowsTheFields) {
  // Each shot waits for the strip it judges (the fields' "Heading", or the
  // profile's "Max:"), however busy the machine.
  RunWithStandingReceiver(kChooseProfileAndWait + kSettled + "until 10000 text Heading\n" + kSettled +
                          "shot start\n" + kZoomInStep + kSettled + "until 10000 text Max:\n" + kSettled +
                          "shot in\n" + kZoomOutStep + kSettled + "until 10000 text Heading\n" + kSettled +
                          "shot out\n");

  // The start-up level and the same level again after a step in and out:
  // no profile of nothing under the map, and no "Max:" beside the scale.
  for (const char* name : {"start", "out"}) {
    const std::vector<uint32_t> shot = Shot(name);
    ASSERT_TRUE(ShowsScale(shot, "4.00mi")) << name;
    EXPECT_EQ(GreyAreaCount(shot, kStripInside), 0) << name << ": no grey band";
    EXPECT_FALSE(ShowsMax(shot)) << name;
    EXPECT_TRUE(ShowsFields(shot)) << name << ": the two data fields, as without the elevation layer";
  }
  // One step in the row crosses the elevation tile: the profile, green
  // where every column found data, and its maximum.
  const std::vector<uint32_t> in = Shot("in");
  ASSERT_TRUE(ShowsScale(in, "2.00mi"));
  EXPECT_GT(ColourCountIn(in, kStripInside, kDataGreen), 236 * 10) << "the profile's area";
  EXPECT_TRUE(ShowsMax(in));
  EXPECT_FALSE(ShowsFields(in));
}

TEST_F(StandingReceiverProfileLiveTest, TheMapTurnedTrackUpShowsTheStandingReceiversMarkerPointingUp) {
  RunWithStandingReceiver("shot north\n" + kChooseProfileAndWait + kSettled + "shot start\n" + kZoomInStep +
                          kSettled + "shot in\n");
  // A later start, Track Up from the start, at the level the run ended on.
  RunWithStandingReceiver("shot restart\n");

  // North Up the marker points along the course, east.
  const MarkerShape north = MarkerAt(Shot("north"));
  ASSERT_TRUE(PointsRight(north)) << north.left << ".." << north.right << " x " << north.top << ".." << north.bottom;
  // Track Up the map turns under a marker that points up, at every level,
  // the same marker on the same pixels as a start in Track Up shows.
  for (const char* name : {"start", "in"}) {
    const MarkerShape m = MarkerAt(Shot(name));
    EXPECT_TRUE(PointsUp(m)) << name << ": " << m.left << ".." << m.right << " x " << m.top << ".." << m.bottom;
  }
  const MarkerShape in = MarkerAt(Shot("in")), restart = MarkerAt(Shot("restart"));
  ASSERT_TRUE(PointsUp(restart));
  EXPECT_EQ(in.left, restart.left);
  EXPECT_EQ(in.top, restart.top);
  EXPECT_EQ(in.rows, restart.rows);
  EXPECT_EQ(in.columns, restart.columns);
}

}  // namespace horizontal_profile_live
}  // namespace ostrel
