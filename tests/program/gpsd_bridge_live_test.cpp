// End to end through a real gpsd: gpsfake (gpsd's own test tool) replays an
// NMEA log that the test writes into a gpsd of its own, the receiver bridge
// reads that gpsd and plays the receiver on "GPS2:", and the real program,
// headless, runs on it. The first log: a lead-in (gpsd finds the sentences),
// a drive east, a stop, the fix lost (the receiver's clock runs on 30 s), a
// 2D stretch north in which one satellite sets and another rises, then the
// receiver standing there. Then gpsd goes away (its process group killed,
// the connection closed under the bridge) and starts again with a second
// log at another place: the program's own NMEA output, recorded first from
// its PC port in a run on the receiver emulator standing there.
// - The satellite page: a 3D fix with the log's satellites where their
//   elevations and azimuths put them; the poor-coverage alarm when the fix
//   is lost, gone by itself when the fix comes back; a 2D fix with the risen
//   satellite and without the set one; after gpsd's restart a 3D fix and the
//   sky the program itself sent.
// - The position page (UTM) shows the end of the 2D stretch and then the
//   second log's place, as GeoConvert writes them; only that text proves
//   that the second log's positions arrived (the fix mode could come from
//   either log).
// - A point feature of a job logged at the second log's place, the track log
//   and MEMORY.DAT's fix lie on the logs' positions within their precision.
// - The bridge says on standard error that gpsd was not there yet, that it
//   closed the connection, and that it reads it again, and it ends in order
//   on SIGTERM (it never crashed).
// A second test gives the bridge a serial device (--device), on which it
// runs a gpsd of its own. A receiver that gives gpsd only GGA and RMC (no
// satellites, no DOPs) drives the program too, its altitude held through a
// 2D stretch. A gpsd of the test's own speaks JSON that gpsd's clients
// must survive: a mode that is no fix, a no-fix report without a time, a
// date before 2007, and gpsd gone; the program loses its fix each time.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/gnss/local_port.h"
#include "desktop/jobwrite/job_file_writer.h"
#include "geodesy/earth/geoid_height.h"
#include "platform/gui/text/builtin_fonts.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/file_wait.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"
#include "tests/support/pc_peer.h"
#include "tests/support/pty_pair.h"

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
  out += Sentence("GPRMC," + std::string(time) + (fix ? ",A," : ",V,") + where + "," + motion + ",070224,,,A");
  return out;
}

// 10 m/s is 19.44 knots; a metre is 1 / 111195 degree of latitude.
constexpr double kMetreLat = 1.0 / 111195.0;

// A place as the log writes it: minutes with four decimals.
struct Place {
  double lat, lon;
};
double Logged(double deg) {
  const double a = std::fabs(deg);
  const double d = std::floor(a);
  return std::copysign(d + std::round((a - d) * 60.0 * 1e4) / 1e4 / 60.0, deg);
}
Place LoggedPlace(double lat, double lon) { return {Logged(lat), Logged(lon)}; }

struct Log {
  std::string text;
  std::vector<Place> fixes;  // every epoch with a fix, in order
};

// The first log. It ends with the receiver standing at the 2D stretch's end
// for long enough that a slow run need not race it: the test ends the log
// once the program has shown that end.
Log FirstLog() {
  std::vector<Satellite> sky = {{3, 61, 85, 44, true},  {6, 42, 140, 41, true}, {9, 33, 201, 39, true},
                                {17, 70, 310, 46, true}, {28, 15, 45, 33, true}, {22, 2, 20, 0, false}};
  double lat = 45.0, lon = 16.0;
  const double metreLon = kMetreLat / std::cos(lat * 3.141592653589793 / 180.0);
  Log log;
  int second = 10 * 3600;  // 2024-02-07, two hours before the receiver emulator's day starts
  const auto add = [&](int mode, double knots, double course) {
    log.text += Lines({second++, mode, lat, lon, knots, course, sky});
    if (mode >= 2) log.fixes.push_back(LoggedPlace(lat, lon));
  };
  for (int i = 0; i < 6; ++i) add(3, 0.0, -1.0);  // lead-in
  for (int i = 0; i < 8; ++i) {                   // east at 10 m/s
    lon += 10.0 * metreLon;
    add(3, 19.44, 90.0);
  }
  for (int i = 0; i < 4; ++i) add(3, 0.0, -1.0);  // the stop
  second += 30;
  for (int i = 0; i < 6; ++i) add(1, 0.0, -1.0);  // the fix lost
  for (int i = 0; i < 10; ++i) {                  // 2D, north at 5 m/s; 28 sets, 22 rises
    sky[4].elevation = std::max(0, 15 - 3 * i);
    if (i == 3) sky.erase(sky.begin() + 4);
    sky.back().elevation = 2 + 2 * i;
    sky.back().signal = 30;
    sky.back().used = i >= 3;
    lat += 5.0 * kMetreLat;
    add(2, 9.72, 0.0);
  }
  for (int i = 0; i < 120; ++i) add(2, 0.0, -1.0);  // standing
  return log;
}

