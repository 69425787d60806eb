// End to end over the receiver emulator on a pseudo-terminal named "GPS2:":
//  - the link thread (in this process) finds the emulator at 9600 baud,
//    switches it to 57600 and sets it up; its epochs then drive the current
//    fix, the fix history, the track log and the navigation solution along
//    the emulated track, and the device clock is set through its offset;
//    silence raises the poor-coverage alarm once the newest fix is too old;
//  - the real program, headless, sets the emulator up and turns its
//    messages off again when it quits.
// The emulator sends an epoch every 100 ms, each a second of GPS time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "comm/receiver/link/receiver_link_thread.h"
#include "comm/receiver/setup/receiver_commander.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "comm/receiver/state/sbas_data_table.h"
#include "frame/device/alarms.h"
#include "frame/device/device_clock.h"
#include "app/startup/program_threads.h"
#include "frame/settings/settings_store.h"
#include "navigation/state/status_monitor.h"
#include "frame/window/tick_counter.h"
#include "frame/base/status_flags.h"
#include "navigation/almanac/almanac_store.h"
#include "navigation/almanac/ephemeris_store.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/guidance/goto_target.h"
#include "frame/time/gps_clock.h"
#include "navigation/almanac/gps_clock_reset.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/track/track_log.h"
#include "navigation/track/track_logging.h"
#include "frame/time/utc_time.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/storage/device_root.h"
#include "platform/win/device_clock.h"
#include "tests/build_paths.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/maths_constants.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace receiver_live {

using Clock = std::chrono::steady_clock;

using testing::kDeg;
using testing::kEarthRadius;
constexpr double kStartLat = 48.1;
constexpr double kStartLon = 11.5;
constexpr double kSpeed = 15.0;   // m/s, due east
constexpr int kStartWeek = 2300;  // the emulator's first epoch
constexpr double kStartSeconds = 302400.0;
using testing::kEmulator;
using testing::kMakeDemoRoot;

bool WaitUntil(const std::function<bool()>& done, int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (!done() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

using Child = testing::ChildProcess;

// Longitude of the emulated track at GPS seconds of week t (due east at
// kSpeed from the start, as the emulator advances it).
double TrackLongitude(double t) {
  return kStartLon + kSpeed * (t - kStartSeconds) / (kEarthRadius * std::cos(kStartLat * kDeg)) / kDeg;
}

double SphereDistance(double lat1, double lon1, double lat2, double lon2) {
  double a = std::pow(std::sin((lat2 - lat1) / 2), 2) +
             std::cos(lat1) * std::cos(lat2) * std::pow(std::sin((lon2 - lon1) / 2), 2);
  return 2 * kEarthRadius * std::asin(std::sqrt(a));
}

class ReceiverLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRoot_ = storage::DeviceRoot();
    storage::SetDeviceRoot(root_.Path());
    ResetSettingsToFactory();
    WriteSetting(setting::TrackMode, int32_t{3});  // a point every 0.01 km
    WriteSetting(setting::DistanceUnits, int32_t{2});
    WriteSetting(setting::GpsFixAlarmOn, uint8_t{1});
    SetTickCounter(1000);
    StatusFlags().store(0);
    std::memset(&GetUtcParameters(), 0, sizeof(UtcParameters));
    ResetGpsClock(1);
    win::ResetDeviceClock();
    WaypointStore::Validate(2);
    InstallNavigationTargetReceivers();
    InitNavigationState(2);
    ClearGoto();
    ResetFixHistory();
    track_log::Clear();
    ResetNavSolution();
    ResetAlarms();
    ResetStatusMonitor();
    ResetReceiverDecoders();
    int changed = 0;
    EphemerisStore::Validate(1, changed);
    AlmanacStore::Validate(2);
    ClearSbasDataTable();
    SetReceiverCommanderTimesForTest({100, 300});
  }
  void TearDown() override {
    StopReceiverLink();
    SetReceiverCommanderTimesForTest({});
    ClearGoto();
    win::ResetDeviceClock();
    storage::SetDeviceRoot(savedRoot_);
  }

  testing::TestRoot root_;
  std::filesystem::path savedRoot_;
};

