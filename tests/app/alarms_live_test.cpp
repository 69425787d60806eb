// End to end: the real program, headless, on a demonstration root.
//  - The power-off countdown: with the script's battery at 0.9 % on battery
//    the countdown window appears and the program ends by itself on the
//    eleventh periodic tick, with exit code 0 and MEMORY.DAT written; a tap
//    on the page outside the window (the focus moves) and the screens the
//    start-up opens over it stop nothing.
//  - An alarm from the receiver: the emulator falls silent with the GPS Fix
//    alarm on; once the newest fix is 15 s old the pop-up "ALARM" shows
//    "POOR GPS COVERAGE" over the page, and a key closes it.
// Texts are found in the snapshots drawn with the program's own fonts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/builtin_fonts.h"
#include "platform/host/png_file.h"
#include "tests/support/child_process.h"
#include "tests/support/memory_dat_settings.h"
#include "tests/support/shown_text.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using gui::BuiltInFontId;
using testing::ChildProcess;

const std::string kEmulator = std::string(OSTREL_BINARY_DIR) + "/receiver_emulator";
const std::string kMakeDemoRoot = std::string(OSTREL_BINARY_DIR) + "/make_demo_root";
constexpr uint32_t kGpsFixAlarmOn = 272;
constexpr uint32_t kRed = 0xFF0000;

class AlarmsLive : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ChildProcess({kMakeDemoRoot, Dir()}, false).Wait(), 0); }

  std::string Dir() const { return root_.Path().string(); }
  fs::path MemoryDat() const { return root_.Internal() / "MEMORY.DAT"; }
  int Run(const std::string& script) {
    root_.WriteFile("script.txt", script);
    return ChildProcess({OSTREL_BINARY, "--root", Dir(), "--headless", "--script", Dir() + "/script.txt", "--shots",
                         Dir() + "/shots"},
                        false)
        .Wait();
  }
  // Runs the script; the seconds the program ran.
  double TimedRun(const std::string& script, int& code) {
    const auto start = Clock::now();
    code = Run(script);
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
  std::vector<uint32_t> Shot(const std::string& name) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    std::string error;
    EXPECT_TRUE(host::ReadPng(root_.Path() / "shots" / (name + ".png"), pixels, w, h, &error)) << error;
    return pixels;
  }
  bool Shows(const std::vector<uint32_t>& shot, const char* text, BuiltInFontId font) {
    return testing::ShowsText(shot, text, gui::BuiltInFont(font));
  }
  static int Count(const std::vector<uint32_t>& pixels, uint32_t rgb) {
    int n = 0;
    for (uint32_t p : pixels) n += (p & 0xFFFFFF) == rgb;
    return n;
  }

  testing::TestRoot root_;
};

// From the battery step the countdown window opens on the next periodic step
// (0.7 s at most) and the quit falls on the eleventh periodic message it
// gets: 10 x 0.7 s later. The script would run on for 30 s.
constexpr double kEarliestEnd = 0.3 + 7.0;
constexpr double kLatestEnd = 0.3 + 0.7 + 7.0 + 2.5;

TEST_F(AlarmsLive, EmptyBatteryCountsDownAndQuitsInOrder) {
  int code = -1;
  const double seconds = TimedRun("wait 300\nbattery 0.9\nwait 2000\nshot countdown\nwait 30000\n", code);
  EXPECT_EQ(code, 0);
  EXPECT_GT(seconds, kEarliestEnd);
  EXPECT_LT(seconds, kLatestEnd);
  const std::vector<uint32_t> countdown = Shot("countdown");
  EXPECT_TRUE(Shows(countdown, "SHUTDOWN", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(countdown, "EXTREME LOW", BuiltInFontId::kBArial16));
  EXPECT_GT(Count(countdown, kRed), 1000) << "the red caption and text";
  ASSERT_TRUE(fs::exists(MemoryDat())) << "the shutdown saved MEMORY.DAT";
  EXPECT_EQ(fs::file_size(MemoryDat()), 135030u);
}

TEST_F(AlarmsLive, ATapOutsideTheCountdownStopsNothing) {
  int code = -1;
  const double seconds = TimedRun(
      "wait 300\nbattery 0.9\nwait 1500\ntap 5 300\ntap 230 10\nwait 300\nshot tapped\nwait 5000\nshot later\n"
      "wait 30000\n",
      code);
  EXPECT_EQ(code, 0);
  EXPECT_GT(seconds, kEarliestEnd);
  EXPECT_LT(seconds, kLatestEnd);
  EXPECT_TRUE(Shows(Shot("tapped"), "SHUTDOWN", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(Shot("later"), "SHUTDOWN", BuiltInFontId::kBArial16))
      << "still on top after the start-up's next screen opened";
  EXPECT_TRUE(fs::exists(MemoryDat()));
}

TEST_F(AlarmsLive, SilentReceiverRaisesThePoorCoveragePopupAndAKeyClosesIt) {
  // The first start: splash, language, warning, attention, a region, an area
  // and its position confirmed; then the first page.
  ASSERT_EQ(Run("wait 300\nkey 13\nwait 100\nkey 13\nwait 100\nkey 13\nwait 100\nkey 13\nwait 100\n"
                "key 0x28\nkey 13\nwait 100\nkey 13\nwait 200\nkey 13\nkey 13\nkey 13\nwait 300\nquit\n"),
            0);
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kGpsFixAlarmOn, uint8_t{1}));
  ChildProcess emulator({kEmulator, "--root", Dir(), "--baud", "57600", "--lat", "47.5", "--lon", "8.5", "--speed",
                         "0", "--silence", "5:1000"});
  ASSERT_FALSE(emulator.ReadLine(5000).empty()) << "the emulator maps GPS2: to its pty";
  // Five seconds of fixes, then silence: 16 s later the fix is too old.
  ASSERT_EQ(Run("wait 300\nkey 13\nwait 2000\nshot fixed\nwait 22500\nshot alarm\nkey 13\nwait 800\n"
                "shot closed\nquit\n"),
            0);
  EXPECT_FALSE(Shows(Shot("fixed"), "POOR GPS", BuiltInFontId::kBArial16));
  const std::vector<uint32_t> alarm = Shot("alarm");
  EXPECT_TRUE(Shows(alarm, "ALARM", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(alarm, "POOR GPS", BuiltInFontId::kBArial16));
  const std::vector<uint32_t> closed = Shot("closed");
  EXPECT_FALSE(Shows(closed, "POOR GPS", BuiltInFontId::kBArial16)) << "a key closed it";
  EXPECT_FALSE(Shows(closed, "ALARM", BuiltInFontId::kBArial16));
}

}  // namespace
}  // namespace ostrel