// gpsfake with its gpsd in a process group of their own, ended together;
// `cycle` seconds between sentences.
class FakeGpsd {
 public:
  FakeGpsd(const std::string& log, const std::string& port, const char* cycle = "0.2")
      : process_({"/bin/sh", "-c",
                  "echo $$; exec setsid gpsfake -1 -q -P " + port + " -c " + cycle + " '" + log +
                      "' >/dev/null 2>&1"}) {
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

// The track log's points in MEMORY.DAT, oldest first: a ring of 2000
// 32-byte points (seconds of week f64, latitude and longitude f32 radians,
// ...) with the newest one's slot at byte 64000 and the count at 64008.
std::vector<Place> TrackPoints(const std::filesystem::path& memoryDat) {
  const std::string all = Text(memoryDat);
  const testing::MemoryDatEntry block = testing::DirectoryEntry(testing::kTrackLogBlockId);
  std::vector<Place> points;
  if (all.size() < size_t(block.offset) + block.size) return points;
  const char* base = all.data() + block.offset;
  int16_t head = 0, count = 0;
  std::memcpy(&head, base + 64000, 2);
  std::memcpy(&count, base + 64008, 2);
  if (head < 0 || head >= 2000 || count < 0 || count > 2000) return points;
  for (int back = count - 1; back >= 0; --back) {
    const int slot = (head - back + 2000) % 2000;
    float lat = 0, lon = 0;
    std::memcpy(&lat, base + slot * 32 + 8, 4);
    std::memcpy(&lon, base + slot * 32 + 12, 4);
    points.push_back({lat * 180.0 / 3.141592653589793, lon * 180.0 / 3.141592653589793});
  }
  return points;
}

// Metres between two nearby places.
double Metres(const Place& a, const Place& b) {
  const double north = (a.lat - b.lat) / kMetreLat;
  const double east = (a.lon - b.lon) / kMetreLat * std::cos(a.lat * 3.141592653589793 / 180.0);
  return std::hypot(north, east);
}

struct SkyEntry {
  std::string prn;
  int elevation, azimuth;
};

// The satellites of the last GSV group of an NMEA text that the sky plot
// places (elevation and azimuth given and not 0).
std::vector<SkyEntry> LastSky(const std::string& nmea) {
  std::vector<SkyEntry> sky;
  std::istringstream lines(nmea);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("$GPGSV,", 0) != 0) continue;
    line = line.substr(0, line.find('*'));
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, ',');) fields.push_back(field);
    if (fields.size() > 2 && fields[2] == "1") sky.clear();
    for (size_t i = 4; i + 2 < fields.size(); i += 4) {
      const int elevation = std::atoi(fields[i + 1].c_str()), azimuth = std::atoi(fields[i + 2].c_str());
      if (elevation > 0 && azimuth > 0) sky.push_back({fields[i], elevation, azimuth});
    }
  }
  return sky;
}

class GpsdBridgeLive : public testing::LiveProgram {
 protected:
  // The program's own NMEA output, as a PC on its port gets it: a run on the
  // receiver emulator standing at the place, the PC port on a pty, the
  // output switched on from there ("$PZTLCMD,NMEAON"); everything the port
  // sent from the first output with a fix through the end of the `ticks`th.
  std::string RecordNmeaOutput(const Place& at, int ticks) {
    testing::PtyPair pty;
    const std::string registry = root_.ReadFile("registry.txt");
    EXPECT_TRUE(pty.Ok() && MapPcPort(pty.SlavePath()));
    char lat[32], lon[32];
    std::snprintf(lat, sizeof lat, "%.10f", at.lat);
    std::snprintf(lon, sizeof lon, "%.10f", at.lon);
    ChildProcess emulator({testing::kEmulator, "--root", Dir(), "--baud", "57600", "--lat", lat, "--lon", lon,
                           "--speed", "0"});
    EXPECT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
    // The run lasts until the test ends it; the wait is only its upper bound.
    std::unique_ptr<ChildProcess> program =
        Start(testing::kLaterStart + "until " + std::to_string(kWaitMs) + " fix\nwait 600000\n");
    testing::PcPeer pc(pty);
    std::string recorded;
    int fixes = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
      if (recorded.empty()) pc.SendSentence("PZTLCMD,NMEAON");  // again until the port is served
      const std::optional<std::string> line = pc.ReadLine(2000);
      if (!line) continue;
      // An output starts with GLL (and its satellites and status may come
      // in any order after it).
      const bool starts = line->rfind("$GPGLL,", 0) == 0;
      if (recorded.empty() && !(starts && line->find(",A*") != std::string::npos)) continue;
      if (starts && fixes == ticks) break;
      recorded += *line + "\r\n";
      if (line->rfind("$GPGGA,", 0) == 0 && line->find(",1,") != std::string::npos) ++fixes;
    }
    program->Signal(SIGTERM);
    EXPECT_EQ(program->Wait(), 0);
    emulator.Signal(SIGTERM);
    emulator.Wait();
    // The port's name goes with the pty: the next pty opened (the bridge's)
    // may get it.
    root_.WriteFile("registry.txt", registry);
    EXPECT_EQ(fixes, ticks) << recorded;
    return recorded;
  }
};

