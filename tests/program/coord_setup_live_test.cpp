// End to end: the coordinate system setup in the real program, headless,
// with the receiver emulator on "GPS2:" at a known point in England. A
// scripted run opens Setup from the page menu, then "Coord System",
// "Primary", "OSGB" and "10 Meters"; the setup menu's ESC saves. The
// position-and-trip page then shows the fix in the British grid at 10 m as
// PROJ's cs2cs gives it (the datum table's OSGB36 shift, then the national
// grid's transverse Mercator), and Python's struct reads grid 5, datum 31
// and precision 1 from MEMORY.DAT.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "geodesy/datums/datum_table.h"
#include "platform/gui/text/builtin_fonts.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"

namespace ostrel {
namespace coord_setup_live {

using gui::BuiltInFontId;
using testing::ChildProcess;
using testing::kEmulator;
using testing::LineAt;
using testing::RunTool;
using testing::Shows;

constexpr const char* kLat = "53.8";
constexpr const char* kLon = "-1.55";
constexpr int kOsgbDatum = 31;

using testing::kNavPageIndex;
using testing::kPrimaryDatum;
using testing::kPrimaryGridType;
using testing::kPrimaryOsgbPrecision;
using testing::kSecondaryDatum;
using testing::kSecondaryGridType;
using testing::kShowPositionTips;
constexpr int16_t kNad27Datum = 1;

// The two British grid lines at 10 m: the 100 km square letters and
// "EEEE NNNN" (metres within the square, in whole tens).
std::pair<std::string, std::string> ExpectedOsgbLines() {
  double east = 0, north = 0;
  testing::BritishGridByProj(kLat, kLon, east, north);
  // Well inside a ten-metre square, so that no rounding question arises.
  for (double v : {east, north}) {
    const double tens = v / 10.0 - std::floor(v / 10.0);
    EXPECT_GT(tens, 0.05);
    EXPECT_LT(tens, 0.95);
  }
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d %04d", int(east) % 100000 / 10, int(north) % 100000 / 10);
  return {testing::BritishSquareLetters(east, north), digits};
}

class CoordSetupLive : public testing::LiveProgram {};

TEST_F(CoordSetupLive, ScriptedRunSetsThePrimaryFormatToOsgbAtTenMetres) {
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kNavPageIndex, int32_t{4}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kShowPositionTips, uint8_t{0}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kPrimaryGridType, int32_t{0}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kPrimaryDatum, int16_t{0}));
  const auto expected = ExpectedOsgbLines();

  ChildProcess emulator({kEmulator, "--root", Dir(), "--baud", "57600", "--lat", kLat, "--lon", kLon, "--speed", "0"});
  ASSERT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
  // MENU is the keypad's 'm'; "Setup" is the fifth row of the page menu and
  // "Coord System" the fifth of the setup menu. On the grid screen: ENTER on
  // "Primary", OSGB two rows below Lat/Lon, "10 Meters" below "1 Meter".
  ASSERT_EQ(Run("wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 800\nchar m\nwait 300\n"
                "key 0x28\nkey 0x28\nkey 0x28\nkey 0x28\nkey 13\nwait 300\n"
                "key 0x28\nkey 0x28\nkey 0x28\nkey 0x28\nkey 13\nwait 300\nshot formats\n"
                "key 13\nwait 300\nshot grids\n"
                "key 0x28\nkey 0x28\nkey 13\nwait 300\nshot precision\n"
                "key 0x28\nkey 13\nwait 300\nshot menu\n"
                "key 0x1B\nwait 2000\nshot trip\nquit\n"),
            0);

