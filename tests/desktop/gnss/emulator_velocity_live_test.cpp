// The receiver emulator moving at 10 m/s, as the handheld records it and
// RTKLIB reads it: the emulator on a pseudo-terminal drives the real
// receiver link into a reference-station recording; each raw epoch carries
// the emulator's earth-fixed velocity, and RTKLIB's rnx2rtkp, solving the
// RINEX files raw_to_rinex makes of the recording, finds from the Dopplers
// the emulator's velocity within 0.05 m/s at every epoch. The measurements
// are exact (no --noise): the Doppler's 0.05 Hz of noise alone moves
// RTKLIB's answer by up to about 0.05 m/s, which would leave the bound to
// chance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/gnss/receiver_frames.h"
#include "desktop/gnss/signal_path.h"
#include "tests/app/startup/raw_recording_live_fixture.h"
#include "tests/app/startup/receiver_emulator_run.h"
#include "tests/support/child_process.h"

namespace ostrel::testing {
namespace emulator_velocity_live {

namespace fs = std::filesystem;

const std::string kRawToRinex = std::string(OSTREL_BINARY_DIR) + "/raw_to_rinex";
// RTKLIB's post-processor, as Debian's rtklib installs it.
const std::string kRnx2rtkp = "/usr/bin/rnx2rtkp";
constexpr uint32_t kEpochs = 40;
constexpr double kLatitude = 47.3769, kLongitude = 8.5417, kHeight = 480.0;
constexpr double kSpeed = 10.0, kCourse = 30.0;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The emulator's state at GPS seconds of week t, moved on a second's way an
// epoch from 302400 s, as the emulator moves.
receiver_frames::EpochState StateAt(double t) {
  receiver_frames::EpochState s;
  s.latitudeDeg = kLatitude;
  s.longitudeDeg = kLongitude;
  s.heightM = kHeight;
  s.speedMps = kSpeed;
  s.courseDeg = kCourse;
  const long steps = std::lround(t - s.gpsSeconds);
  for (long i = 0; i < steps; ++i) receiver_frames::Advance(s, 1.0);
  return s;
}

gnss::Vector3 EcefOf(const receiver_frames::EpochState& s) {
  gnss::Vector3 r;
  receiver_frames::Ecef(s, r[0], r[1], r[2]);
  return r;
}

// The earth-fixed velocity of the track at t: its way over the second
// around t.
gnss::Vector3 VelocityAt(double t) {
  receiver_frames::EpochState before = StateAt(t), after = before;
  receiver_frames::Advance(before, -0.5);
  receiver_frames::Advance(after, 0.5);
  const gnss::Vector3 a = EcefOf(before), b = EcefOf(after);
  return {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
}

class EmulatorVelocityLive : public RawRecordingLiveFixture {};

TEST_F(EmulatorVelocityLive, RtklibFindsTheEmulatorsVelocityFromItsDopplers) {
  ChildProcess emulator({kEmulator, "--root", root_.Path().string(), "--baud", "57600", "--epoch-ms", "50", "--lat",
                         std::to_string(kLatitude), "--lon", std::to_string(kLongitude), "--height",
                         std::to_string(kHeight), "--speed", std::to_string(kSpeed), "--course",
                         std::to_string(kCourse), "--sats", "8", "--noise", "0", "--quiet", "1"});
  ASSERT_FALSE(emulator.ReadLine(20000).empty()) << "the emulator maps GPS2: to its pty";
  StartReceiverLink();
  ASSERT_TRUE(WaitUntil(GpsTimeFromReceiver, 15000));
  EnterReferenceStationMode();
  const uint32_t first = GetRawEpochCount();
  EXPECT_TRUE(WaitUntil([&] { return GetRawEpochCount() - first >= kEpochs; }, 60000));
  StopRawRecording();
  StopReceiverLink();
  emulator.Kill();
  const std::vector<std::string> files = RawFiles();
  ASSERT_EQ(files.size(), 1u);

  // The raw epochs: the velocity in centimetres a second.
  const RawFileDump dump = DumpFile(files[0]);
  ASSERT_TRUE(dump.complete) << dump.error;
  const std::vector<const DumpedRawRecord*> epochs = dump.All(RawRecordKind::kEpoch);
  ASSERT_GE(epochs.size(), size_t(kEpochs));
  for (const DumpedRawRecord* r : epochs) {
    const DumpedEpoch& e = r->epoch;
    const gnss::Vector3 v = VelocityAt(e.milliseconds / 1000.0);
    EXPECT_NEAR(e.vx * 0.01, v[0], 0.011) << "at " << e.milliseconds;
    EXPECT_NEAR(e.vy * 0.01, v[1], 0.011) << "at " << e.milliseconds;
    EXPECT_NEAR(e.vz * 0.01, v[2], 0.011) << "at " << e.milliseconds;
  }

  const fs::path out = root_.Path() / "rinex";
  fs::create_directories(out);
  ChildProcess convert({kRawToRinex, (root_.Internal() / files[0]).string(), "--out", out.string()});
  convert.Lines(60000);
  ASSERT_EQ(convert.WaitFor(60000), 0);
  const std::string base = std::string(files[0]).replace(8, 1, "_");
  const fs::path obs = out / (base + ".obs"), nav = out / (base + ".nav");
  ASSERT_TRUE(fs::exists(obs));

  // rnx2rtkp: single point with the Doppler velocity, broadcast ionosphere,
  // Saastamoinen; earth-fixed coordinates, GPS week and seconds.
  const fs::path conf = out / "spp.conf";
  std::ofstream(conf) << "pos1-posmode=single\npos1-navsys=1\npos1-elmask=10\npos1-ionoopt=brdc\n"
                         "pos1-tropopt=saas\nout-solformat=xyz\nout-timesys=gpst\nout-timeform=tow\n"
                         "out-outvel=on\n";
  const fs::path pos = out / "solution.pos";
  ChildProcess solve({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>/dev/null", kRnx2rtkp, "-k", conf.string(), "-o",
                      pos.string(), obs.string(), nav.string()});
  solve.Lines(60000);
  ASSERT_EQ(solve.WaitFor(60000), 0);
  std::istringstream lines(ReadText(pos));
  size_t solutions = 0;
  double worst = 0.0;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '%') continue;
    // week tow x y z Q ns sdx sdy sdz sdxy sdyz sdzx age ratio vx vy vz ...
    std::istringstream fields(line);
    std::vector<double> f;
    for (double value; fields >> value;) f.push_back(value);
    ASSERT_GE(f.size(), 18u) << "a velocity on every line: " << line;
    const gnss::Vector3 v = VelocityAt(std::round(f[1]));
    const double error = std::hypot(f[15] - v[0], f[16] - v[1], f[17] - v[2]);
    EXPECT_LT(error, 0.05) << "at " << f[1] << ": " << line;
    worst = std::max(worst, error);
    ++solutions;
  }
  EXPECT_GE(solutions, size_t(kEpochs));
  std::printf("%zu epochs, largest difference from the emulator's velocity %.4f m/s\n", solutions, worst);
}

}  // namespace emulator_velocity_live
}  // namespace ostrel::testing