TEST_F(GpsdBridgeLive, ALogThroughGpsdDrivesTheProgramAndARestartOfGpsdIsSurvived) {
  // The second log first: recorded from the program's own output.
  const Place secondPlace = LoggedPlace(-33.8688, 151.2093);
  const std::string secondLog = RecordNmeaOutput(secondPlace, 10);
  const std::vector<SkyEntry> secondSky = LastSky(secondLog);
  ASSERT_FALSE(secondSky.empty()) << secondLog;

  ASSERT_EQ(ChildProcess({testing::kMakeDemoRoot, "--job", "ROADS", Dir()}, false).Wait(), 0);
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kGpsFixAlarmOn, uint8_t{1}));
  // The satellite page and the position page in UTM; a track point every
  // 10 m; a job position every second.
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kNavPageMask, uint16_t{0x30}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kNavPageIndex, int32_t{0}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kPrimaryGridType, int32_t{1}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kPrimaryDatum, int16_t{0}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kTrackMode, int32_t{2}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kLogTimeInterval, int16_t{1}));

  const Log firstLog = FirstLog();
  const Place firstEnd = firstLog.fixes.back();
  const std::filesystem::path first = root_.Path() / "first.nmea";
  const std::filesystem::path second = root_.Path() / "second.nmea";
  std::ofstream(first) << firstLog.text;
  std::ofstream(second) << secondLog;
  const testing::UtmLines firstEndUtm = testing::UtmLinesByGeoConvert(firstEnd.lat, firstEnd.lon);
  const testing::UtmLines secondUtm = testing::UtmLinesByGeoConvert(secondPlace.lat, secondPlace.lon);
  const std::string port = desktop::FreeLocalPort();
  ASSERT_FALSE(port.empty());
  const std::filesystem::path said = root_.Path() / "bridge.txt";

  // The bridge first: gpsd is not there yet.
  ChildProcess bridge({"/bin/sh", "-c",
                       "exec '" + kBridge + "' --root '" + Dir() + "' --baud 57600 --gpsd 127.0.0.1:" + port +
                           " 2>'" + said.string() + "'"});
  ASSERT_FALSE(bridge.ReadLine(testing::kEmulatorStartMs).empty()) << "the bridge maps GPS2: to its pty";
  ASSERT_TRUE(WaitForText(said, "no gpsd at 127.0.0.1:" + port, 1, kWaitMs));

  // NAV (keypad *) steps between the two pages; keypad / opens the New
  // Feature list, whose first row is the street light, a point.
  const std::string wait = "until " + std::to_string(kWaitMs) + " ";
  const std::string shown = wait + "step\n" + wait + "drawn\n";
  // The point counts only positions timed after its start by the
  // handheld's clock, which the receiver's epochs set: three seconds on
  // the point take in at least one whatever the pace.
  std::string onPoint;
  for (const char* shown : {"00", "01", "02"}) onPoint += wait + "not text Time on Point: 00:00:" + shown + "\n";
  const std::string script =
      testing::kLaterStart + "touch ready\n" + wait + "fix\n" + wait + "text 3D\n" + shown + "shot drive\n" + wait +
      "text POOR GPS\nshot alarm\n" + wait + "not text POOR GPS\n" + wait + "text 2D\nshot twod\nkey 0x6A\n" + wait +
      "text " + firstEndUtm.line2 + "\n" + shown + "shot twodend\nkey 0x6A\n" + wait + "text 2D\n" + shown +
      "shot risen\ntouch lost-gpsd\nkey 0x6A\n" + wait + "text " + secondUtm.line2 + "\n" + shown +
      "shot position\nkey 0x6A\n" + wait + "text 3D\n" + shown + "shot again\nkey 0x6F\n" + wait +
      "text New Feature\nkey 13\n" + wait + "text Time on Point:\n" + onPoint + shown + "shot point\ntap 178 294\n" +
      wait + "not text Time on Point:\n" + wait + "drawn\nquit\n";
  std::unique_ptr<ChildProcess> program = Start(script);
  ASSERT_TRUE(testing::WaitForFile(root_.Path() / "ready", kWaitMs));
  {
    FakeGpsd gpsd(first.string(), port);
    ASSERT_TRUE(testing::WaitForFile(root_.Path() / "lost-gpsd", kWaitMs)) << "the first log's end shown";
  }
  EXPECT_TRUE(WaitForText(said, "closed the connection", 1, kWaitMs)) << Text(said);
  // The recorded log has an epoch every 2 s of its time; fed slower, its
  // few epochs last as long as a slow run needs to look at them and to log
  // a point.
  FakeGpsd restarted(second.string(), port, "1");
  EXPECT_TRUE(WaitForText(said, "reading gpsd at 127.0.0.1:" + port, 2, kWaitMs)) << Text(said);
  // Said once for each time gpsd was away (before its start and between the
  // runs), not at every try.
  EXPECT_FALSE(WaitForText(said, "no gpsd", 3, 0)) << Text(said);
  EXPECT_EQ(program->Wait(), 0);
  restarted.End();
  bridge.Signal(SIGTERM);
  bridge.Wait();

  // The satellite page: the fix mode, the satellites in the sky plot.
  const auto shows = [this](const char* shot, const gui::GuiRect& area, const std::string& text,
                            gui::BuiltInFontId font) {
    return HasShot(shot) && testing::Shows(Shot(shot), area, text, font);
  };
  using gui::BuiltInFontId;
  const auto inSky = [&](const char* shot, const char* prn, int elevation, int azimuth) {
    return shows(shot, testing::SkyLabelArea(prn, elevation, azimuth), prn, BuiltInFontId::kBArial16);
  };
  const gui::GuiRect sky(0, 0, 239, 175);
  EXPECT_TRUE(shows("drive", testing::kWholeScreen, "3D", BuiltInFontId::kComicSans16));
  EXPECT_TRUE(inSky("drive", "17", 70, 310));
  EXPECT_TRUE(inSky("drive", "28", 15, 45)) << "the satellite that sets, still up";
  EXPECT_TRUE(inSky("drive", "22", 2, 20)) << "the satellite that rises, on the horizon";
  EXPECT_TRUE(shows("alarm", testing::kWholeScreen, "POOR GPS", BuiltInFontId::kBArial16));
  EXPECT_TRUE(shows("twod", testing::kWholeScreen, "2D", BuiltInFontId::kComicSans16));
  EXPECT_FALSE(shows("twod", testing::kWholeScreen, "POOR GPS", BuiltInFontId::kBArial16)) << "gone by itself";
  EXPECT_TRUE(inSky("risen", "22", 20, 20));
  EXPECT_FALSE(shows("risen", sky, "28", BuiltInFontId::kBArial16)) << "set";
  EXPECT_TRUE(shows("again", testing::kWholeScreen, "3D", BuiltInFontId::kComicSans16));
  for (const SkyEntry& satellite : secondSky)
    EXPECT_TRUE(inSky("again", satellite.prn.c_str(), satellite.elevation, satellite.azimuth)) << satellite.prn;

  // The position page: the first log's end, then the second log's place.
  const gui::GuiRect top(0, 0, 239, 110);
  EXPECT_TRUE(shows("twodend", top, firstEndUtm.line1, BuiltInFontId::kBArial19)) << firstEndUtm.line1;
  EXPECT_TRUE(shows("twodend", top, firstEndUtm.line2, BuiltInFontId::kBArial19)) << firstEndUtm.line2;
  EXPECT_TRUE(shows("position", top, secondUtm.line1, BuiltInFontId::kBArial19)) << secondUtm.line1;
  EXPECT_TRUE(shows("position", top, secondUtm.line2, BuiltInFontId::kBArial19)) << secondUtm.line2;

  // MEMORY.DAT's fix: the second log's place and time (the emulator's day
  // starts at GPS week 2300, 302400 s).
  const std::string report = testing::RunTool("python3 '" + std::string(OSTREL_SOURCE_DIR) +
                                              "/tests/program/memory_dat_fix.py' '" + MemoryDat().string() +
                                              "' '2024-02-07 11:59:42'");
  double storedLat = 0, storedLon = 0, height = 0, seconds = 0;
  int week = 0, fixMode = 0, expectedWeek = -1, expectedSeconds = 0;
  ASSERT_EQ(std::sscanf(report.c_str(), "%lf %lf %lf %d %lf %d %d %d", &storedLat, &storedLon, &height, &week, &seconds,
                        &fixMode, &expectedWeek, &expectedSeconds),
            8)
      << report;
  EXPECT_EQ(fixMode, 3);
  EXPECT_EQ(week, expectedWeek);
  EXPECT_GE(seconds, expectedSeconds) << "a fix of the second log";
  EXPECT_LT(seconds, expectedSeconds + 600);
  // The height above the ellipsoid: the emulator's 545.4 m, which the
  // program wrote above its geoid in whole metres and gpsd put back on its
  // own geoid; or none (0) on the first fix after gpsd's start, which has no
  // altitude yet: never another.
  EXPECT_TRUE(std::fabs(height - 545.4) < 3.0 || height == 0.0) << height;
  // The log's precision: a ten-thousandth of a minute, about 0.2 m.
  EXPECT_NEAR(storedLat * 180.0 / 3.141592653589793, secondPlace.lat, 2e-6);
  EXPECT_NEAR(storedLon * 180.0 / 3.141592653589793, secondPlace.lon, 2e-6);

  // The track log: every point one of the logs' fixes (within the float's
  // half metre), through the stop, the 2D stretch's end and the second
  // place, in that order.
  const std::vector<Place> track = TrackPoints(MemoryDat());
  std::vector<Place> logged = firstLog.fixes;
  logged.push_back(secondPlace);
  size_t reached = 0;  // of the three marks
  const Place marks[] = {firstLog.fixes[17], firstEnd, secondPlace};
  for (const Place& point : track) {
    double nearest = 1e9;
    for (const Place& fix : logged) nearest = std::min(nearest, Metres(point, fix));
    EXPECT_LT(nearest, 0.5) << point.lat << " " << point.lon;
    if (reached < 3 && Metres(point, marks[reached]) < 0.5) ++reached;
  }
  EXPECT_EQ(reached, 3u) << track.size() << " track points";

  // The street light: one point at the second log's place, in the job's
  // units of 1e-5 degree (latitude counted southwards).
  const jobwrite::JobFileDump dump = jobwrite::JobFileDump::Parse(root_.ReadFile("DaVadero/ROADS.QVJ"));
  ASSERT_TRUE(dump.complete);
  std::vector<std::array<int64_t, 2>> points;
  for (const jobwrite::DumpedRecord& record : dump.records)
    if (record.type == 20)
      points.push_back({std::get<int64_t>(record.fields[0]), std::get<int64_t>(record.fields[1])});
  ASSERT_EQ(points.size(), 1u);
  EXPECT_NEAR(double(points[0][0]), secondPlace.lon * 1e5, 1.0);
  EXPECT_NEAR(double(points[0][1]), -secondPlace.lat * 1e5, 1.0);
}

