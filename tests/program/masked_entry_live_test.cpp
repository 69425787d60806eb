// End to end: the masked entries whose values are written with leading
// zeros, in the real program, headless, after a first start at the town
// centre (45 00.000 N, 016 00.000 E) with the waypoint HOME stored there.
// After an edit (ENTER, or ESC) each shows its value in the form it had
// before and that the pages show, leading zeros kept: one field of each
// screen family, and its neighbours where the form differs (another grid,
// the 12-hour and the 24-hour time, German, bearings in degrees and in
// mils). Judged by the texts found in the fields.
//
// - Position entry of the setup menu's "Region", "Enter Coord": the
//   longitude after ESC on line 2, a time and a day typed in; in UTM, the
//   zone "01" typed on line 1 while line 2 is left with ESC.
// - Simulator's user setup: heading and speed typed in.
// - User grid wizard: the origin's latitude and longitude kept with ENTER.
// - Waypoint projection (from the waypoint list, which holds HOME): the
//   distance from the present position, "0000.00", after ENTER, ESC.
// - Data collection on the pending job ROADS with the receiver emulator:
//   the grid's columns and a point's offset bearing typed in.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "geodesy/grids/grid_types.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"
#include "tests/support/shown_text.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace masked_entry_live {

constexpr int32_t kGerman = 2;
constexpr int32_t k24Hour = 0, k12Hour = 1;
constexpr int32_t kMils = 1;
constexpr int32_t kUtm = 1;

const std::string kDrawn = "until 20000 drawn\n";
const std::string kEnter = "key 13\n" + kDrawn;
const std::string kEsc = "key 27\n" + kDrawn;
// A later start up to the first page.
const std::string kStart = kDrawn + kEnter + kEnter + kEnter;
std::string Down(int n) { return testing::KeyPresses("0x28", n); }
std::string Up(int n) { return testing::KeyPresses("0x26", n); }
// MENU, "Setup" (the fifth row).
const std::string kSetupMenu = "char m\n" + kDrawn + Down(4) + kEnter;
// "Region" (two rows up from the first, round from the last), "Enter
// Coord": the position entry, line 1 editing.
const std::string kPositionEntry = kSetupMenu + Up(2) + kEnter + kEnter;
// "Simulate" (the fourteenth row), "User" (two below "Off"): the heading
// editing.
const std::string kSimulatorUser = kSetupMenu + Down(13) + kEnter + Down(2) + kEnter;
// "Coord System" (the fifth row), "Primary", "User Grid" (round from
// Lat/Lon), the stored projection: the origin's latitude editing.
const std::string kUserGridOrigin = kSetupMenu + Down(4) + kEnter + kEnter + Up(1) + kEnter + kEnter;
// MENU, "Database", "User Waypoint", "Position": the list; its MENU and
// "Projection" (round from the first row), from the present position;
// Down to the distance.
const std::string kProjection = "char m\n" + kDrawn + Up(2) + kEnter + Down(1) + kEnter + kEnter + "char m\n" +
                                kDrawn + Up(1) + kEnter + Down(1);

// The fields' places.
const gui::GuiRect kPositionLine1(0, 48, 239, 86);
const gui::GuiRect kPositionLine2(0, 86, 239, 128);
const gui::GuiRect kPositionTime(0, 166, 239, 208);
const gui::GuiRect kPositionDate(0, 206, 239, 248);
const gui::GuiRect kSimulatorHeading(134, 96, 239, 134);
const gui::GuiRect kSimulatorSpeed(134, 136, 239, 174);
const gui::GuiRect kOriginLatitude(0, 62, 239, 100);
const gui::GuiRect kOriginLongitude(0, 128, 239, 166);
const gui::GuiRect kProjectionDistance(95, 68, 229, 96);
const gui::GuiRect kGridColumns(116, 130, 185, 160);
const gui::GuiRect kOffsetBearing(23, 50, 197, 74);

// A text that a shot shows in an area.
struct Shown {
  const char* shot;
  gui::GuiRect area;
  std::string text;
};

struct Case {
  const char* name;
  std::vector<std::pair<uint32_t, int32_t>> settings;  // i32 settings patched before the run
  std::string script;                                  // from the first page
  std::vector<Shown> shown;
};

const std::string kLongitude = std::string("016") + kDegreeMark + "00.000E";

// Line 1 ENTER, line 2 ESC; Down reads both lines and goes to the
// elevation, ENTER twice takes it; then the time (hhmm) and the day (dd)
// typed, each with ENTER.
std::string PositionEntryRun(const std::string& time, const std::string& day) {
  return kPositionEntry + kEnter + kEsc + "shot line\n" + Down(1) + kDrawn + kEnter + kEnter +
         testing::Typed(time) + kEnter + testing::Typed(day) + kEnter + "shot time\n";
}

