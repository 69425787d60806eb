// End to end: the receiver emulator on a pseudo-terminal drives the real
// receiver link into a reference-station recording; raw_to_rinex converts
// the raw-data file and RTKLIB's rnx2rtkp solves it (single point, broadcast
// ephemerides and ionosphere, Saastamoinen troposphere). Every epoch's
// solution lands within 5 m of the emulator's position without noise and
// within 10 m with it, standing and moving alike. A job file converts its
// raw files; the same file, damaged, is refused with nothing written.
// A receiver without raw measurements, a log that gpsfake replays through
// a real gpsd into the receiver bridge, records positions only: its raw
// file holds the log's place and no code, carrier or Doppler, and the
// RINEX file made of it no observation but the signals.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "desktop/gnss/local_port.h"
#include "desktop/gnss/receiver_frames.h"
#include "desktop/gnss/signal_path.h"
#include "tests/app/startup/raw_recording_live_fixture.h"
#include "tests/app/startup/receiver_emulator_run.h"
#include "tests/support/child_process.h"

namespace ostrel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kRawToRinex = std::string(OSTREL_BINARY_DIR) + "/raw_to_rinex";
const std::string kBridge = std::string(OSTREL_BINARY_DIR) + "/receiver_bridge";
// RTKLIB's post-processor, as Debian's rtklib installs it.
const std::string kRnx2rtkp = "/usr/bin/rnx2rtkp";
constexpr uint32_t kEpochs = 90;
constexpr double kLatitude = 47.3769, kLongitude = 8.5417, kHeight = 480.0;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The run's outputs: standard output and the exit code.
struct ToolRun {
  int code = -1;
  std::vector<std::string> lines;
};
ToolRun RunTool(const std::vector<std::string>& args) {
  ChildProcess child(args);
  ToolRun run;
  run.lines = child.Lines(60000);
  run.code = child.WaitFor(60000);
  return run;
}

struct Session {
  const char* name;
  double speed;  // m/s, course 90
  const char* noise;
  double bound;  // metres
};
void PrintTo(const Session& s, std::ostream* out) { *out << s.name; }

class RawToRinexLive : public RawRecordingLiveFixture, public ::testing::WithParamInterface<Session> {
 protected:
  // Records kEpochs epochs of the emulator; the raw file's path.
  fs::path Record(const Session& s) {
    ChildProcess emulator({kEmulator, "--root", root_.Path().string(), "--baud", "57600", "--epoch-ms", "50",
                           "--lat", std::to_string(kLatitude), "--lon", std::to_string(kLongitude), "--height",
                           std::to_string(kHeight), "--speed", std::to_string(s.speed), "--course", "90", "--sats",
                           "8", "--sbas", "2", "--noise", s.noise, "--quiet", "1"});
    EXPECT_FALSE(emulator.ReadLine(20000).empty()) << "the emulator maps GPS2: to its pty";
    StartReceiverLink();
    EXPECT_TRUE(WaitUntil(GpsTimeFromReceiver, 15000));
    EnterReferenceStationMode();
    const uint32_t first = GetRawEpochCount();
    EXPECT_TRUE(WaitUntil([&] { return GetRawEpochCount() - first >= 10; }, 30000));
    SetRawSiteOccupation("0001", false);
    EXPECT_TRUE(WaitUntil([&] { return GetRawEpochCount() - first >= kEpochs; }, 60000));
    StopRawRecording();
    StopReceiverLink();
    emulator.Kill();
    const std::vector<std::string> files = RawFiles();
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? fs::path() : root_.Internal() / files[0];
  }
};

// The emulator's place at GPS seconds of week t: it starts at 302400 s and
// moves a second's way an epoch.
gnss::Vector3 TruthAt(double t, double speed) {
  receiver_frames::EpochState s;
  s.latitudeDeg = kLatitude;
  s.longitudeDeg = kLongitude;
  s.heightM = kHeight;
  s.speedMps = speed;
  s.courseDeg = 90.0;
  const long steps = std::lround(t - s.gpsSeconds);
  for (long i = 0; i < steps; ++i) receiver_frames::Advance(s, 1.0);
  gnss::Vector3 r;
  receiver_frames::Ecef(s, r[0], r[1], r[2]);
  return r;
}