// The processes whose command line names the gpsd program and the path.
std::vector<pid_t> GpsdsOn(const std::string& path) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string line = Text(entry.path() / "cmdline");
    std::replace(line.begin(), line.end(), '\0', ' ');
    if (line.find("gpsd ") != std::string::npos && line.find(" " + path + " ") != std::string::npos)
      found.push_back(pid_t(std::atoi(name.c_str())));
  }
  return found;
}

// The bridge with --device starts a gpsd of its own on a serial device, a
// pty whose far end the test plays: an epoch of NMEA every 200 ms, each a
// second later (the receiver's rhythm, not a wait; what gpsd writes to the
// receiver is read and dropped). The program shows the place; the bridge's
// gpsd reads that pty and only that, and ends with the bridge.
TEST_F(GpsdBridgeLive, OnADeviceTheBridgeRunsItsOwnGpsdAndEndsIt) {
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kNavPageMask, uint16_t{0x30}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kNavPageIndex, int32_t{0}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kPrimaryGridType, int32_t{1}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kPrimaryDatum, int16_t{0}));
  testing::PtyPair device;
  ASSERT_TRUE(device.Ok());
  ASSERT_EQ(fcntl(device.Master(), F_SETFL, fcntl(device.Master(), F_GETFL) | O_NONBLOCK), 0);
  const Place place = LoggedPlace(47.31, 8.52);
  const testing::UtmLines utm = testing::UtmLinesByGeoConvert(place.lat, place.lon);
  const std::vector<Satellite> sky = {{5, 50, 100, 42, true}, {12, 35, 220, 40, true}, {19, 65, 300, 45, true},
                                      {24, 20, 160, 36, true}, {31, 40, 30, 41, true}};
  std::atomic<bool> stop{false};
  std::thread receiver([&] {
    for (int second = 9 * 3600; !stop; ++second) {
      device.Send(Lines({second, 3, place.lat, place.lon, 0.0, -1.0, sky}));  // a full line drops the epoch
      device.Receive(1 << 16, 200);
    }
  });
  ChildProcess bridge({kBridge, "--root", Dir(), "--baud", "57600", "--device", device.SlavePath()});
  const bool mapped = !bridge.ReadLine(testing::kEmulatorStartMs).empty();
  const std::vector<pid_t> running = GpsdsOn(device.SlavePath());
  int exitCode = -1;
  if (mapped) {
    const std::string wait = "until " + std::to_string(kWaitMs) + " ";
    exitCode = Run(testing::kLaterStart + wait + "fix\nkey 0x6A\n" + wait + "text " + utm.line2 + "\n" + wait +
                   "step\n" + wait + "drawn\nshot place\nquit\n");
  }
  bridge.Signal(SIGTERM);
  bridge.Wait();
  const std::vector<pid_t> left = GpsdsOn(device.SlavePath());
  for (const pid_t pid : left) kill(pid, SIGKILL);  // a gpsd the bridge left behind
  stop = true;
  receiver.join();

  ASSERT_TRUE(mapped) << "the bridge maps GPS2: to its pty";
  EXPECT_EQ(running.size(), 1u) << "one gpsd on the device, the bridge's";
  EXPECT_EQ(exitCode, 0);
  const gui::GuiRect top(0, 0, 239, 110);
  ASSERT_TRUE(HasShot("place"));
  EXPECT_TRUE(testing::Shows(Shot("place"), top, utm.line1, gui::BuiltInFontId::kBArial19)) << utm.line1;
  EXPECT_TRUE(testing::Shows(Shot("place"), top, utm.line2, gui::BuiltInFontId::kBArial19)) << utm.line2;
  EXPECT_TRUE(left.empty()) << "the bridge's gpsd ended with it";
}