std::vector<Case> Cases() {
  return {
      {"PositionEntry12Hour",
       {{testing::kTimeFormat, k12Hour}},
       PositionEntryRun("0225", "05"),
       {{"line", kPositionLine2, kLongitude}, {"time", kPositionTime, "02:25"}, {"time", kPositionDate, "05"}}},
      {"PositionEntryUtm",
       {{testing::kPrimaryGridType, kUtm}},
       kPositionEntry + testing::Typed("01") + kEnter + kEsc + "shot line\n",
       {{"line", kPositionLine1, "01"}}},
      {"PositionEntry24HourGerman",
       {{testing::kTimeFormat, k24Hour}, {testing::kUiLanguage, kGerman}},
       PositionEntryRun("0725", "07"),
       {{"time", kPositionTime, "07:25"}, {"time", kPositionDate, "07"}}},
      {"SimulatorDegrees",
       {},
       kSimulatorUser + testing::Typed("045") + kEnter + testing::Typed("007") + kEnter + "shot user\n",
       {{"user", kSimulatorHeading, "045"}, {"user", kSimulatorSpeed, "007"}}},
      {"SimulatorMils",
       {{testing::kBearingUnit, kMils}},
       kSimulatorUser + testing::Typed("0800") + kEnter + "shot user\n",
       {{"user", kSimulatorHeading, "0800"}}},
      {"UserGridOrigin",
       {},
       kUserGridOrigin + kEnter + kEnter + "shot origin\n",
       {{"origin", kOriginLatitude, std::string("00") + kDegreeMark + "00'00.00000N"},
        {"origin", kOriginLongitude, std::string("000") + kDegreeMark + "00'00.00000"}}},
      {"ProjectionDistance", {}, kProjection + kEnter + kEsc + "shot projection\n",
       {{"projection", kProjectionDistance, "0000.00"}}},
  };
}

class MaskedEntryLive : public testing::TownCentreProgram {
 protected:
  void SetUp() override {
    TownCentreProgram::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kShowPositionTips, uint8_t{0}));
    const std::vector<uint8_t> home = testing::UserWaypointBytes("HOME", 45.0, 16.0);
    ASSERT_TRUE(
        testing::PatchMemoryDatRecord(MemoryDat(), testing::kWaypointStore, 0, home.data(), home.size()));
  }
  void Expect(const std::vector<Shown>& shown) {
    for (const Shown& s : shown) {
      EXPECT_TRUE(testing::ShowsTextIn(Shot(s.shot), s.area, s.text.c_str(), DefaultTextFont()))
          << s.shot << ": " << s.text;
    }
  }
};

TEST_F(MaskedEntryLive, TheEntriesKeepTheLeadingZerosOfTheirValuesAfterAnEdit) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kTimeFormat, k12Hour));
    ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kUiLanguage, int32_t{0}));
    ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kBearingUnit, int32_t{0}));
    ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kPrimaryGridType, int32_t{0}));
    for (const auto& [offset, value] : c.settings)
      ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), offset, value));
    ASSERT_EQ(Run(kStart + c.script + "quit\n"), 0);
    Expect(c.shown);
  }
}

// Data collection needs a fix: the receiver emulator gives it. The key 9
// (keypad '/') opens the New Feature list of the pending job. "Soil dpth"
// (the fourth row) opens its Grid Setup on the spacing; Down to the columns,
// "005" typed; ESC. Then "Str Light" (the first row) is logged, Options
// (a tap), "Offset" (the first row), the bearing "045" typed.
TEST_F(MaskedEntryLive, TheDataCollectionEntriesKeepTheLeadingZerosOfTheirValuesAfterAnEdit) {
  ASSERT_EQ(testing::ChildProcess({testing::kMakeDemoRoot, "--job", "ROADS", Dir()}, false).Wait(), 0);
  const std::string dataKey = "key 0x6F\nuntil 20000 text New Feature\n";
  const std::string script = kDrawn + kEnter + kEnter + kEnter + "until 60000 fix\n" + kDrawn + dataKey + Down(3) +
                             "key 13\nuntil 20000 text Grid Setup\n" + Down(1) + kEnter + testing::Typed("005") +
                             kEnter + "shot grid\n" + kEsc + dataKey + "key 13\nuntil 20000 text Options\n" +
                             "tap 60 294\nuntil 20000 text Offset\nkey 13\nuntil 20000 text Horz. Distance\n" +
                             kEnter + testing::Typed("045") + kEnter + "shot offset\nquit\n";
  {
    testing::ChildProcess emulator({testing::kEmulator, "--root", Dir(), "--baud", "57600", "--lat", "47", "--lon",
                                    "8", "--speed", "0", "--sats", "8", "--epoch-ms", "200"});
    ASSERT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
    ASSERT_EQ(Run(script), 0);
  }
  Expect({{"grid", kGridColumns, "005"}, {"offset", kOffsetBearing, "045"}});
}

}  // namespace masked_entry_live
}  // namespace ostrel
