// End to end: the real program, headless, with the receiver emulator on
// "GPS2:" streaming ten GPS satellites and two SBAS satellites (33 and 35).
// The satellite status page, the first page of a later start, must show
// twelve bars (ten filled by the ephemerides the emulator sends, two by its
// GEO navigation data), the PRNs and SBAS numbers under them in the global
// text font, a satellite in the sky plot where its azimuth and elevation put
// it, and "3D".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/base/gui_types.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace satellite_page_live {

using gui::BuiltInFontId;
using gui::GuiRect;
using testing::ChildProcess;
using testing::kEmulator;
using testing::Shows;

constexpr uint32_t kBlue = 0x0000FF;

class SatellitePageLive : public testing::LiveProgram {};

using testing::PixelAt;

TEST_F(SatellitePageLive, TenGpsAndTwoSbasSatellitesWithTheirBarsNumbersAndThe3dFix) {
  ChildProcess emulator({kEmulator, "--root", Dir(), "--baud", "57600", "--lat", "47.5", "--lon", "8.25", "--speed",
                         "0", "--sats", "10", "--sbas", "2", "--epoch-ms", "250"});
  ASSERT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
  ASSERT_EQ(Run("wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 5000\nshot satellites\nquit\n"), 0);
  emulator.Kill();
  const std::vector<uint32_t> shot = Shot("satellites");
  ASSERT_EQ(shot.size(), 240u * 320u);

  // Bars at x = 11 + 16 k: ten GPS satellites, then the two SBAS ones.
  for (int k = 0; k < 12; ++k) {
    const int x = 11 + 16 * k;
    EXPECT_EQ(PixelAt(shot, x + 4, 226), kBlue) << "a filled bar " << k;
  }
  EXPECT_NE(PixelAt(shot, 11 + 16 * 12 + 4, 226), kBlue) << "no thirteenth bar";

  const gui::GuiFont* column = gui::BuiltInFont(BuiltInFontId::kBArial15);
  const int h = column->height;
  auto shows = [&](int x, int y, const std::string& text) {
    return Shows(shot, GuiRect(x, y, x + 15, y + h - 1), text, BuiltInFontId::kBArial15);
  };
  // The PRNs of the first and the tenth satellite (03 and 25), downwards.
  EXPECT_TRUE(shows(11, 230, "0"));
  EXPECT_TRUE(shows(11, 248, "3"));
  EXPECT_TRUE(shows(11 + 16 * 9, 230, "2"));
  EXPECT_TRUE(shows(11 + 16 * 9, 248, "5"));
  // The SBAS numbers: 120 for PRN 33, 122 for PRN 35.
  for (auto [k, number] : {std::pair{10, "120"}, std::pair{11, "122"}}) {
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(shows(11 + 16 * k, 228 + 12 * i, std::string(1, number[i]))) << number << " " << i;
  }

  // PRN 17 at elevation 70, azimuth 310 in the sky plot, white on blue.
  const gui::GuiRect label = testing::SkyLabelArea("17", 70, 310);
  EXPECT_TRUE(Shows(shot, label, "17", BuiltInFontId::kBArial16)) << label.left << " " << label.top;
  EXPECT_EQ(PixelAt(shot, label.left - 1, label.top + 1), kBlue);

  const gui::GuiFont* large = gui::BuiltInFont(BuiltInFontId::kComicSans16);
  EXPECT_TRUE(Shows(shot, GuiRect(180, 17 - large->height / 2, 239, 17 + large->height), "3D", BuiltInFontId::kComicSans16));
}

}  // namespace satellite_page_live
}  // namespace ostrel