// The tool as a user meets it: --help says what it reads and writes (exit
// 0); a wrong option is named with the usage (exit 2).
TEST(GpsdBridgeTool, HelpSaysWhatItReadsAndWrites) {
  // Blank lines squeezed: the child's reading ends at an empty line.
  ChildProcess help({"/bin/bash", "-c", "set -o pipefail; '" + kBridge + "' --help | tr -s '\\n'"});
  std::string text;
  for (const std::string& line : help.Lines(60000)) text += line + "\n";
  EXPECT_EQ(help.Wait(), 0);
  for (const char* said : {"usage: receiver_bridge", "Reads:", "gpsd", "--device", "Writes:", "pseudo-terminal",
                           "registry.txt", "standard error"})
    EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;
  ChildProcess wrong({"/bin/sh", "-c", "exec '" + kBridge + "' --gpsd nowhere 2>&1"});
  text.clear();
  for (const std::string& line : wrong.Lines(60000)) text += line + "\n";
  EXPECT_EQ(wrong.Wait(), 2);
  EXPECT_NE(text.find("--gpsd nowhere is not HOST:PORT"), std::string::npos) << text;
}

// A receiver that gives gpsd only GGA and RMC (as gpsd's own Trimble RTK
// recording): no SKY report, so no satellite and no DOP; gpsd's first 3D
// epochs after the altitude went have none either, then 2D. The program
// has its fix, the satellite page lists nothing made up, and through the 2D
// stretch the position page shows the altitude of the last 3D fix, not the
// ellipsoid's zero above the geoid.
TEST_F(GpsdBridgeLive, OnlyGgaAndRmcGiveAFixAndA2dFixHoldsTheAltitude) {
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kNavPageMask, uint16_t{0x30}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kNavPageIndex, int32_t{0}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kPrimaryGridType, int32_t{1}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kPrimaryDatum, int16_t{0}));
  constexpr double kAltitude = 1140.0, kSeparation = 45.0;  // 3740 ft above the log's geoid
  double lat = 45.0;
  const double lon = 16.0;
  std::string log;
  unsigned second = 12 * 3600;
  const auto add = [&](bool altitude, double knots) {
    char time[16];
    std::snprintf(time, sizeof time, "%02u%02u%02u.00", second / 3600, second / 60 % 60, second % 60);
    ++second;
    const std::string where = Minutes(lat, 2, 'N', 'S') + "," + Minutes(lon, 3, 'E', 'W');
    char height[40];
    std::snprintf(height, sizeof height, altitude ? "%.1f,M,%.1f,M" : ",M,%.1f,M", altitude ? kAltitude : kSeparation,
                  kSeparation);
    log += Sentence("GPGGA," + std::string(time) + "," + where + ",1,07,1.1," + height + ",,");
    char motion[32];
    std::snprintf(motion, sizeof motion, knots > 0 ? "%.2f,0.0" : "%.2f,", knots);
    log += Sentence("GPRMC," + std::string(time) + ",A," + where + "," + motion + ",070224,,,A");
  };
  for (int i = 0; i < 8; ++i) add(true, 0.0);  // 3D, standing
  for (int i = 0; i < 10; ++i) {                // north at 5 m/s without an altitude
    lat += 5.0 * kMetreLat;
    add(false, 9.72);
  }
  for (int i = 0; i < 600; ++i) add(false, 0.0);  // standing: the test ends the log
  const Place end = LoggedPlace(lat, lon);
  const testing::UtmLines endUtm = testing::UtmLinesByGeoConvert(end.lat, end.lon);
  // What the position page shows: the height above the ellipsoid less the
  // program's geoid, in feet; the held 3D height, never 0 less the geoid.
  const double geoid = GeoidHeight(end.lat / 57.29577951308232, end.lon / 57.29577951308232);
  const std::string held = std::to_string(std::lround((kAltitude + kSeparation - geoid) / 0.3048));
  const std::string fromZero = std::to_string(std::lround(-geoid / 0.3048));
  ASSERT_EQ(endUtm.line1.find(held) == std::string::npos && endUtm.line2.find(held) == std::string::npos, true);
  const std::filesystem::path file = root_.Path() / "gga-rmc.nmea";
  std::ofstream(file) << log;
  const std::string port = desktop::FreeLocalPort();
  ASSERT_FALSE(port.empty());
  ChildProcess bridge({kBridge, "--root", Dir(), "--baud", "57600", "--gpsd", "127.0.0.1:" + port});
  ASSERT_FALSE(bridge.ReadLine(testing::kEmulatorStartMs).empty()) << "the bridge maps GPS2: to its pty";
  const std::string wait = "until " + std::to_string(kWaitMs) + " ";
  std::unique_ptr<ChildProcess> program =
      Start(testing::kLaterStart + "touch ready\n" + wait + "fix\ntouch fixed\nkey 0x6A\n" + wait + "text " +
            endUtm.line2 + "\n" + wait + "step\n" + wait + "drawn\nshot twod\ntouch seen\nquit\n");
  ASSERT_TRUE(testing::WaitForFile(root_.Path() / "ready", kWaitMs));
  {
    FakeGpsd gpsd(file.string(), port);
    testing::WaitForFile(root_.Path() / "seen", kWaitMs);
  }
  const int code = program->Wait();
  bridge.Signal(SIGTERM);
  bridge.Wait();
  EXPECT_TRUE(std::filesystem::exists(root_.Path() / "fixed")) << "a fix from GGA and RMC alone";
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(HasShot("twod"));
  const gui::GuiRect top(0, 0, 239, 110);
  EXPECT_TRUE(testing::Shows(Shot("twod"), top, endUtm.line2, gui::BuiltInFontId::kBArial19)) << endUtm.line2;
  bool shown = false, zeroShown = false;
  for (int font = 0; font < gui::kNamedFontSlotCount; ++font) {
    shown = shown || testing::Shows(Shot("twod"), top, held, gui::BuiltInFontId(font));
    zeroShown = zeroShown || testing::Shows(Shot("twod"), top, fromZero, gui::BuiltInFontId(font));
  }
  EXPECT_TRUE(shown) << held << " ft, the last 3D fix's altitude";
  EXPECT_FALSE(zeroShown) << fromZero << " ft, the ellipsoid's 0 above the geoid";
}