TEST_F(ReceiverLiveTest, EpochsDriveTheStoresAndSilenceRaisesThePoorCoverageAlarm) {
  // The destination lies 2 km further along the track.
  const double destinationLon = kStartLon + 2000.0 / (kEarthRadius * std::cos(kStartLat * kDeg)) / kDeg;
  Child emulator({kEmulator, "--root", root_.Path().string(), "--baud", "9600", "--lat", std::to_string(kStartLat),
                  "--lon", std::to_string(kStartLon), "--speed", std::to_string(kSpeed), "--course", "90", "--epoch-ms",
                  "100"});
  ASSERT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
  const time_t hostBefore = std::time(nullptr);
  StartReceiverLink();

  // The first fix comes once the set-up found the emulator and switched it.
  ASSERT_TRUE(WaitUntil(
      [] {
        PositionFix f{};
        FixHeader h{};
        return GetCurrentFix(f, h) == 1;
      },
      10000));
  WaypointRecord destination{};
  std::memcpy(destination.name, "DEST    ", 8);
  destination.latitude = kStartLat * kDeg;
  destination.longitude = destinationLon * kDeg;
  const int w = WaypointStore::Add(destination);
  ASSERT_GE(w, 0);
  ASSERT_EQ(StartGoto(w), 1);
  ASSERT_TRUE(WaitUntil(
      [] {
        int16_t head = 0, count = 0;
        GetTrackHeadAndCount(head, count);
        return count >= 5;
      },
      5000))
      << "track points from the receiver's fixes";
  EXPECT_EQ(SbasInUseFlag.load(), 1) << "the emulator reports SBAS in use";

  // The data the set-up switched on: the almanac answer, ephemerides and
  // SBAS messages of the emulator's satellites (its first is PRN 3, its SBAS
  // messages are for slot 3 and carry 0xA1B2C3D4 at wire offset 2).
  AlmanacRecord almanac{};
  AlmanacStore::Get(almanac, 3);
  EXPECT_EQ(almanac.week, kStartWeek);
  EXPECT_GE(EphemerisStore::FindSlot(3), 0);
  EXPECT_EQ(EphemerisStore::GetIssue(3), 77);
  uint8_t sbas[kSbasRecordBytes] = {};
  GetSbasDataRecord(sbas, 3);
  uint32_t word = 0;
  std::memcpy(&word, sbas + 8, sizeof word);
  EXPECT_EQ(word, 0xA1B2C3D4u);

  PositionFix fix{};
  FixHeader header{};
  ASSERT_EQ(GetCurrentFix(fix, header), 1);
  EXPECT_EQ(fix.week, kStartWeek);
  EXPECT_NEAR(fix.latitude / kDeg, kStartLat, 1e-5);
  EXPECT_NEAR(fix.longitude / kDeg, TrackLongitude(fix.secondsOfWeek), 2e-6);
  EXPECT_GT(fix.longitude / kDeg, kStartLon);
  EXPECT_EQ(fix.simulated, 0);

  // The history's newest entries are fixes of the same track, newest first.
  PositionFix newest{};
  ASSERT_EQ(GetFixHistoryEntry(newest, 0), 1);
  EXPECT_NEAR(newest.longitude / kDeg, TrackLongitude(newest.secondsOfWeek), 2e-6);
  EXPECT_GE(newest.secondsOfWeek, fix.secondsOfWeek);

  // The track log holds points of the track, eastward, at least 10 m apart.
  int16_t head = 0, count = 0;
  GetTrackHeadAndCount(head, count);
  TrackPoint later{}, earlier{};
  ASSERT_EQ(GetTrackPoint(later, head), 1);
  ASSERT_EQ(GetTrackPoint(earlier, TrackSlotBefore(head, 1)), 1);
  EXPECT_NEAR(later.longitude / kDeg, TrackLongitude(later.secondsOfWeek), 1e-5);
  EXPECT_GT(later.longitude, earlier.longitude);
  EXPECT_GE(SphereDistance(later.latitude, later.longitude, earlier.latitude, earlier.longitude), 9.9);

  // The navigation solution guides to the destination from the newest fix.
  NavSolution solution{};
  ASSERT_EQ(GetNavSolution(solution), 1);
  EXPECT_NEAR(solution.distance,
              SphereDistance(solution.fixLatitude, solution.fixLongitude, kStartLat * kDeg, destinationLon * kDeg),
              1.0);
  EXPECT_LT(solution.distance, 2000.0f);
  EXPECT_NEAR(solution.bearing, 90.0 * kDeg, 0.01);

  // The device clock follows the receiver's time through its offset; the
  // host clock is left alone.
  int16_t week = 0;
  double seconds = 0.0;
  GetSystemClockWeekSeconds(week, seconds);
  UtcToGps(week, seconds);
  EXPECT_EQ(week, kStartWeek);
  EXPECT_NEAR(seconds, kStartSeconds, 60.0);
  EXPECT_NE(win::DeviceClockOffsetMs(), 0);
  EXPECT_LE(std::abs(std::time(nullptr) - hostBefore), 60);

  // Silence: the newest fix ages by the GPS clock, which the tick counter
  // advances 0.7 s a step.
  MonitorDeviceStatus();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPoorCoverage));
  emulator.Kill();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  PositionFix last{};
  ASSERT_EQ(GetFixHistoryEntry(last, 0), 1);
  int32_t nowSeconds = 0;
  GetGpsTime(week, nowSeconds);
  const int32_t age = nowSeconds - static_cast<int32_t>(last.secondsOfWeek);
  ASSERT_GE(age, 0);
  ASSERT_LE(age, 1);
  // 15 s old: still fine.
  SetTickCounter(GetTickCounter() + static_cast<uint32_t>((15 - age) / 0.7));
  MonitorDeviceStatus();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kPoorCoverage));
  // Two steps later the fix is 16 s old or more.
  SetTickCounter(GetTickCounter() + 2);
  MonitorDeviceStatus();
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kPoorCoverage));
}

