// End to end: the real program, headless, with the receiver emulator on
// "GPS2:" streaming a fix at a known point in England. The position page
// must show that fix in UTM (primary format, WGS 84) and the British
// national grid (secondary format, the datum table's OSGB36 entry) as
// GeographicLib's GeoConvert and PROJ's cs2cs write them; the position-and-
// trip page shows the fields stored in MEMORY.DAT, offers its tip once, and
// "Don't show again" holds over a restart. Texts are found in the snapshots
// at their lines' rectangles, drawn with the fonts of their roles.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "geodesy/datums/datum_table.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/base/gui_types.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"

namespace ostrel {
namespace position_pages_live {

using gui::BuiltInFontId;
using testing::ChildProcess;
using testing::kEmulator;
using testing::LineAt;
using testing::Shows;

// 53 deg 48.000' N, 1 deg 33.000' W: whole thousandths of a minute, as the
// receiver's sentences carry them; the grid values lie well away from their
// rounding edges (checked below).
constexpr const char* kLat = "53.8";
constexpr const char* kLon = "-1.55";
constexpr int16_t kOsgbDatum = 31;

using testing::kNavPageMask;
using testing::kPositionPageFields;
using testing::kPrimaryDatum;
using testing::kPrimaryGridType;
using testing::kSecondaryDatum;
using testing::kSecondaryGridType;
using testing::kShowPositionTips;

double Fraction(double v) { return v - std::floor(v); }

struct Expected {
  std::string utm1, utm2, osgb1, osgb2;
  std::string osgb2MetreEast;  // one metre off: must not be found
};

// The lines from the tools' numbers, in the program's forms: "ZZ EEEEEEE"
// and "NNNNNNNN" for UTM (metres rounded), the two 100 km square letters and
// "EEEEE NNNNN" for the British grid (metres + 0.2, truncated).
Expected ExpectedLines() {
  Expected e;
  const testing::UtmLines utm = testing::UtmLinesByGeoConvert(std::atof(kLat), std::atof(kLon));
  e.utm1 = utm.line1;
  e.utm2 = utm.line2;
  EXPECT_EQ(e.utm1.substr(0, 3), "30 ") << "zone 30";

  double east = 0, north = 0;
  testing::BritishGridByProj(kLat, kLon, east, north);
  east += 0.2;
  north += 0.2;
  EXPECT_GT(Fraction(east), 0.05);
  EXPECT_LT(Fraction(east), 0.95);
  EXPECT_GT(Fraction(north), 0.05);
  EXPECT_LT(Fraction(north), 0.95);
  e.osgb1 = testing::BritishSquareLetters(east, north);
  char text[32];
  std::snprintf(text, sizeof text, "%05d %05d", int(east) % 100000, int(north) % 100000);
  e.osgb2 = text;
  std::snprintf(text, sizeof text, "%05d %05d", (int(east) + 1) % 100000, int(north) % 100000);
  e.osgb2MetreEast = text;
  return e;
}

class PositionPagesLive : public testing::LiveProgram {};

TEST_F(PositionPagesLive, PagesShowTheEmulatedFixInUtmAndOsgbAndTheTipHoldsOverARestart) {
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kPrimaryGridType, int32_t{1}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kPrimaryDatum, int16_t{0}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kSecondaryGridType, int32_t{5}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kSecondaryDatum, kOsgbDatum));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kPositionPageFields, std::array<int32_t, 2>{12, 11}));
  const Expected expected = ExpectedLines();

  ChildProcess emulator({kEmulator, "--root", Dir(), "--baud", "57600", "--lat", kLat, "--lon", kLon, "--speed", "0"});
  ASSERT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
  // Once the receiver's fix is in, NAV steps from the satellite page to
  // page 4 (page 5 is off in the factory mask); the tip comes at its first
  // periodic tick; "Don't show again"; Right to page 5. Each shot waits for
  // the fix's grid position on its page.
  ASSERT_EQ(Run(testing::kLaterStart + "until 60000 fix\n" + testing::KeyPresses("0x6A", 4) +
                "until 20000 text Tips\nuntil 20000 drawn\nshot tip\nkey 0x28\nkey 13\nuntil 20000 not text Tips\n"
                "until 20000 text " + expected.utm1 + "\nuntil 20000 drawn\nshot trip\nkey 0x27\n"
                "until 20000 text " + expected.osgb2 + "\nuntil 20000 drawn\nshot position\nquit\n"),
            0);
  const std::vector<uint32_t> tip = Shot("tip");
  EXPECT_TRUE(Shows(tip, gui::GuiRect(11, 20, 227, 60), "Tips", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(tip, gui::GuiRect(11, 200, 227, 278), "Don't show again", BuiltInFontId::kArial15));

  const std::vector<uint32_t> trip = Shot("trip");
  EXPECT_FALSE(Shows(trip, gui::GuiRect(11, 20, 227, 60), "Tips", BuiltInFontId::kBArial16)) << "the tip closed";
  EXPECT_TRUE(Shows(trip, gui::GuiRect(4, 202, 116, 254), "Time", BuiltInFontId::kBArial15));
  EXPECT_TRUE(Shows(trip, gui::GuiRect(122, 202, 235, 254), "Elevation", BuiltInFontId::kBArial15));
  EXPECT_TRUE(Shows(trip, gui::GuiRect(4, 261, 235, 315), "Trip Odometer", BuiltInFontId::kBArial15));
  EXPECT_TRUE(Shows(trip, gui::GuiRect(4, 4, 235, 84), expected.utm1, BuiltInFontId::kBArial19));

  const std::vector<uint32_t> position = Shot("position");
  const int hL = int(gui::BuiltInFont(BuiltInFontId::kBArial19)->height);
  const int hS = int(gui::BuiltInFont(BuiltInFontId::kBArial16)->height);
  EXPECT_TRUE(Shows(position, LineAt(10, BuiltInFontId::kBArial19), expected.utm1, BuiltInFontId::kBArial19))
      << expected.utm1;
  EXPECT_TRUE(Shows(position, LineAt(10 + hL - 2, BuiltInFontId::kBArial19), expected.utm2, BuiltInFontId::kBArial19))
      << expected.utm2;
  EXPECT_TRUE(Shows(position, LineAt(10 + 2 * hL + 4 * hS - 10, BuiltInFontId::kBArial16), "WGS84  UTM",
                    BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(position, LineAt(214, BuiltInFontId::kBArial19), expected.osgb1, BuiltInFontId::kBArial19))
      << expected.osgb1;
  EXPECT_TRUE(Shows(position, LineAt(214 + hL - 2, BuiltInFontId::kBArial19), expected.osgb2, BuiltInFontId::kBArial19))
      << expected.osgb2;
  EXPECT_FALSE(Shows(position, LineAt(214 + hL - 2, BuiltInFontId::kBArial19), expected.osgb2MetreEast,
                     BuiltInFontId::kBArial19));
  EXPECT_TRUE(Shows(position, LineAt(214 + 2 * hL, BuiltInFontId::kBArial16), "GRB36  OSGB", BuiltInFontId::kBArial16));

  uint8_t tips = 1;
  ASSERT_TRUE(testing::ReadMemoryDatSettings(MemoryDat(), kShowPositionTips, &tips, 1));
  EXPECT_EQ(tips, 0) << "\"Don't show again\" was saved";
  uint16_t mask = 0;
  ASSERT_TRUE(testing::ReadMemoryDatSettings(MemoryDat(), kNavPageMask, &mask, 2));
  EXPECT_EQ(mask & 0x18, 0x10) << "only the position page is on in the page cycle";

  // The next start opens on page 5; Left goes to page 4, which shows the
  // fix: no tip now, though its first periodic tick has passed.
  ASSERT_EQ(Run(testing::kLaterStart + "key 0x25\nuntil 20000 text " + expected.utm1 +
                "\nuntil 20000 step\nuntil 20000 step\nuntil 20000 drawn\nshot again\nquit\n"),
            0);
  const std::vector<uint32_t> again = Shot("again");
  EXPECT_FALSE(Shows(again, gui::GuiRect(11, 20, 227, 60), "Tips", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(again, gui::GuiRect(4, 202, 116, 254), "Time", BuiltInFontId::kBArial15));
  EXPECT_TRUE(Shows(again, gui::GuiRect(4, 4, 235, 84), expected.utm1, BuiltInFontId::kBArial19));
}

}  // namespace position_pages_live
}  // namespace ostrel