// A receiver that gives gpsd GGA and RMC without ever an altitude (as
// gpsd's Saab R4 recording): gpsd's 2D fix has no height and no DOP. The
// program shows what the receiver gave: a 2D fix, and no height on the
// position page (not the ellipsoid's 0 above the geoid, -155 ft there).
TEST_F(GpsdBridgeLive, AReceiverWithoutAnAltitudeShowsA2dFixAndNoHeight) {
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kNavPageMask, uint16_t{0x30}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kNavPageIndex, int32_t{0}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kPrimaryGridType, int32_t{1}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kPrimaryDatum, int16_t{0}));
  const Place place = LoggedPlace(45.0, 16.0);
  std::string log;
  for (int second = 12 * 3600; second < 12 * 3600 + 600; ++second) {  // the test ends the log
    char time[16];
    std::snprintf(time, sizeof time, "%02d%02d%02d.00", second / 3600, second / 60 % 60, second % 60);
    const std::string where = Minutes(place.lat, 2, 'N', 'S') + "," + Minutes(place.lon, 3, 'E', 'W');
    log += Sentence("GPGGA," + std::string(time) + "," + where + ",1,06,,,M,,M,,");
    log += Sentence("GPRMC," + std::string(time) + ",A," + where + ",0.00,,070224,,,A");
  }
  const testing::UtmLines utm = testing::UtmLinesByGeoConvert(place.lat, place.lon);
  const double geoid = GeoidHeight(place.lat / 57.29577951308232, place.lon / 57.29577951308232);
  const std::string fromZero = std::to_string(std::lround(-geoid / 0.3048));
  const std::filesystem::path file = root_.Path() / "no-altitude.nmea";
  std::ofstream(file) << log;
  const std::string port = desktop::FreeLocalPort();
  ASSERT_FALSE(port.empty());
  ChildProcess bridge({kBridge, "--root", Dir(), "--baud", "57600", "--gpsd", "127.0.0.1:" + port});
  ASSERT_FALSE(bridge.ReadLine(testing::kEmulatorStartMs).empty()) << "the bridge maps GPS2: to its pty";
  const std::string wait = "until " + std::to_string(kWaitMs) + " ";
  const std::string shown = wait + "step\n" + wait + "drawn\n";
  std::unique_ptr<ChildProcess> program =
      Start(testing::kLaterStart + "touch ready\n" + wait + "fix\n" + wait + "text 2D\n" + shown + "shot sky\nkey 0x6A\n" +
            wait + "text " + utm.line2 + "\n" + shown + "shot position\ntouch seen\nquit\n");
  ASSERT_TRUE(testing::WaitForFile(root_.Path() / "ready", kWaitMs));
  {
    FakeGpsd gpsd(file.string(), port);
    testing::WaitForFile(root_.Path() / "seen", kWaitMs);
  }
  EXPECT_EQ(program->Wait(), 0);
  bridge.Signal(SIGTERM);
  bridge.Wait();
  ASSERT_TRUE(HasShot("sky") && HasShot("position"));
  const gui::GuiFont* large = gui::BuiltInFont(gui::BuiltInFontId::kComicSans16);
  const gui::GuiRect mode(180, 17 - large->height / 2, 239, 17 + large->height);
  EXPECT_TRUE(testing::Shows(Shot("sky"), mode, "2D", gui::BuiltInFontId::kComicSans16));
  EXPECT_FALSE(testing::Shows(Shot("sky"), mode, "3D", gui::BuiltInFontId::kComicSans16));
  const gui::GuiRect top(0, 0, 239, 110);
  EXPECT_TRUE(testing::Shows(Shot("position"), top, utm.line2, gui::BuiltInFontId::kBArial19)) << utm.line2;
  bool dashes = false, zeroShown = false;
  for (int font = 0; font < gui::kNamedFontSlotCount; ++font) {
    dashes = dashes || testing::Shows(Shot("position"), top, "- - - -", gui::BuiltInFontId(font));
    zeroShown = zeroShown || testing::Shows(Shot("position"), top, fromZero, gui::BuiltInFontId(font));
  }
  EXPECT_TRUE(dashes) << "no height";
  EXPECT_FALSE(zeroShown) << fromZero << " ft, the ellipsoid's 0 above the geoid";
}

// A gpsd of the test's own on a local port: JSON reports as gpsd writes
// them, every 200 ms (each a second later by its time), by stage; "gone"
// closes the connection and the port.
class JsonGpsd {
 public:
  // kOneWithoutDirection: PRN 28 without its azimuth and PRN 9 below the
  // horizon; kNoDirections: no satellite with its elevation or azimuth (as
  // a Javad GREIS receiver reports them through gpsd).
  enum Stage { kFix, kModeSeven, kNoFixUntimed, kEarlyDate, kGone, kOneWithoutDirection, kNoDirections };

