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

#include <filesystem>
#include <string>
#include <vector>

#include "tests/program/live_program.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"

namespace ostrel {
namespace alarms_live {

namespace fs = std::filesystem;
using gui::BuiltInFontId;
using testing::ChildProcess;

using testing::kGpsFixAlarmOn;
using testing::kMemoryDatSize;
using testing::kWholeScreen;
constexpr uint32_t kRed = 0xFF0000;
// The pages after the splash.
constexpr const char* kToThePage = "wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 300\n";

class AlarmsLive : public testing::LiveProgram {
 protected:
  static bool Shows(const std::vector<uint32_t>& shot, const char* text) {
    return testing::Shows(shot, kWholeScreen, text, BuiltInFontId::kBArial16);
  }
  static int Count(const std::vector<uint32_t>& pixels, uint32_t rgb) {
    int n = 0;
    for (uint32_t p : pixels) n += (p & 0xFFFFFF) == rgb;
    return n;
  }
  // The program ended by itself with exit code 0 between the two shots that
  // kStillCounting and kEndedByItself take.
  void ExpectEndedByItselfInTime(int code) {
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(HasShot("still")) << "the program ran on through the countdown";
    EXPECT_FALSE(HasShot("ended")) << "the countdown ended the program";
  }
};

// From the battery step the countdown window opens on the next periodic
// step (0.7 s at most) and the quit falls on the eleventh periodic message
// it gets: 10 x 0.7 s later. The bounds are read on the program's own
// timeline, from the battery step on, so that a slow start-up moves
// nothing: 6 s after it the program still runs and shows the countdown (a
// shot is written), 14 s after it (twice the countdown) it has ended by
// itself (no shot), long before the script's own end.
constexpr const char* kStillCounting = "wait 4000\nshot still\n";
constexpr const char* kEndedByItself = "wait 8000\nshot ended\nwait 30000\n";

TEST_F(AlarmsLive, EmptyBatteryCountsDownAndQuitsInOrder) {
  fs::remove(MemoryDat());
  const int code = Run(std::string(kToThePage) + "battery 0.9\nwait 2000\nshot countdown\nkey 13\n" +
                       kStillCounting + kEndedByItself);
  ExpectEndedByItselfInTime(code);
  const std::vector<uint32_t> countdown = Shot("countdown");
  EXPECT_TRUE(Shows(countdown, "SHUTDOWN"));
  EXPECT_TRUE(Shows(countdown, "EXTREME LOW"));
  EXPECT_GT(Count(countdown, kRed), 1000) << "the red caption and text";
  EXPECT_TRUE(Shows(Shot("still"), "SHUTDOWN")) << "the key closed nothing";
  ASSERT_TRUE(fs::exists(MemoryDat())) << "the shutdown saved MEMORY.DAT";
  EXPECT_EQ(fs::file_size(MemoryDat()), kMemoryDatSize);
}

TEST_F(AlarmsLive, ATapOutsideTheCountdownStopsNothing) {
  fs::remove(MemoryDat());
  const int code = Run(std::string(kToThePage) + "battery 0.9\nwait 1500\ntap 5 300\ntap 230 10\nwait 300\n" +
                       "shot tapped\nwait 200\n" + kStillCounting + kEndedByItself);
  ExpectEndedByItselfInTime(code);
  EXPECT_TRUE(Shows(Shot("tapped"), "SHUTDOWN"));
  EXPECT_TRUE(fs::exists(MemoryDat()));
}

TEST_F(AlarmsLive, SilentReceiverRaisesThePoorCoveragePopupAndAKeyClosesIt) {
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kGpsFixAlarmOn, uint8_t{1}));
  // The receiver holds its fixes back until the program stands on the page,
  // however long the start takes; then five seconds of fixes, then silence:
  // 16 s later the fix is too old.
  ChildProcess emulator({testing::kEmulator, "--root", Dir(), "--baud", "57600", "--lat", "47.5", "--lon", "8.5",
                         "--speed", "0", "--silence", "5:1000", "--hold", Dir() + "/receiver.start"});
  ASSERT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
  ASSERT_EQ(Run(std::string(kToThePage) +
                "touch receiver.start\nwait 2000\nshot fixed\nwait 22200\nshot alarm\nkey 13\nwait 800\nshot closed\nquit\n"),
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

}  // namespace alarms_live
}  // namespace ostrel
