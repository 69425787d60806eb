// End to end: the receiver emulator on a pseudo-terminal named "GPS2:"
// drives the real receiver link and decoders; a line started through the
// engine gets one position record and one vertex per emulated second, along
// the emulated track, and the job file (read back with the fixture dump
// parser) holds them. The emulator sends an epoch every 100 ms, each a
// second of GPS time.
#include <gtest/gtest.h>

#include <cmath>

#include "comm/receiver/setup/receiver_commander.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "app/startup/program_threads.h"
#include "frame/window/tick_counter.h"
#include "platform/win/device_clock.h"
#include "tests/app/startup/receiver_emulator_run.h"
#include "tests/gis/job_engine_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/maths_constants.h"

namespace ostrel::testing {
namespace {

constexpr double kStartLat = 48.1;
constexpr double kStartLon = 11.5;
constexpr double kSpeed = 15.0;  // m/s, due east
constexpr double kStartSeconds = 302400.0;  // the emulator's first epoch

// Longitude of the emulated track at GPS seconds of week t.
double TrackLongitude(double t) {
  return kStartLon + kSpeed * (t - kStartSeconds) / (kEarthRadius * std::cos(kStartLat * kDeg)) / kDeg;
}

class ReceiverLoggingTest : public JobEngineTest {
 protected:
  ReceiverLoggingTest() {
    SetTickCounter(1000);
    ResetGpsClock(1);
    win::ResetDeviceClock();
    ResetReceiverDecoders();
    SetReceiverCommanderTimesForTest({100, 300});
  }
  ~ReceiverLoggingTest() override {
    StopReceiverLink();
    SetReceiverCommanderTimesForTest({});
    win::ResetDeviceClock();
  }
};

TEST_F(ReceiverLoggingTest, ALineGetsOnePositionAndOneVertexPerEmulatedSecond) {
  ChildProcess emulator({kEmulator, "--root", root_.Path().string(), "--baud", "57600", "--lat",
                         std::to_string(kStartLat), "--lon", std::to_string(kStartLon), "--speed",
                         std::to_string(kSpeed), "--course", "90", "--epoch-ms", "100", "--quiet", "1"});
  ASSERT_FALSE(emulator.ReadLine(20000).empty()) << "the emulator maps GPS2: to its pty";
  StartReceiverLink();
  ASSERT_TRUE(WaitUntil(
      [] {
        PositionFix fix;
        FixHeader header;
        return GetCurrentFix(fix, header) == 1;
      },
      10000));

  ASSERT_TRUE(NewJob("DRIVE"));
  ASSERT_TRUE(StartFeature(kLineType, false));
  ASSERT_TRUE(BeginFeatureLogging());
  auto vertices = [] {
    JobModelGuard lock;
    const FeatureEntry* line = GetOpenFeature();
    return static_cast<const LineGeometryRecord&>(*line->geometry).vertices.Count();
  };
  ASSERT_TRUE(WaitUntil([&] { return vertices() >= 8; }, 10000)) << "vertices from the receiver's fixes";
  ASSERT_TRUE(FinishFeature(false));
  StopReceiverLink();

  jobwrite::JobFileDump dump = Dump();
  ASSERT_TRUE(dump.complete);
  std::vector<jobwrite::DumpedRecord> positions = OfType(dump, 10);
  std::vector<jobwrite::DumpedRecord> lines = OfType(dump, 21);
  ASSERT_EQ(lines.size(), 1u);
  const jobwrite::JobVertices& line = Vertices(lines[0]);
  ASSERT_GE(positions.size(), 7u);
  ASSERT_EQ(line.size(), positions.size() + 1) << "the first vertex at the start, then one per logged fix";
  for (size_t i = 0; i < positions.size(); ++i) {
    double seconds = Real(positions[i], 1);
    if (i > 0) {
      EXPECT_EQ(seconds, Real(positions[i - 1], 1) + 1.0) << "one a second, none left out";
    }
    std::array<int32_t, 2> onTrack = VertexOf(kStartLat, TrackLongitude(seconds));
    EXPECT_NEAR(line[i + 1][0], onTrack[0], 1) << i;
    EXPECT_NEAR(line[i + 1][1], onTrack[1], 1) << i;
    // The record's earth-centred position is the fix's.
    EcefPoint ecef{Real(positions[i], 2), Real(positions[i], 3), Real(positions[i], 4)};
    double lat, lon;
    float height;
    EcefToGeodeticWgs84(ecef, lat, lon, height);
    EXPECT_NEAR(lon / kDeg, TrackLongitude(seconds), 2e-6) << i;
    EXPECT_NEAR(Real(positions[i], 5), kSpeed, 0.5) << "speed from the velocity";
  }
  EXPECT_GT(line.back()[0], line.front()[0]) << "eastward";
}

}  // namespace
}  // namespace ostrel::testing