  explicit JsonGpsd(int port, Stage first = kFix) : stage_(first) {
    // Close-on-exec: a program the test starts must not hold the ends open.
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ok_ = bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener_, 4) == 0;
    thread_ = std::thread([this] { Serve(); });
  }
  ~JsonGpsd() {
    stop_ = true;
    thread_.join();
    if (client_ >= 0) close(client_);
    if (listener_ >= 0) close(listener_);
  }
  bool Ok() const { return ok_; }
  void Set(Stage stage) { stage_ = stage; }

 private:
  static std::string Time(double unix) {
    const time_t whole = time_t(unix);
    tm t{};
    gmtime_r(&whole, &t);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &t);
    return text;
  }

  std::string Reports() {
    const std::string time = Time(now_);
    now_ += 1.0;
    const std::string sky =
        "{\"class\":\"SKY\",\"device\":\"/dev/fake\",\"pdop\":1.8,\"hdop\":0.9,\"vdop\":1.5,\"satellites\":["
        "{\"PRN\":3,\"el\":61,\"az\":85,\"ss\":44,\"used\":true},{\"PRN\":6,\"el\":42,\"az\":140,\"ss\":41,\"used\":true},"
        "{\"PRN\":9,\"el\":33,\"az\":201,\"ss\":39,\"used\":true},{\"PRN\":17,\"el\":70,\"az\":310,\"ss\":46,\"used\":true},"
        "{\"PRN\":28,\"el\":15,\"az\":45,\"ss\":33,\"used\":true}]}\r\n";
    const std::string at = ",\"lat\":47.31,\"lon\":8.52,\"altHAE\":500.0,\"speed\":0.0}\r\n";
    const std::string dops = "{\"class\":\"SKY\",\"device\":\"/dev/fake\",\"pdop\":1.8,\"hdop\":0.9,\"vdop\":1.5,";
    const std::string tpv = "{\"class\":\"TPV\",\"device\":\"/dev/fake\",\"mode\":3,\"time\":\"" + time + "\"" + at;
    switch (stage_.load()) {
      case kOneWithoutDirection:
        return dops +
               "\"satellites\":["
               "{\"PRN\":3,\"el\":61,\"az\":85,\"ss\":44,\"used\":true},{\"PRN\":6,\"el\":42,\"az\":140,\"ss\":41,\"used\":true},"
               "{\"PRN\":9,\"el\":-2,\"az\":201,\"ss\":39,\"used\":true},{\"PRN\":17,\"el\":70,\"az\":310,\"ss\":46,\"used\":true},"
               "{\"PRN\":28,\"el\":15,\"ss\":33,\"used\":true}]}\r\n" +
               tpv;
      case kNoDirections:
        return dops +
               "\"satellites\":["
               "{\"PRN\":3,\"ss\":44,\"used\":true},{\"PRN\":6,\"ss\":41,\"used\":true},"
               "{\"PRN\":9,\"ss\":39,\"used\":true},{\"PRN\":17,\"ss\":46,\"used\":true},"
               "{\"PRN\":28,\"ss\":33,\"used\":true}]}\r\n" +
               tpv;
      case kFix:
        return sky + "{\"class\":\"TPV\",\"device\":\"/dev/fake\",\"mode\":3,\"time\":\"" + time + "\"" + at;
      case kModeSeven:
        return sky + "{\"class\":\"TPV\",\"device\":\"/dev/fake\",\"mode\":7,\"time\":\"" + time + "\"" + at;
      case kNoFixUntimed:
        return "{\"class\":\"TPV\",\"device\":\"/dev/fake\",\"mode\":1}\r\n";
      case kEarlyDate:
        return sky + "{\"class\":\"TPV\",\"device\":\"/dev/fake\",\"mode\":3,\"time\":\"2006-02-07T12:00:00.000Z\"" + at;
      case kGone:
        break;
    }
    return {};
  }

  void Serve() {
    const auto next = [] { return std::chrono::steady_clock::now() + std::chrono::milliseconds(200); };
    auto due = next();
    while (!stop_) {
      if (stage_ == kGone) {
        // The port first: the bridge's next try is refused.
        if (listener_ >= 0) close(listener_), listener_ = -1;
        if (client_ >= 0) close(client_), client_ = -1;
      }
      pollfd fd{client_ >= 0 ? client_ : listener_, POLLIN, 0};
      if (fd.fd < 0) {
        poll(nullptr, 0, 50);
        continue;
      }
      poll(&fd, 1, 50);
      if (client_ < 0 && (fd.revents & POLLIN)) {
        client_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        Write("{\"class\":\"VERSION\",\"release\":\"3.22\",\"rev\":\"3.22\",\"proto_major\":3,\"proto_minor\":14}\r\n");
      } else if (client_ >= 0 && (fd.revents & POLLIN)) {
        char dropped[512];
        if (read(client_, dropped, sizeof dropped) <= 0) close(client_), client_ = -1;  // its ?WATCH
      }
      if (client_ >= 0 && std::chrono::steady_clock::now() >= due) {
        Write(Reports());
        due = next();
      }
    }
  }

  void Write(const std::string& text) {
    if (client_ >= 0 && send(client_, text.data(), text.size(), MSG_NOSIGNAL) != ssize_t(text.size()))
      close(client_), client_ = -1;
  }

  int listener_ = -1;
  int client_ = -1;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<Stage> stage_{kFix};
  // The reports' time: now, a second on at each (the clock the program
  // sets from them and its fixes' age run alike).
  double now_ = double(time(nullptr));
  std::thread thread_;
};

