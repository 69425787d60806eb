// End to end: the real program, headless, on a demonstration root past its
// first start.
//  - The power-off countdown: with the script's battery at 0.9 % on battery
//    the countdown window appears over the page and the program ends by
//    itself on the eleventh periodic tick, with exit code 0 and MEMORY.DAT
//    written; a tap on the page outside the window (the focus moves) stops
//    nothing.
//  - An alarm from the receiver: the emulator falls silent with the GPS Fix
//    alarm on; once the newest fix is 15 s old the pop-up "ALARM" shows
//    "POOR GPS COVERAGE" over the page, and a key closes it.
// Texts are found in the snapshots drawn with the program's own fonts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/live_program.h"
#include "tests/support/memory_dat_settings.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using gui::BuiltInFontId;
using testing::ChildProcess;

constexpr uint32_t kGpsFixAlarmOn = 272;
constexpr uint32_t kRed = 0xFF0000;
const gui::GuiRect kScreen(0, 0, 239, 319);
// The pages after the splash.
constexpr const char* kToThePage = "wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 300\n";

class AlarmsLive : public testing::LiveProgram {
 protected:
  // Runs the script; the seconds the program ran.
  double TimedRun(const std::string& script, int& code) {
    const auto start = Clock::now();
    code = Run(script);
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
  static bool Shows(const std::vector<uint32_t>& shot, const char* text) {
    return testing::Shows(shot, kScreen, text, BuiltInFontId::kBArial16);
  }
  static int Count(const std::vector<uint32_t>& pixels, uint32_t rgb) {
    int n = 0;
    for (uint32_t p : pixels) n += (p & 0xFFFFFF) == rgb;
    return n;
  }
};

// From the battery step (0.6 s into the run) the countdown window opens on
// the next periodic step (0.7 s at most) and the quit falls on the eleventh
// periodic message it gets: 10 x 0.7 s later. The script would run on for
// 30 s.
constexpr double kEarliestEnd = 0.6 + 7.0;
constexpr double kLatestEnd = 0.6 + 0.7 + 7.0 + 2.5;

TEST_F(AlarmsLive, EmptyBatteryCountsDownAndQuitsInOrder) {
  fs::remove(MemoryDat());
  int code = -1;
  const double seconds =
      TimedRun(std::string(kToThePage) + "battery 0.9\nwait 2000\nshot countdown\nkey 13\nwait 30000\n", code);
  EXPECT_EQ(code, 0);
  EXPECT_GT(seconds, kEarliestEnd);
  EXPECT_LT(seconds, kLatestEnd);
  const std::vector<uint32_t> countdown = Shot("countdown");
  EXPECT_TRUE(Shows(countdown, "SHUTDOWN"));
  EXPECT_TRUE(Shows(countdown, "EXTREME LOW"));
  EXPECT_GT(Count(countdown, kRed), 1000) << "the red caption and text";
  ASSERT_TRUE(fs::exists(MemoryDat())) << "the shutdown saved MEMORY.DAT";
  EXPECT_EQ(fs::file_size(MemoryDat()), 135030u);
}

TEST_F(AlarmsLive, ATapOutsideTheCountdownStopsNothing) {
  fs::remove(MemoryDat());
  int code = -1;
  const double seconds = TimedRun(std::string(kToThePage) +
                                      "battery 0.9\nwait 1500\ntap 5 300\ntap 230 10\nwait 300\nshot tapped\n"
                                      "wait 30000\n",
                                  code);
  EXPECT_EQ(code, 0);
  EXPECT_GT(seconds, kEarliestEnd);
  EXPECT_LT(seconds, kLatestEnd);
  EXPECT_TRUE(Shows(Shot("tapped"), "SHUTDOWN"));
  EXPECT_TRUE(fs::exists(MemoryDat()));
}

TEST_F(AlarmsLive, SilentReceiverRaisesThePoorCoveragePopupAndAKeyClosesIt) {
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kGpsFixAlarmOn, uint8_t{1}));
  ChildProcess emulator({testing::kEmulator, "--root", Dir(), "--baud", "57600", "--lat", "47.5", "--lon", "8.5",
                         "--speed", "0", "--silence", "5:1000"});
  ASSERT_FALSE(emulator.ReadLine(5000).empty()) << "the emulator maps GPS2: to its pty";
  // Five seconds of fixes, then silence: 16 s later the fix is too old.
  ASSERT_EQ(Run(std::string(kToThePage) +
                "wait 2000\nshot fixed\nwait 22200\nshot alarm\nkey 13\nwait 800\nshot closed\nquit\n"),
            0);
  EXPECT_FALSE(Shows(Shot("fixed"), "POOR GPS"));
  const std::vector<uint32_t> alarm = Shot("alarm");
  EXPECT_TRUE(Shows(alarm, "ALARM"));
  EXPECT_TRUE(Shows(alarm, "POOR GPS"));
  EXPECT_GT(Count(alarm, kRed), 1000);
  const std::vector<uint32_t> closed = Shot("closed");
  EXPECT_FALSE(Shows(closed, "POOR GPS")) << "a key closed it";
  EXPECT_FALSE(Shows(closed, "ALARM"));
}

}  // namespace
}  // namespace ostrel
