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
// last moved: the emulator's --course): at the start-up level the profile row, 59 pixels ahead of
// the marker on the map turned Track Up, lies east of the elevation tile,
// so no column finds data there; the page then shows what it shows without
// the elevation layer (the two data fields, no "Max:"), and one step in,
// where the row crosses the tile, the profile. On the turned map the
// standing receiver's marker points up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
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

// The town centre's root whose next start shows the map page.
class MapPageNextProgram : public testing::TownCentreProgram {
 protected:
  void SetUp() override {
    TownCentreProgram::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Run(std::string(testing::kLaterStart) + "key 0x6A\nuntil 10000 map-drawn\nquit\n"), 0);
  }
};

class StandingReceiverProfileLiveTest : public MapPageNextProgram {
 protected:
  // Runs the script with the receiver standing at 45 N, 16 E (its course
  // stays 84 degrees, or the one given; none when empty); the script starts
  // once the map shows the receiver's position, North Up as from the
  // factory.
  void RunWithStandingReceiver(const std::string& script, const std::string& course = "84.4") {
    std::vector<std::string> command = {kEmulator, "--root", Dir(), "--baud", "57600", "--lat", "45", "--lon", "16",
                                        "--speed", "0"};
    if (!course.empty()) command.insert(command.end(), {"--course", course});
    ChildProcess emulator(command);
    ASSERT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
    ASSERT_EQ(Run(std::string(testing::kLaterStart) + "until 30000 receiver-position\nuntil 10000 map-drawn\n" +
                  kSettled + script + "quit\n"),
              0);
    emulator.Kill();
  }
  // The strip at 4.00 mi, one step in and back out, with a row east of the
  // elevation tile at the start-up level.
  void CheckRowEastOfTheTile(const std::string& course);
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

// Along a course of 84 to 90 degrees the row lies 6.7 km east at the
// start-up level, wholly east of the elevation tile (which ends 5.2 km
// east); one step in, 3.4 km east, it lies on the tile.
void StandingReceiverProfileLiveTest::CheckRowEastOfTheTile(const std::string& course) {
  // Each shot waits for the strip it judges (the fields' "Heading", or the
  // profile's "Max:"), however busy the machine.
  RunWithStandingReceiver(kChooseProfileAndWait + kSettled + "until 10000 text Heading\n" + kSettled +
                              "shot start\n" + kZoomInStep + kSettled + "until 10000 text Max:\n" + kSettled +
                              "shot in\n" + kZoomOutStep + kSettled + "until 10000 text Heading\n" + kSettled +
                              "shot out\n",
                          course);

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

TEST_F(StandingReceiverProfileLiveTest, WhereTheProfileRowFindsNoDataThePageShowsTheFields) {
  CheckRowEastOfTheTile("84.4");
}

TEST_F(StandingReceiverProfileLiveTest, DueEastTheRowFindsNoDataAtTheStartLevelAndIsGreenOneStepIn) {
  CheckRowEastOfTheTile("90");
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

// ---- Across a restart ------------------------------------------------------
//
// A root left with a profile chosen on the map page starts again on that
// page. The page shows one of two states in every frame, from the first
// one after the start on: the profile (its graph in the strip and "Max:"
// beside the scale bar) where the profile finds elevation data, or the two
// data fields without "Max:" where it finds none; never the fields beside
// a "Max:" nor a graph beside the narrow scale panel.

// The page's state in a shot: "Max:" beside the scale bar, the fields'
// "Heading", and a profile graph (its filled area, green or grey) in the
// strip.
struct PageState {
  bool max = false, fields = false, graph = false;
};

PageState StateOf(const std::vector<uint32_t>& shot) {
  PageState s;
  s.max = testing::ShowsTextIn(shot, kScaleAndMax, "Max:", SecondMapTextFont());
  s.fields = testing::ShowsTextIn(shot, kStrip, "Heading", GlobalTextFont());
  s.graph = ColourCountIn(shot, kStripInside, kDataGreen) + GreyAreaCount(shot, kStripInside) > 500;
  return s;
}

bool ShowsProfile(const PageState& s) { return s.graph && s.max && !s.fields; }
bool ShowsFieldsAlone(const PageState& s) { return s.fields && !s.max && !s.graph; }

std::string Described(const PageState& s) {
  return std::string(s.max ? "\"Max:\"" : "no \"Max:\"") + ", " + (s.fields ? "the fields" : "no fields") + ", " +
         (s.graph ? "a graph" : "no graph");
}

// A shot after each of n periodic steps, named prefix1 .. prefixN.
std::string ShotEachStep(const std::string& prefix, int n) {
  std::string script;
  for (int i = 1; i <= n; ++i) script += "until 5000 step\nuntil 2000 drawn\nshot " + prefix + std::to_string(i) + "\n";
  return script;
}

// The later start's keys up to the first page, and the shot of its first
// frame: the map page as the program first draws it.
const std::string kFirstFrame = testing::kPastSplashAndNotices + "key 13\nuntil 20000 drawn\nshot first\n";

// The choices of the Customize menu, from its first row.
const std::string kHorizProfileRow = "key 0x28\nkey 0x28\n";
const std::string kTerrainProjectRow = "key 0x28\nkey 0x28\nkey 0x28\n";

// Without a receiver, at the town centre.
class ProfileOnThePageLiveTest : public MapPageNextProgram {
 protected:
  // A later start that chooses the profile of that Customize row, which
  // turns the map Track Up, and shoots the page settled as "chosen" before
  // the script goes on. At the start-up level the profile finds data: it
  // shows with its "Max:".
  void ChooseProfile(const std::string& row, const std::string& then) {
    const std::string choose = "char m\nuntil 2000 drawn\n" + testing::KeyPresses("0x28", 5) +
                               "key 13\nuntil 2000 drawn\n" + row +
                               "key 13\nuntil 2000 drawn\nuntil 10000 not text Track Up\nuntil 10000 map-drawn\n";
    ASSERT_EQ(Run(std::string(testing::kLaterStart) + choose + kSettled + "shot chosen\n" + then + "quit\n"), 0);
    const PageState chosen = StateOf(Shot("chosen"));
    ASSERT_TRUE(ShowsProfile(chosen)) << Described(chosen);
  }
};

struct RestartCase {
  const char* name;
  const std::string* row;
};

void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

class ProfileRestartLiveTest : public ProfileOnThePageLiveTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(ProfileRestartLiveTest, TheFirstFrameAfterARestartShowsTheProfileWithItsMaximum) {
  ChooseProfile(*GetParam().row, "");
  if (HasFatalFailure()) return;

  // Started again, the page shows the profile and its maximum from its
  // first frame on, the same maximum as the frames after.
  ASSERT_EQ(Run(kFirstFrame + ShotEachStep("step", 3) + "quit\n"), 0);
  for (const char* name : {"first", "step1", "step2", "step3"}) {
    const PageState s = StateOf(Shot(name));
    EXPECT_TRUE(ShowsProfile(s)) << name << ": " << Described(s);
  }
  EXPECT_TRUE(ShotPart(Shot("first"), kScaleAndMax) == ShotPart(Shot("step3"), kScaleAndMax))
      << "the first frame's scale and \"Max:\" are those of the frames after";
}

INSTANTIATE_TEST_SUITE_P(Choices, ProfileRestartLiveTest,
                         ::testing::Values(RestartCase{"HorizProfile", &kHorizProfileRow},
                                           RestartCase{"TerrainProject", &kTerrainProjectRow}),
                         [](const ::testing::TestParamInfo<RestartCase>& info) { return info.param.name; });

// "Max:" is the maximum of the profile strip: no screen shows it where the
// strip shows something else, the map cursor's information on the page
// (at a level whose profile the page never drew either) or a waypoint's
// place on the map position screen, whose strip the bearing and distance
// take.
TEST_F(ProfileOnThePageLiveTest, MaxShowsBesideTheProfileStripAlone) {
  const std::string enter = "key 13\n";
  ChooseProfile(kHorizProfileRow,
                "tap 150 100\nuntil 2000 drawn\nuntil 10000 cursor-named\n" + kSettled + "shot cursor\n" +
                    kZoomInStep + kSettled + "shot cursorIn\nkey 0x1B\nuntil 10000 map-drawn\n" + kSettled +
                    "shot back\nchar M\nuntil 20000 text There is no\n" + enter + "until 20000 text WPT001\n" +
                    enter + "until 20000 not text Mark\nuntil 20000 map-drawn\n" + testing::kOpenDatabase +
                    "key 0x28\n" + enter + "until 20000 text Position\n" + enter + "until 20000 text WPT001\n" +
                    enter + testing::kDeclineGoto + "until 20000 text Edit WPT\ntap 176 299\n" +
                    "until 20000 not text Edit WPT\nuntil 20000 map-drawn\n" + kSettled + "shot view\n");
  if (HasFatalFailure()) return;
  for (const char* name : {"cursor", "cursorIn"}) {
    const PageState s = StateOf(Shot(name));
    EXPECT_FALSE(s.max) << name << ": " << Described(s);
    EXPECT_FALSE(s.graph) << name << ": the cursor's information";
  }
  const PageState back = StateOf(Shot("back"));
  EXPECT_TRUE(ShowsProfile(back)) << "out of cursor mode: " << Described(back);
  const std::vector<uint32_t> view = Shot("view");
  ASSERT_TRUE(testing::ShowsTextIn(view, kStrip, "WPT001", DefaultTextFont())) << "the map position screen";
  EXPECT_FALSE(StateOf(view).max) << "beside the waypoint's bearing and distance";
}

TEST_F(StandingReceiverProfileLiveTest, EveryFrameAfterARestartShowsTheProfileOrTheFieldsAlone) {
  // Left with the profile chosen where its row finds no data: the fields.
  RunWithStandingReceiver(kChooseProfileAndWait + kSettled + "until 10000 text Heading\n" + kSettled + "shot left\n");
  const PageState left = StateOf(Shot("left"));
  ASSERT_TRUE(ShowsFieldsAlone(left)) << Described(left);

  // Started again with the receiver holding its fixes back: the frames
  // before its position (the map not yet turned along its course), and
  // those after it came, when the map turns Track Up again.
  {
    ChildProcess emulator({kEmulator, "--root", Dir(), "--baud", "57600", "--lat", "45", "--lon", "16", "--speed",
                           "0", "--course", "84.4", "--hold", Dir() + "/receiver.start"});
    ASSERT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
    ASSERT_EQ(Run(kFirstFrame + ShotEachStep("before", 2) +
                  "touch receiver.start\nuntil 30000 receiver-position\n" + ShotEachStep("after", 4) +
                  "until 10000 map-drawn\n" + kSettled + "until 10000 text Heading\n" + kSettled + "shot end\nquit\n"),
              0);
    emulator.Kill();
  }
  const PageState end = StateOf(Shot("end"));
  ASSERT_TRUE(ShowsFieldsAlone(end)) << "turned along the course again the row finds no data: " << Described(end);
  for (const char* name : {"first", "before1", "before2", "after1", "after2", "after3", "after4"}) {
    const PageState s = StateOf(Shot(name));
    EXPECT_TRUE(ShowsProfile(s) || ShowsFieldsAlone(s)) << name << ": " << Described(s);
  }
}

// The shot with only the profile marker's red label ink kept (on white):
// the label lies over the profile's area and the grid, so its text is found
// by its own colour.
std::vector<uint32_t> RedInkOnly(const std::vector<uint32_t>& shot) {
  std::vector<uint32_t> ink(shot.size(), 0xFFFFFF);
  for (size_t i = 0; i < shot.size(); ++i)
    if (IsMarkerRed(shot[i])) ink[i] = 0xFF0000;
  return ink;
}

// A receiver standing without a course: Track Up turns the map by the
// course it reports, none, so north stays up and the profile row lies 59
// pixels north of the marker. At the start-up level (4.00 mi) that row runs
// 6.7 km north and 13.5 km to either side, while the town's one elevation
// tile reaches 6.7 km west and 5.2 km east: columns at both ends find no
// data and repeat the last good elevation, so the whole area is grey, and
// "Max:" gives the highest sample, the northern hills (411 m, 1348 ft). One
// step in (2.00 mi) the row still reaches past the tile's east edge: grey.
// The receiver stands on the ground (the emulator's height above the
// ellipsoid is the ground's height plus the geoid's), so the profile's
// marker shows the ground's elevation under it (239 m, 784 ft), not the
// ground less the geoid's 44 m (650 ft).
TEST_F(StandingReceiverProfileLiveTest, WithoutACourseTheRowLiesNorthAndReachesPastTheTile) {
  RunWithStandingReceiver(kChooseProfileAndWait + kSettled + "until 10000 text Max:\n" + kSettled + "shot start\n" +
                              kZoomInStep + kSettled + "until 10000 text Max:\n" + kSettled + "shot in\n",
                          "");
  for (const char* name : {"start", "in"}) {
    const std::vector<uint32_t> shot = Shot(name);
    ASSERT_TRUE(ShowsScale(shot, std::string(name) == "start" ? "4.00mi" : "2.00mi")) << name;
    EXPECT_GT(GreyAreaCount(shot, kStripInside), 236 * 10) << name << ": grey, a column found no data";
    EXPECT_EQ(ColourCountIn(shot, kStripInside, kDataGreen), 0) << name;
    EXPECT_TRUE(ShowsMax(shot)) << name;
    EXPECT_FALSE(ShowsFields(shot)) << name;
    EXPECT_TRUE(testing::ShowsTextIn(RedInkOnly(shot), kStrip, "784f", MarkerLabelFont()))
        << name << ": the ground's elevation";
  }
  EXPECT_TRUE(testing::ShowsTextIn(Shot("start"), kMaxText, "1348f", SecondMapTextFont()));
}

}  // namespace horizontal_profile_live
}  // namespace ostrel
