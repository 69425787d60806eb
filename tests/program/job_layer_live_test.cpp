// End to end: the real program, headless, on the demonstration root with
// the receiver emulator moving due east through Korvenik. A line of a
// magenta, three-pixel feature type (a colour the town's map does not use)
// is logged once a second: while the logging screen is on top the map is
// never painted over it, and on the map page the line shows along the walk.
// Snapshots are judged by content.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/jobwrite/job_file_writer.h"
#include "platform/gui/text/builtin_fonts.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"

namespace ostrel::testing {
namespace job_layer_live {

using gui::BuiltInFontId;

constexpr int32_t kMapPage = 1;
// The position marker's point with the data strip.

// Logical colour 15 (0x0F0F) as the snapshot shows it.
bool IsMagenta(uint32_t p) { return (p >> 16 & 0xFF) > 0xC0 && (p >> 8 & 0xFF) < 0x40 && (p & 0xFF) > 0xC0; }

int MagentaIn(const std::vector<uint32_t>& shot, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) n += IsMagenta(shot[size_t(y) * 240 + size_t(x)]) ? 1 : 0;
  }
  return n;
}

// The later start-up (splash, notices, warning) onto the map page with a
// fix, five zoom steps in, each drawn, the map shot; the data key opens the
// New Feature list and ENTER starts the line; the logging screen's shot
// after three logged vertices (one a second); the page key closes it over
// the map page, which stays on top while the receiver moves on; a zoom step
// out and in redraws the map with the line and the last shot is taken.
// Every step that waits for the program waits for its state; only the
// logging and the walk take their time.
constexpr const char* kWalk =
    "until 20000 pixel 120 160 4682B4\nkey 13\nuntil 20000 text Invented demo town\nkey 13\n"
    "until 20000 text WARNING!\nkey 13\nuntil 30000 fix\nuntil 20000 map-drawn\nshot start\n"
    "key 0x6B\nuntil 20000 map-drawn\nkey 0x6B\nuntil 20000 map-drawn\nkey 0x6B\nuntil 20000 map-drawn\n"
    "key 0x6B\nuntil 20000 map-drawn\nkey 0x6B\nuntil 20000 map-drawn\nshot before\n"
    "key 0x6F\nuntil 20000 text Trail\nkey 13\nuntil 20000 text Logging...\nwait 3000\nshot logging\n"
    "key 0x6A\nwait 7000\nkey 0x6D\nuntil 20000 map-drawn\nkey 0x6B\nuntil 20000 map-drawn\nshot map\nquit\n";

// A demonstration root whose first start enters the town's centre.
class JobLayerLive : public LiveProgram {
 protected:
  void SetUp() override {
    ASSERT_EQ(ChildProcess({kMakeDemoRoot, Dir()}, false).Wait(), 0);
    ASSERT_EQ(Run(FirstStartScript("4500000", "01600000", "00787") + "quit\n"), 0);
  }
};

TEST_F(JobLayerLive, ALineLoggedWhileWalkingShowsOnTheMapAndNeverCoversTheLoggingScreen) {
  ASSERT_EQ(ChildProcess({kMakeDemoRoot, "--job", "WALK", Dir()}, false).Wait(), 0);
  jobwrite::JobFileWriter job;
  job.Header("WALK", 1).JobKind(1).FeatureType("Trail", 1, 0, 0, 3, 1, 15);
  root_.WriteFile("DaVadero/WALK.QVJ", job.Bytes());
  ASSERT_TRUE(PatchMemoryDatSetting(MemoryDat(), kLogTimeInterval, int16_t{1}));
  ASSERT_TRUE(PatchMemoryDatSetting(MemoryDat(), kNavPageIndex, kMapPage));
  {
    ChildProcess emulator({kEmulator, "--root", Dir(), "--baud", "57600", "--lat", "45", "--lon", "16", "--speed",
                           "12", "--course", "90", "--sats", "8", "--epoch-ms", "1000"});
    ASSERT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
    std::string errors;
    ASSERT_EQ(RunWithErrors(kWalk, errors), 0);
    EXPECT_EQ(errors.find("did not come"), std::string::npos) << errors;
  }

  const std::vector<uint32_t> before = Shot("before");
  EXPECT_EQ(MagentaIn(before, 0, 0, 239, 319), 0) << "nothing logged yet";

  const std::vector<uint32_t> logging = Shot("logging");
  EXPECT_TRUE(Shows(logging, gui::GuiRect(0, 18, 239, 42), "Trail", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(logging, gui::GuiRect(0, 151, 239, 174), "Logging...", BuiltInFontId::kBArial16));
  EXPECT_EQ(MagentaIn(logging, 0, 0, 239, 319), 0) << "the logged vertices were not painted over the screen";

  // The line along the walk, drawn whole by the map's redraw after a zoom
  // out and in: due east, so along one row (a three-pixel band) near the
  // marker's, ending at the marker, with the type's name over its start.
  // Some 120 m are covered while logging (12 m/s), 2.4 m a pixel; the band
  // must span at least half of that. Its length is measured from the first
  // to the last column the band fills, since the name's letters break it.
  const std::vector<uint32_t> map = Shot("map");
  const auto filled = [&](int x, int y) {
    return IsMagenta(map[size_t(y - 1) * 240 + size_t(x)]) && IsMagenta(map[size_t(y) * 240 + size_t(x)]) &&
           IsMagenta(map[size_t(y + 1) * 240 + size_t(x)]);
  };
  int row = -1, most = 0, first = -1, last = -1;
  for (int y = kMarkerY - 20; y <= kMarkerY + 20; ++y) {
    int n = 0;
    for (int x = 0; x < 240; ++x) n += filled(x, y) ? 1 : 0;
    if (n > most) most = n, row = y;
  }
  for (int x = 0; row >= 0 && x < 240; ++x) {
    if (!filled(x, row)) continue;
    if (first < 0) first = x;
    last = x;
  }
  ASSERT_GE(row, 0) << "the logged line";
  EXPECT_GE(last - first + 1, 25) << "the logged line spans " << first << "-" << last;
  EXPECT_NEAR(last, kMarkerX, 8) << "the line ends at the position marker";
  EXPECT_EQ(MagentaIn(map, 0, 0, 239, row - 14), 0) << "nothing but the line and its label";
  EXPECT_EQ(MagentaIn(map, 0, row + 8, 239, 319), 0);
}

}  // namespace job_layer_live
}  // namespace ostrel::testing