  const gui::GuiRect caption(0, 0, 239, 24);
  EXPECT_TRUE(Shows(Shot("formats"), caption, "Coord System", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(Shot("formats"), gui::GuiRect(0, 20, 239, 319), "Secondary", BuiltInFontId::kArial15));
  EXPECT_TRUE(Shows(Shot("grids"), gui::GuiRect(0, 20, 239, 319), "Finnish", BuiltInFontId::kArial15));
  EXPECT_TRUE(Shows(Shot("precision"), caption, "OSGB", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(Shot("precision"), gui::GuiRect(0, 20, 239, 319), "100 Meters", BuiltInFontId::kArial15));
  EXPECT_TRUE(Shows(Shot("menu"), caption, "Setup Menu", BuiltInFontId::kBArial16)) << "back on the setup menu";

  const std::vector<uint32_t> trip = Shot("trip");
  EXPECT_FALSE(Shows(trip, caption, "Setup Menu", BuiltInFontId::kBArial16)) << "the menu closed";
  EXPECT_TRUE(Shows(trip, gui::GuiRect(4, 4, 235, 84), expected.first, BuiltInFontId::kBArial19)) << expected.first;
  EXPECT_TRUE(Shows(trip, gui::GuiRect(4, 4, 235, 84), expected.second, BuiltInFontId::kBArial19))
      << expected.second;

  EXPECT_EQ(testing::StoredInts(MemoryDat(), kPrimaryGridType, 1), std::vector<int>{5});
  // The two datum fields share the word: the primary's is its low half.
  const std::vector<int> datums = testing::StoredInts(MemoryDat(), kPrimaryDatum, 1);
  ASSERT_EQ(datums.size(), 1u);
  EXPECT_EQ(datums[0] & 0xFFFF, kOsgbDatum);
  EXPECT_EQ(testing::StoredInts(MemoryDat(), kPrimaryOsgbPrecision, 1), std::vector<int>{1});
}

// Whole units of a user grid line: "ddd-dd-dddE".
std::string UserGridLine(double value, char letter) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08lld", std::llround(value));
  return std::string(digits, 3) + "-" + std::string(digits + 3, 2) + "-" + std::string(digits + 5, 3) + letter;
}

double Cs2csValue(const std::string& target, int column) {
  std::istringstream out(RunTool(std::string("echo '") + kLon + " " + kLat +
                                 "' | cs2cs -f %.4f +proj=longlat +datum=WGS84 +to " + target));
  double values[2] = {};
  out >> values[0] >> values[1];
  const double v = values[column];
  EXPECT_GT(std::fabs(v - std::floor(v) - 0.5), 0.02) << target << ": away from the rounding edge";
  return v;
}

// The primary format set to a user grid through the wizard (transverse
// Mercator on the stored defaults, a false easting of 500000 typed) and the
// secondary to UTM on NAD27: the position page shows both as cs2cs does.
TEST_F(CoordSetupLive, UserGridAndUtmOnNad27ShowOnThePositionPage) {
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kNavPageIndex, int32_t{4}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kShowPositionTips, uint8_t{0}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kPrimaryGridType, int32_t{0}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kPrimaryDatum, int16_t{0}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kSecondaryGridType, int32_t{1}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kSecondaryDatum, kNad27Datum));
  DatumRecord nad27{};
  ASSERT_EQ(GetDatum(nad27, 1, kNad27Datum), 1);
  std::ostringstream utm;
  utm.precision(12);
  utm << "+proj=utm +zone=30 +a=" << nad27.semiMajorAxis << " +rf=" << 1.0 / nad27.flattening
      << " +towgs84=" << -nad27.dx << "," << -nad27.dy << "," << -nad27.dz;
  char text[32];
  std::snprintf(text, sizeof text, "30 %06.0fE", std::floor(Cs2csValue(utm.str(), 0) + 0.5));
  const std::string utm1 = text;
  std::snprintf(text, sizeof text, "%07.0fN", std::floor(Cs2csValue(utm.str(), 1) + 0.5));
  const std::string utm2 = text;
  const std::string user = "+proj=tmerc +lat_0=0 +lon_0=0 +k_0=1 +x_0=500000 +y_0=0 +ellps=WGS84";
  const std::string user1 = UserGridLine(Cs2csValue(user, 0), 'E');
  const std::string user2 = UserGridLine(Cs2csValue(user, 1), 'N');

  // Setup, Coord System, Primary, "User Grid" (eleven rows below Lat/Lon);
  // in the wizard "Trans Merc"; ENTER keeps the origin fields; on the
  // second page ENTER keeps scale and unit, the false easting is typed
  // after its sign, ENTER keeps the false northing, and "Done".
  ASSERT_EQ(Run("wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 800\nchar m\nwait 300\n"
                "key 0x28\nkey 0x28\nkey 0x28\nkey 0x28\nkey 13\nwait 300\n"
                "key 0x28\nkey 0x28\nkey 0x28\nkey 0x28\nkey 13\nwait 300\nkey 13\nwait 300\n"
                "key 0x26\nkey 13\nwait 300\nshot projection\nkey 13\nwait 300\n"
                "key 13\nkey 13\nwait 200\nkey 13\nwait 300\nshot scale\n"
                "key 13\nkey 13\nwait 200\nkey 0x27\nchar 0\nchar 0\nchar 5\nchar 0\nchar 0\nchar 0\n"
                "char 0\nchar 0\nkey 13\nwait 200\nshot easting\nkey 13\nwait 200\nkey 13\nwait 500\n"
                "shot done\nquit\n"),
            0);
  EXPECT_TRUE(Shows(Shot("projection"), gui::GuiRect(0, 20, 239, 319), "Trans Merc", BuiltInFontId::kArial15));
  EXPECT_FALSE(Shows(Shot("done"), gui::GuiRect(0, 0, 239, 24), "Setup Menu", BuiltInFontId::kBArial16))
      << "Done closed the wizard, the grid screen and the setup menu";
  EXPECT_EQ(testing::StoredInts(MemoryDat(), kPrimaryGridType, 1), std::vector<int>{10});

  // The next start on the position-and-trip page; Right to the position page.
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kNavPageIndex, int32_t{4}));
  ChildProcess emulator({kEmulator, "--root", Dir(), "--baud", "57600", "--lat", kLat, "--lon", kLon, "--speed", "0"});
  ASSERT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
  ASSERT_EQ(Run("wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 4000\nkey 0x27\nwait 1500\nshot position\nquit\n"), 0);
  const std::vector<uint32_t> position = Shot("position");
  const int hL = int(gui::BuiltInFont(BuiltInFontId::kBArial19)->height);
  EXPECT_TRUE(Shows(position, LineAt(10, BuiltInFontId::kBArial19), user1, BuiltInFontId::kBArial19)) << user1;
  EXPECT_TRUE(Shows(position, LineAt(10 + hL - 2, BuiltInFontId::kBArial19), user2, BuiltInFontId::kBArial19))
      << user2;
  EXPECT_TRUE(Shows(position, LineAt(214, BuiltInFontId::kBArial19), utm1, BuiltInFontId::kBArial19)) << utm1;
  EXPECT_TRUE(Shows(position, LineAt(214 + hL - 2, BuiltInFontId::kBArial19), utm2, BuiltInFontId::kBArial19))
      << utm2;
}

}  // namespace coord_setup_live
}  // namespace ostrel
