// End to end through a real gpsd: gpsfake (gpsd's own test tool) replays an
// NMEA log that the test writes into a gpsd of its own, the receiver bridge
// reads that gpsd and plays the receiver on "GPS2:", and the real program,
// headless, runs on it. The log: a lead-in (gpsd finds the sentences), a
// drive east, a stop, the fix lost (the receiver's clock runs on 30 s), a
// 2D stretch north in which one satellite sets and another rises. Then gpsd
// goes away (its process group killed, the connection closed under the
// bridge) and starts again with a second log at another place.
// - The program has a 3D fix, raises the poor-coverage alarm when the fix
//   is lost, has a 2D fix again, and after gpsd's restart a 3D fix at the
//   second log's place; MEMORY.DAT's fix then is that place within the
//   log's precision.
// - The bridge says on standard error that gpsd was not there yet, that it
//   closed the connection, and that it reads it again, and it ends in order
//   on SIGTERM (it never crashed).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/file_wait.h"
#include "tests/support/local_port.h"
#include "tests/support/memory_dat_settings.h"

namespace ostrel {
namespace gpsd_bridge_live {

using testing::ChildProcess;

constexpr int kWaitMs = 180000;
const std::string kBridge = std::string(OSTREL_BINARY_DIR) + "/receiver_bridge";

std::string Sentence(const std::string& body) {
  unsigned x = 0;
  for (char c : body) x ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", x);
  return "$" + body + tail;
}

std::string Minutes(double deg, int degreeDigits, char positive, char negative) {
  const double a = std::fabs(deg);
  const int d = static_cast<int>(a);
  char text[32];
  std::snprintf(text, sizeof text, "%0*d%07.4f,%c", degreeDigits, d, (a - d) * 60.0, deg < 0 ? negative : positive);
  return text;
}

struct Satellite {
  int prn, elevation, azimuth, signal;
  bool used;
};

// One epoch of the log: GGA, GSA, GSV and RMC at a second of the day.
struct Epoch {
  int second;  // of the day, 12:00:00 on
  int mode;    // 1 no fix, 2 2D, 3 3D
  double lat, lon, knots, course;  // course < 0: none
  std::vector<Satellite> sky;
};

std::string Lines(const Epoch& e) {
  char time[40];  // room for any int the compiler assumes
  std::snprintf(time, sizeof time, "%02d%02d%02d.00", e.second / 3600, e.second / 60 % 60, e.second % 60);
  const bool fix = e.mode >= 2;
  const std::string where = fix ? Minutes(e.lat, 2, 'N', 'S') + "," + Minutes(e.lon, 3, 'E', 'W') : ",,,";
  std::string used;
  int count = 0;
  for (const Satellite& s : e.sky) {
    if (!s.used || !fix) continue;
    used += (used.empty() ? "" : ",") + std::to_string(s.prn);
    ++count;
  }
  for (int i = count; i < 12; ++i) used += ",";
  std::string out = Sentence("GPGGA," + std::string(time) + "," + where + (fix ? ",1," : ",0,") +
                             (count < 10 ? "0" : "") + std::to_string(count) + ",0.9," +
                             (e.mode == 3 ? "240.0,M,45.0,M,," : ",,,,,"));
  out += Sentence("GPGSA,A," + std::to_string(e.mode) + "," + used + (e.mode == 3 ? ",1.8,0.9,1.5" : ",1.8,0.9,"));
  const int pages = (static_cast<int>(e.sky.size()) + 3) / 4;
  for (int p = 0; p < pages; ++p) {
    std::string body = "GPGSV," + std::to_string(pages) + "," + std::to_string(p + 1) + "," +
                       std::to_string(e.sky.size());
    for (size_t i = size_t(p) * 4; i < e.sky.size() && i < size_t(p + 1) * 4; ++i) {
      char sat[32];
      std::snprintf(sat, sizeof sat, ",%02d,%02d,%03d,%02d", e.sky[i].prn, e.sky[i].elevation, e.sky[i].azimuth,
                    e.sky[i].signal);
      body += sat;
    }
    out += Sentence(body);
  }
  char motion[48];
  if (e.course >= 0)
    std::snprintf(motion, sizeof motion, "%.1f,%.1f", e.knots, e.course);
  else
    std::snprintf(motion, sizeof motion, "%.1f,", e.knots);
  out += Sentence("GPRMC," + std::string(time) + (fix ? ",A," : ",V,") + where + "," + motion + ",171226,,,A");
  return out;
}

// 10 m/s is 19.44 knots; a metre is 1 / 111195 degree of latitude.
constexpr double kMetreLat = 1.0 / 111195.0;

std::string FirstLog(double& lastLat, double& lastLon) {
  std::vector<Satellite> sky = {{3, 61, 85, 44, true},  {6, 42, 140, 41, true}, {9, 33, 201, 39, true},
                                {17, 70, 310, 46, true}, {28, 15, 45, 33, true}, {22, 2, 20, 0, false}};
  double lat = 45.0, lon = 16.0;
  const double metreLon = kMetreLat / std::cos(lat * 3.141592653589793 / 180.0);
  std::string log;
  int second = 12 * 3600;
  for (int i = 0; i < 6; ++i) log += Lines({second++, 3, lat, lon, 0.0, -1.0, sky});  // lead-in
  for (int i = 0; i < 8; ++i) {  // east at 10 m/s
    lon += 10.0 * metreLon;
    log += Lines({second++, 3, lat, lon, 19.44, 90.0, sky});
  }
  for (int i = 0; i < 4; ++i) log += Lines({second++, 3, lat, lon, 0.0, -1.0, sky});  // the stop
  second += 30;
  for (int i = 0; i < 3; ++i) log += Lines({second++, 1, 0, 0, 0.0, -1.0, sky});  // the fix lost
  for (int i = 0; i < 10; ++i) {  // 2D, north at 5 m/s; 28 sets, 22 rises
    sky[4].elevation = std::max(0, 15 - 3 * i);
    if (i == 3) sky.erase(sky.begin() + 4);
    sky.back().elevation = 2 + 2 * i;
    sky.back().signal = 30;
    sky.back().used = i >= 3;
    lat += 5.0 * kMetreLat;
    log += Lines({second++, 2, lat, lon, 9.72, 0.0, sky});
  }
  lastLat = lat;
  lastLon = lon;
  return log;
}

std::string SecondLog(double lat, double lon) {
  const std::vector<Satellite> sky = {{3, 61, 85, 44, true},  {6, 42, 140, 41, true}, {9, 33, 201, 39, true},
                                      {17, 70, 310, 46, true}, {22, 40, 20, 40, true}};
  std::string log;
  for (int i = 0; i < 30; ++i) log += Lines({13 * 3600 + i, 3, lat, lon, 0.0, -1.0, sky});
  return log;
}

// gpsfake with its gpsd in a process group of their own, ended together.
class FakeGpsd {
 public:
  FakeGpsd(const std::string& log, const std::string& port)
      : process_({"/bin/sh", "-c",
                  "echo $$; exec setsid gpsfake -1 -q -P " + port + " -c 0.2 '" + log + "' >/dev/null 2>&1"}) {
    pid_ = std::atoi(process_.ReadLine(30000).c_str());
  }
  ~FakeGpsd() { End(); }
  void End() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    process_.Wait();
    pid_ = 0;
  }