TEST(ReceiverLiveProgram, HeadlessRunSetsTheEmulatorUpAndTurnsItOffAtQuit) {
  testing::TestRoot root;
  const std::string dir = root.Path().string();
  ASSERT_EQ(Child({kMakeDemoRoot, dir}, false).Wait(), 0);
  root.WriteFile("script.txt", "wait 4000\nquit\n");
  Child emulator({kEmulator, "--root", dir, "--baud", "57600", "--log", "1", "--epoch-ms", "200"});
  ASSERT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty());
  Child program({testing::kOstrel, "--root", dir, "--headless", "--script", dir + "/script.txt"}, false);
  program.Wait();
  std::vector<std::string> heard = emulator.Lines(500);
  const std::vector<std::string> expected = {"$PKVRQ,PRT",          "$PKVRS,NME,ALL,A,OFF", "$PKVRQ,SBA",
                                             "$PKVRS,NME,SNV,A,ON", "$PKVRS,NME,SNW,A,ON",  "$PKVRQ,ALM,A",
                                             "$PKVRS,NME,POS,A,ON", "$PKVRS,NME,PBN,A,ON",  "$PKVRS,NME,MCA,A,ON",
                                             "$PKVRS,NME,ZDA,A,ON", "$PKVRS,NME,OBI,A,ON",  "$PKVRS,NME,A2D,A,ON",
                                             "$PKVRS,NME,ION,A,ON", "$PKVRS,NME,ALL,A,OFF"};
  EXPECT_EQ(heard, expected) << "the set-up, then all messages off at the orderly quit";
}

}  // namespace receiver_live
}  // namespace ostrel