// What gpsd's clients must survive, through the bridge to the program: a
// TPV of mode 7 is no fix; a no-fix TPV without a time, and gpsd gone, are
// the fix lost (the bridge sends the receiver's empty position); a date
// before 2007 is said, as the program takes none. Each time the program's
// fix comes back first.
TEST_F(GpsdBridgeLive, WhatGpsdReportsAsNoFixOrItsAbsenceLosesTheFix) {
  const std::string port = desktop::FreeLocalPort();
  ASSERT_FALSE(port.empty());
  JsonGpsd gpsd(std::atoi(port.c_str()));
  ASSERT_TRUE(gpsd.Ok());
  const std::filesystem::path said = root_.Path() / "bridge.txt";
  ChildProcess bridge({"/bin/sh", "-c",
                       "exec '" + kBridge + "' --root '" + Dir() + "' --baud 57600 --gpsd 127.0.0.1:" + port +
                           " 2>'" + said.string() + "'"});
  ASSERT_FALSE(bridge.ReadLine(testing::kEmulatorStartMs).empty()) << "the bridge maps GPS2: to its pty";
  // The satellite page shows the fix's satellites, and none once it is
  // lost (a wait that ends without its condition goes on all the same: the
  // page tells).
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kNavPageMask, uint16_t{0x30}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kNavPageIndex, int32_t{0}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kGpsFixAlarmOn, uint8_t{1}));
  const std::string wait = "until " + std::to_string(kWaitMs) + " ";
  const std::string shown = wait + "step\n" + wait + "drawn\n";
  std::string script = testing::kLaterStart;
  const char* stages[] = {"seven", "untimed", "gone"};
  for (const std::string stage : stages)
    script += wait + "fix\n" + wait + "text 3D\n" + shown + "shot " + stage + "-fixed\ntouch " + stage + "-fixed\n" + wait +
              "not fix\n" + shown + "shot " + stage + "-lost\ntouch " + stage + "-lost\n";
  // gpsd gone for good: the last fix grows old, and the poor-coverage
  // alarm comes as with any receiver that has lost its sky.
  script += wait + "text POOR GPS\n" + shown + "shot alarm\n";
  std::unique_ptr<ChildProcess> program = Start(script + "quit\n");
  const JsonGpsd::Stage lose[] = {JsonGpsd::kModeSeven, JsonGpsd::kNoFixUntimed, JsonGpsd::kGone};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(stages[i]);
    ASSERT_TRUE(testing::WaitForFile(root_.Path() / (std::string(stages[i]) + "-fixed"), kWaitMs));
    gpsd.Set(lose[i]);
    EXPECT_TRUE(testing::WaitForFile(root_.Path() / (std::string(stages[i]) + "-lost"), kWaitMs))
        << "the fix lost\n" << Text(said);
    if (i == 0) {
      // Between the losses: a date the program takes for none, said once.
      gpsd.Set(JsonGpsd::kEarlyDate);
      EXPECT_TRUE(WaitForText(said, "date 2006-02-07", 1, kWaitMs)) << Text(said);
    }
    if (i < 2) gpsd.Set(JsonGpsd::kFix);
  }
  EXPECT_EQ(program->Wait(), 0);
  bridge.Signal(SIGTERM);
  bridge.Wait();
  EXPECT_FALSE(WaitForText(said, "date 2006", 2, 0)) << "said once\n" << Text(said);
  for (const std::string stage : stages) {
    SCOPED_TRACE(stage);
    const auto inSky = [&](const std::string& shot) {
      return HasShot(shot) && testing::Shows(Shot(shot), testing::SkyLabelArea("17", 70, 310), "17",
                                             gui::BuiltInFontId::kBArial16);
    };
    EXPECT_TRUE(inSky(stage + "-fixed"));
    EXPECT_FALSE(inSky(stage + "-lost")) << "the fix lost, its satellites gone from the page";
  }
  EXPECT_TRUE(HasShot("alarm") &&
              testing::Shows(Shot("alarm"), testing::kWholeScreen, "POOR GPS", gui::BuiltInFontId::kBArial16));
}

// A receiver whose satellites come without their elevation or azimuth (a
// Javad GREIS receiver through gpsd: its SKY report names the satellites
// used and their signals only): every satellite still counts, so the
// program has the receiver's 3D fix; the satellite page shows each one's
// number and bar, and places in the sky plot only those with a direction.
// First one satellite lacks its azimuth and another lies below the
// horizon, then none has a direction.
TEST_F(GpsdBridgeLive, SatellitesWithoutElevationOrAzimuthStillGiveTheFix) {
  const std::string port = desktop::FreeLocalPort();
  ASSERT_FALSE(port.empty());
  JsonGpsd gpsd(std::atoi(port.c_str()), JsonGpsd::kOneWithoutDirection);
  ASSERT_TRUE(gpsd.Ok());
  ChildProcess bridge({kBridge, "--root", Dir(), "--baud", "57600", "--gpsd", "127.0.0.1:" + port});
  ASSERT_FALSE(bridge.ReadLine(testing::kEmulatorStartMs).empty()) << "the bridge maps GPS2: to its pty";
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kNavPageMask, uint16_t{0x30}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kNavPageIndex, int32_t{0}));
  const std::string wait = "until " + std::to_string(kWaitMs) + " ";
  const std::string shown = wait + "step\n" + wait + "drawn\n";
  // The sky plot's "17" goes when no satellite has a direction any more.
  std::unique_ptr<ChildProcess> program =
      Start(testing::kLaterStart + wait + "fix\n" + wait + "text 3D\n" + wait + "text 17\n" + shown +
            "shot one\ntouch one\n" + wait + "not text 17\n" + wait + "text 3D\n" + shown + "shot none\nquit\n");
  ASSERT_TRUE(testing::WaitForFile(root_.Path() / "one", kWaitMs));
  gpsd.Set(JsonGpsd::kNoDirections);
  EXPECT_EQ(program->Wait(), 0);
  bridge.Signal(SIGTERM);
  bridge.Wait();

  // Bars at x = 11 + 16 k in the order the receiver sends them: used ones by
  // signal, 17, 3, 6, 9, 28; each PRN's two digits downwards under its bar.
  const gui::GuiFont* column = gui::BuiltInFont(gui::BuiltInFontId::kBArial15);
  const auto digits = [&](const std::vector<uint32_t>& shot, int k, const char* prn) {
    const int x = 11 + 16 * k;
    return testing::Shows(shot, gui::GuiRect(x, 230, x + 15, 230 + column->height - 1), std::string(1, prn[0]),
                          gui::BuiltInFontId::kBArial15) &&
           testing::Shows(shot, gui::GuiRect(x, 248, x + 15, 248 + column->height - 1), std::string(1, prn[1]),
                          gui::BuiltInFontId::kBArial15);
  };
  const gui::GuiFont* large = gui::BuiltInFont(gui::BuiltInFontId::kComicSans16);
  const gui::GuiRect mode(180, 17 - large->height / 2, 239, 17 + large->height);
  for (const char* name : {"one", "none"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(HasShot(name));
    const std::vector<uint32_t> shot = Shot(name);
    EXPECT_TRUE(testing::Shows(shot, mode, "3D", gui::BuiltInFontId::kComicSans16));
    int k = 0;
    for (const char* prn : {"17", "03", "06", "09", "28"}) EXPECT_TRUE(digits(shot, k++, prn)) << prn;
    EXPECT_FALSE(digits(shot, 5, "28")) << "no sixth bar";
  }
  const std::vector<uint32_t> one = Shot("one");
  EXPECT_TRUE(testing::Shows(one, testing::SkyLabelArea("17", 70, 310), "17", gui::BuiltInFontId::kBArial16));
  EXPECT_FALSE(testing::Shows(one, gui::GuiRect(0, 0, 239, 175), "28", gui::BuiltInFontId::kBArial16))
      << "no azimuth: not placed in the sky plot";
  EXPECT_FALSE(testing::Shows(Shot("none"), gui::GuiRect(0, 0, 239, 175), "17", gui::BuiltInFontId::kBArial16));
}

}  // namespace gpsd_bridge_live
}  // namespace ostrel