 private:
  ChildProcess process_;
  int pid_ = 0;
};

std::string Text(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits until the file holds the text at least `times` times.
bool WaitForText(const std::filesystem::path& file, const std::string& text, int times, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const std::string all = Text(file);
    int found = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++found;
    if (found >= times) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    testing::WaitForFile(file.parent_path() / "never", 200);
  }
}

class GpsdBridgeLive : public testing::LiveProgram {};

TEST_F(GpsdBridgeLive, ALogThroughGpsdDrivesTheProgramAndARestartOfGpsdIsSurvived) {
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kGpsFixAlarmOn, uint8_t{1}));
  double lat = 0, lon = 0;
  const std::filesystem::path first = root_.Path() / "first.nmea";
  const std::filesystem::path second = root_.Path() / "second.nmea";
  std::ofstream(first) << FirstLog(lat, lon);
  const double secondLat = -33.8688, secondLon = 151.2093;
  std::ofstream(second) << SecondLog(secondLat, secondLon);
  const std::string port = testing::FreeLocalPort();
  ASSERT_FALSE(port.empty());
  const std::filesystem::path said = root_.Path() / "bridge.txt";

  // The bridge first: gpsd is not there yet.
  ChildProcess bridge({"/bin/sh", "-c",
                       "exec '" + kBridge + "' --root '" + Dir() + "' --baud 57600 --gpsd 127.0.0.1:" + port +
                           " 2>'" + said.string() + "'"});
  ASSERT_FALSE(bridge.ReadLine(testing::kEmulatorStartMs).empty()) << "the bridge maps GPS2: to its pty";
  ASSERT_TRUE(WaitForText(said, "no gpsd at 127.0.0.1:" + port, 1, kWaitMs));

  const std::string wait = "until " + std::to_string(kWaitMs) + " ";
  const std::string script = testing::kLaterStart + "touch ready\n" + wait + "fix\n" + wait + "text 3D\nshot drive\n" +
                             wait + "text POOR GPS\nshot alarm\nkey 13\n" + wait + "fix\n" + wait +
                             "text 2D\nshot twod\ntouch lost-gpsd\n" + wait + "text 3D\nshot again\nquit\n";
  std::unique_ptr<ChildProcess> program = Start(script);
  ASSERT_TRUE(testing::WaitForFile(root_.Path() / "ready", kWaitMs));
  {
    FakeGpsd gpsd(first.string(), port);
    ASSERT_TRUE(testing::WaitForFile(root_.Path() / "lost-gpsd", kWaitMs)) << "a 2D fix after the fix lost";
  }
  EXPECT_TRUE(WaitForText(said, "closed the connection", 1, kWaitMs)) << Text(said);
  FakeGpsd restarted(second.string(), port);
  EXPECT_TRUE(WaitForText(said, "reading gpsd at 127.0.0.1:" + port, 2, kWaitMs)) << Text(said);
  // Said once for each time gpsd was away (before its start and between the
  // runs), not at every try.
  EXPECT_FALSE(WaitForText(said, "no gpsd", 3, 0)) << Text(said);
  EXPECT_EQ(program->Wait(), 0);
  restarted.End();
  bridge.Signal(SIGTERM);
  bridge.Wait();

  // The satellite page's fix mode, and the alarm's pop-up.
  const auto shows = [this](const char* shot, const char* text, gui::BuiltInFontId font) {
    return HasShot(shot) && testing::Shows(Shot(shot), testing::kWholeScreen, text, font);
  };
  EXPECT_TRUE(shows("drive", "3D", gui::BuiltInFontId::kComicSans16));
  EXPECT_TRUE(shows("alarm", "POOR GPS", gui::BuiltInFontId::kBArial16));
  EXPECT_TRUE(shows("twod", "2D", gui::BuiltInFontId::kComicSans16));
  EXPECT_FALSE(shows("twod", "POOR GPS", gui::BuiltInFontId::kBArial16));
  EXPECT_TRUE(shows("again", "3D", gui::BuiltInFontId::kComicSans16));
  const std::string report = testing::RunTool("python3 '" + std::string(OSTREL_SOURCE_DIR) +
                                              "/tests/program/memory_dat_fix.py' '" + MemoryDat().string() +
                                              "' '2026-12-17 13:00:00'");
  double storedLat = 0, storedLon = 0, height = 0, seconds = 0;
  int week = 0, fixMode = 0, expectedWeek = -1, expectedSeconds = 0;
  ASSERT_EQ(std::sscanf(report.c_str(), "%lf %lf %lf %d %lf %d %d %d", &storedLat, &storedLon, &height, &week, &seconds,
                        &fixMode, &expectedWeek, &expectedSeconds),
            8)
      << report;
  EXPECT_EQ(fixMode, 3);
  EXPECT_EQ(week, expectedWeek);
  EXPECT_NEAR(seconds, expectedSeconds, 60.0) << "a fix of the second log's minute";
  // The height above the ellipsoid (240 m and the geoid's 45 m), or none (0)
  // on the first fix after gpsd's start, which has no altitude yet: never
  // another.
  EXPECT_TRUE(std::fabs(height - 285.0) < 0.01 || height == 0.0) << height;
  // The log's precision: a ten-thousandth of a minute, about 0.2 m.
  EXPECT_NEAR(storedLat * 180.0 / 3.141592653589793, secondLat, 2e-6);
  EXPECT_NEAR(storedLon * 180.0 / 3.141592653589793, secondLon, 2e-6);

}

}  // namespace gpsd_bridge_live
}  // namespace ostrel