TEST_P(RawToRinexLive, RtklibSolvesTheConvertedSessionAtTheEmulatorsPlace) {
  const Session s = GetParam();
  const fs::path raw = Record(s);
  ASSERT_FALSE(raw.empty());
  const fs::path out = root_.Path() / "rinex";
  fs::create_directories(out);

  const ToolRun convert = RunTool({kRawToRinex, raw.string(), "--out", out.string()});
  ASSERT_EQ(convert.code, 0);
  const std::string base = raw.filename().string().replace(8, 1, "_");
  const fs::path obs = out / (base + ".obs"), nav = out / (base + ".nav");
  ASSERT_TRUE(fs::exists(obs));
  ASSERT_TRUE(fs::exists(nav));
  ASSERT_EQ(convert.lines.size(), 2u);
  EXPECT_NE(convert.lines[0].find("satellites (G"), std::string::npos) << convert.lines[0];
  EXPECT_NE(convert.lines[0].find("S20 S22)"), std::string::npos) << "the two GEOs: " << convert.lines[0];
  EXPECT_NE(convert.lines[1].find("ionosphere parameters"), std::string::npos) << convert.lines[1];
  const std::string obsText = ReadText(obs);
  EXPECT_NE(obsText.find("3.04           OBSERVATION DATA    M"), std::string::npos);
  EXPECT_NE(obsText.find("G    4 C1C L1C D1C S1C"), std::string::npos);
  EXPECT_NE(obsText.find("0001                                                        MARKER NAME"),
            std::string::npos)
      << "the site set during the session, as an event";

  // rnx2rtkp: single point, GPS, broadcast ionosphere, Saastamoinen (its
  // progress on standard error left out), the settings docs/raw_to_rinex.md
  // gives. Every epoch solved within the bound; the largest distance.
  const fs::path conf = out / "spp.conf";
  std::ofstream(conf) << "pos1-posmode=single\npos1-navsys=1\npos1-elmask=10\npos1-ionoopt=brdc\n"
                         "pos1-tropopt=saas\nout-solformat=xyz\nout-timesys=gpst\nout-timeform=tow\n";
  const size_t epochs = size_t(std::count(obsText.begin(), obsText.end(), '>')) - 1;  // less the site event
  auto solve = [&](const fs::path& observation, const fs::path& navigation, const std::string& what) {
    const fs::path pos = observation.parent_path() / "solution.pos";
    const ToolRun solved = RunTool({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>/dev/null", kRnx2rtkp, "-k", conf.string(),
                                    "-o", pos.string(), observation.string(), navigation.string()});
    EXPECT_EQ(solved.code, 0) << what;
    std::istringstream lines(ReadText(pos));
    std::string line;
    size_t solutions = 0;
    double worst = 0.0;
    while (std::getline(lines, line)) {
      if (line.empty() || line[0] == '%') continue;
      int week = 0;
      double tow = 0.0, x = 0.0, y = 0.0, z = 0.0;
      EXPECT_EQ(std::sscanf(line.c_str(), "%d %lf %lf %lf %lf", &week, &tow, &x, &y, &z), 5) << line;
      const double error = gnss::Distance({x, y, z}, TruthAt(std::round(tow), s.speed));
      EXPECT_LT(error, s.bound) << what << " at " << tow;
      worst = std::max(worst, error);
      ++solutions;
    }
    EXPECT_GE(solutions, kEpochs) << what;
    EXPECT_EQ(solutions, epochs) << what << ": every epoch solved";
    return worst;
  };
  const double worst = solve(obs, nav, "as recorded");
  std::printf("%s: %zu epochs, largest distance from the emulator's place %.3f m\n", s.name, epochs, worst);

  // Copies of an ephemeris, one of them damaged on the medium (a bit of
  // the clock offset af0; the record's check covers its header only): the
  // recorder writes an ephemeris again at each new issue, every 15 minutes
  // and on request, so a long session holds dozens of copies, here three
  // more of the first satellite's, the last damaged. The navigation file
  // holds the copy the others confirm, the disagreement is told, and
  // RTKLIB solves as before.
  {
    const std::string recorded = ReadText(raw);
    const RawFileDump dump = RawFileDump::Parse(recorded);
    ASSERT_TRUE(dump.complete) << dump.error;
    const std::vector<const DumpedRawRecord*> efils = dump.All(RawRecordKind::kEfil);
    ASSERT_FALSE(efils.empty());
    const DumpedRawRecord& first = *efils.front();
    const int satellite = first.efil.satellite;
    const std::string copy = recorded.substr(first.offset, first.length);
    std::string damagedCopy = copy;
    constexpr size_t kEfilData = 10, kAf0 = 26;
    damagedCopy[kEfilData + kAf0 + 2] ^= 0x10;
    std::string damaged = recorded;
    damaged.insert(first.offset + first.length, copy + copy + damagedCopy);
    const size_t copies = 4;
    const fs::path flipped = root_.Path() / "flipped";
    fs::create_directories(flipped);
    std::ofstream(flipped / raw.filename(), std::ios::binary) << damaged;
    const ToolRun convert2 = RunTool(
        {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", kRawToRinex, (flipped / raw.filename()).string(), "--out", flipped.string()});
    ASSERT_EQ(convert2.code, 0);
    std::string said;
    for (const std::string& l : convert2.lines) said += l + "\n";
    char told[64];
    std::snprintf(told, sizeof told, "G%02d issue of data ", satellite);
    EXPECT_NE(said.find(told), std::string::npos) << said;
    EXPECT_NE(said.find(": 1 of " + std::to_string(copies) + " copies of its ephemeris disagree"), std::string::npos)
        << said;
    // The same navigation file, its run date aside.
    const std::string good = ReadText(nav), mended = ReadText(flipped / nav.filename());
    const size_t body = good.find("\n", 81);  // after the first two header lines
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(mended.substr(std::min(body, mended.size())), good.substr(body));
    EXPECT_LT(solve(flipped / obs.filename(), flipped / nav.filename(), "one ephemeris copy damaged"), s.bound);
  }

  // A job file stands for its raw files (NAME.R00 .. R99, any case).
  const fs::path job = root_.Path() / "job";
  fs::create_directories(job);
  std::ofstream(job / "SURVEY.QVJ") << "job";
  fs::copy_file(raw, job / "SURVEY.R00");
  fs::copy_file(raw, job / "survey.r01");
  fs::copy_file(raw, job / "SURVEY2.R00");
  const ToolRun jobRun = RunTool({kRawToRinex, (job / "SURVEY.QVJ").string()});
  EXPECT_EQ(jobRun.code, 0);
  EXPECT_EQ(jobRun.lines.size(), 4u) << "observation and navigation of its two raw files";
  EXPECT_TRUE(fs::exists(job / "SURVEY_R00.obs"));
  EXPECT_TRUE(fs::exists(job / "survey_r01.obs"));
  EXPECT_FALSE(fs::exists(job / "SURVEY2_R00.obs")) << "another job's";
  EXPECT_EQ(ReadText(job / "SURVEY_R00.obs").substr(200), obsText.substr(200)) << "the same conversion";

  // The same file damaged: refused, nothing written.
  const std::string bytes = ReadText(raw);
  const size_t epochAt = bytes.find("VFIL", 98);
  ASSERT_NE(epochAt, std::string::npos);
  std::string badCheck = bytes, badLength = bytes, badHeader = bytes;
  badCheck[epochAt + 20] ^= 0x40;
  badLength[epochAt + 4] ^= 0x7F;
  badHeader[0] = 'X';
  const struct {
    std::string name, bytes, error;
  } damaged[] = {{"CUT.R00", bytes.substr(0, bytes.size() - 7), "cut short"},
                 {"CHECK.R00", badCheck, "damaged"},
                 {"LENGTH.R00", badLength, "damaged"},
                 {"HEADER.R00", badHeader, "no raw-data header"}};
  for (const auto& d : damaged) {
    const fs::path dir = root_.Path() / ("bad_" + d.name);
    fs::create_directories(dir);
    std::ofstream(dir / d.name, std::ios::binary) << d.bytes;
    // Its standard error read as its output.
    const ToolRun refused =
        RunTool({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", kRawToRinex, (dir / d.name).string(), "--out", dir.string()});
    EXPECT_EQ(refused.code, 1) << d.name;
    std::string all;
    for (const std::string& l : refused.lines) all += l + "\n";
    EXPECT_NE(all.find(d.error), std::string::npos) << d.name << ": " << all;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) files += entry.path().filename() != d.name ? 1 : 0;
    EXPECT_EQ(files, 0u) << d.name << ": nothing written";
  }
}

// A receiver standing at 47 deg 22.6140' N, 8 deg 32.5020' E, 240 m above
// its geoid (45 m above the ellipsoid), five satellites in view, a 3D fix
// every second for 300 s of 2024-02-07 from 12:00:00.
constexpr double kLogLatitude = 47.0 + 22.614 / 60.0, kLogLongitude = 8.0 + 32.502 / 60.0, kLogHeight = 285.0;
const std::map<int, int> kLogSignals = {{3, 44}, {6, 41}, {9, 39}, {17, 46}, {28, 33}};
std::string StandingLog() {
  using receiver_frames::Sentence;
  std::string log;
  for (int second = 0; second < 300; ++second) {
    char time[16];
    std::snprintf(time, sizeof time, "12%02d%02d.00", second / 60, second % 60);
    const std::string where = "4722.6140,N,00832.5020,E";
    log += Sentence("GPGGA," + std::string(time) + "," + where + ",1,05,0.9,240.0,M,45.0,M,,");
    log += Sentence("GPGSA,A,3,03,06,09,17,28,,,,,,,,1.8,0.9,1.5");
    log += Sentence("GPGSV,2,1,05,03,61,085,44,06,42,140,41,09,33,201,39,17,70,310,46");
    log += Sentence("GPGSV,2,2,05,28,15,045,33");
    log += Sentence("GPRMC," + std::string(time) + ",A," + where + ",0.0,,070224,,,A");
  }
  return log;
}

class GpsdRawSession : public RawRecordingLiveFixture {};

TEST_F(GpsdRawSession, AReceiverWithoutRawMeasurementsRecordsPositionsOnly) {
  const fs::path log = root_.Path() / "standing.nmea";
  std::ofstream(log) << StandingLog();
  const std::string port = desktop::FreeLocalPort();
  ASSERT_FALSE(port.empty());
  // gpsfake and its gpsd in a process group of their own, ended together.
  ChildProcess gpsfake({"/bin/sh", "-c",
                        "echo $$; exec setsid gpsfake -1 -q -P " + port + " -c 0.2 '" + log.string() +
                            "' >/dev/null 2>&1"});
  const pid_t gpsfakeGroup = std::atoi(gpsfake.ReadLine(30000).c_str());
  ASSERT_GT(gpsfakeGroup, 0);
  ChildProcess bridge({"/bin/sh", "-c",
                       "exec '" + kBridge + "' --root '" + root_.Path().string() +
                           "' --baud 57600 --gpsd 127.0.0.1:" + port + " 2>/dev/null"});
  EXPECT_FALSE(bridge.ReadLine(30000).empty()) << "the bridge maps GPS2: to its pty";
  StartReceiverLink();
  EXPECT_TRUE(WaitUntil(GpsTimeFromReceiver, 120000));
  EnterReferenceStationMode();
  const uint32_t first = GetRawEpochCount();
  EXPECT_TRUE(WaitUntil([&] { return GetRawEpochCount() - first >= 5; }, 120000));
  StopRawRecording();
  StopReceiverLink();
  bridge.Signal(SIGTERM);
  bridge.Wait();
  kill(-gpsfakeGroup, SIGKILL);
  gpsfake.Wait();

  const std::vector<std::string> files = RawFiles();
  ASSERT_EQ(files.size(), 1u);
  const RawFileDump dump = DumpFile(files[0]);
  ASSERT_TRUE(dump.complete) << dump.error;
  EXPECT_EQ(dump.records[0].kind, RawRecordKind::kHeader);
  receiver_frames::EpochState at;
  at.latitudeDeg = kLogLatitude;
  at.longitudeDeg = kLogLongitude;
  at.heightM = kLogHeight;
  gnss::Vector3 place;
  receiver_frames::Ecef(at, place[0], place[1], place[2]);
  const std::vector<const DumpedRawRecord*> epochs = dump.All(RawRecordKind::kEpoch);
  ASSERT_GE(epochs.size(), 5u);
  for (const DumpedRawRecord* r : epochs) {
    const DumpedEpoch& e = r->epoch;
    // The log's place: its minutes' precision, the height as gpsd puts it
    // back on the ellipsoid within a few metres.
    const double off = std::hypot(e.x * 0.01 - place[0], e.y * 0.01 - place[1], e.z * 0.01 - place[2]);
    EXPECT_LT(off, 3.0) << e.x << " " << e.y << " " << e.z;
    std::map<int, int> signals;
    for (const DumpedEpochSatellite& s : e.satellites) {
      signals[s.prn] = s.snr;
      EXPECT_EQ(s.range, 0.0) << s.prn << ": no code";
      EXPECT_EQ(s.doppler, 0) << s.prn << ": no Doppler";
      EXPECT_EQ(s.wholeCycles, 0) << s.prn << ": no carrier";
      EXPECT_EQ(s.fraction, 0) << s.prn << ": no carrier";
      EXPECT_EQ(s.smoothing, 0) << s.prn << ": no Doppler";
    }
    EXPECT_EQ(signals, kLogSignals);
  }

  const fs::path out = root_.Path() / "rinex";
  fs::create_directories(out);
  const ToolRun convert = RunTool({kRawToRinex, root_.Internal().string() + "/" + files[0], "--out", out.string()});
  ASSERT_EQ(convert.code, 0);
  const std::string obs = ReadText(out / (std::string(files[0]).replace(8, 1, "_") + ".obs"));
  const size_t body = obs.find("END OF HEADER       \n");
  ASSERT_NE(body, std::string::npos) << obs;
  // Each satellite line: code, carrier and Doppler blank, the signal the log's.
  std::istringstream lines(obs.substr(body + 21));
  size_t observations = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("> ", 0) == 0) continue;
    ++observations;
    ASSERT_EQ(line.size(), 3u + 48u + 14u) << line;
    EXPECT_EQ(line.substr(3, 48), std::string(48, ' ')) << line;
    const auto signal = kLogSignals.find(std::atoi(line.substr(1, 2).c_str()));
    ASSERT_NE(signal, kLogSignals.end()) << line;
    EXPECT_EQ(std::atof(line.substr(51).c_str()), double(signal->second)) << line;
  }
  EXPECT_EQ(observations, epochs.size() * kLogSignals.size());
}

INSTANTIATE_TEST_SUITE_P(Sessions, RawToRinexLive,
                         ::testing::Values(Session{"static", 0.0, "0", 5.0}, Session{"static noisy", 0.0, "7", 10.0},
                                           Session{"kinematic", 4.0, "0", 5.0}),
                         [](const ::testing::TestParamInfo<Session>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) c = c == ' ' ? '_' : c;
                           return name;
                         });

}  // namespace
}  // namespace ostrel::testing
