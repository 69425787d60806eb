// End to end: the real ostrel program on a demonstration device root,
// headless and driven by scripts: start, first screen, keys, periodic
// ticks, orderly quit with MEMORY.DAT, a second start from it, a second
// instance, a missing base map.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "geodesy/earth/geoid_height.h"
#include "navigation/format/grid_defaults.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/host/png_file.h"
#include "tests/build_paths.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/maths_constants.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"
#include "tests/support/shown_text.h"
#include "tests/support/test_root.h"

namespace ostrel::ostrel_program {

namespace fs = std::filesystem;

using testing::kMakeDemoRoot;
using testing::kOstrel;
using testing::kSplashCream;
constexpr int kExitBaseMapMissing = 255;  // -1 as a process exit code

pid_t Spawn(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunToEnd(const std::vector<std::string>& args) { return Wait(Spawn(args)); }

class OstrelProgram : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(RunToEnd({kMakeDemoRoot, root_.Path().string()}), 0); }

  std::vector<std::string> Ostrel(const std::string& script) {
    root_.WriteFile("script.txt", script);
    return {kOstrel, "--root", root_.Path().string(), "--headless", "--script", (root_.Path() / "script.txt").string(),
            "--shots", (root_.Path() / "shots").string()};
  }
  int RunScript(const std::string& script) { return RunToEnd(Ostrel(script)); }

  std::vector<uint32_t> Shot(const std::string& name) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    std::string error;
    EXPECT_TRUE(ostrel::host::ReadPng(root_.Path() / "shots" / (name + ".png"), pixels, w, h, &error)) << error;
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 320);
    return pixels;
  }

  fs::path MemoryDat() const { return root_.Internal() / "MEMORY.DAT"; }

  ostrel::testing::TestRoot root_;
};

int CountColour(const std::vector<uint32_t>& pixels, uint32_t rgb) {
  int n = 0;
  for (uint32_t p : pixels) n += (p & 0xFFFFFF) == rgb;
  return n;
}

TEST_F(OstrelProgram, StartsShowsItsFirstScreenTakesKeysAndSavesOnQuit) {
  ASSERT_EQ(RunScript("wait 300\nshot start\nkey 0x28\nshot down\nwait 5600\nshot later\nquit\n"), 0);
  std::vector<uint32_t> start = Shot("start");
  std::vector<uint32_t> down = Shot("down");
  std::vector<uint32_t> later = Shot("later");
  ASSERT_EQ(start.size(), 240u * 320u);
  EXPECT_GT(CountColour(start, kSplashCream), 240 * 100) << "the splash covers the screen";
  EXPECT_EQ(start, down) << "the splash swallows other keys";
  EXPECT_LT(CountColour(later, kSplashCream), 100) << "after seven periodic messages the next screen opens";
  ASSERT_TRUE(fs::exists(MemoryDat()));
  EXPECT_EQ(fs::file_size(MemoryDat()), testing::kMemoryDatSize);
  EXPECT_FALSE(fs::exists(root_.Internal() / "MEMORY.DAT.tmp"));
}

TEST_F(OstrelProgram, EndOfScriptQuitsInOrder) {
  ASSERT_EQ(RunScript("wait 100\n"), 0);
  EXPECT_TRUE(fs::exists(MemoryDat()));
}

// MEMORY.DAT with another base-map name in its settings.
void PatchBaseMapName(const ostrel::testing::TestRoot& root, const std::string& name) {
  char field[testing::kFileNameFieldSize] = {};
  std::memcpy(field, name.data(), std::min(name.size(), sizeof field));
  ASSERT_TRUE(ostrel::testing::PatchMemoryDatSettings(root.Internal() / "MEMORY.DAT", testing::kBaseMapFile, field,
                                                      sizeof field));
}

TEST_F(OstrelProgram, SecondStartRestoresTheSettingsFromMemoryDat) {
  ASSERT_EQ(RunScript("quit\n"), 0);
  ASSERT_TRUE(fs::exists(MemoryDat()));
  // Only the name in MEMORY.DAT leads to the base map now.
  PatchBaseMapName(root_, "other.vkx");
  fs::rename(root_.Internal() / "basemap.vkx", root_.Internal() / "other.vkx");
  EXPECT_EQ(RunScript("wait 100\nquit\n"), 0);
  // Without the saved name the factory name finds no map.
  fs::remove(MemoryDat());
  EXPECT_EQ(RunScript("quit\n"), kExitBaseMapMissing);
}

TEST_F(OstrelProgram, SecondInstanceOnTheSameRootIsRefused) {
  // The first program stays up until the second start has ended, however
  // slowly either starts: the test ends it then (SIGTERM, an orderly end);
  // the script's wait is only its upper bound.
  pid_t first = Spawn(Ostrel("wait 300000\nquit\n"));
  // Wait until the first program holds its instance lock.
  const std::string lockPath = (root_.Path() / "Ostrel.exe.lock").string();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool held = false;
  while (!held && std::chrono::steady_clock::now() < deadline) {
    int fd = open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      held = flock(fd, LOCK_EX | LOCK_NB) != 0;
      if (!held) flock(fd, LOCK_UN);
      close(fd);
    }
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!held) {
    kill(first, SIGKILL);
    Wait(first);
  }
  ASSERT_TRUE(held) << "the first program took its lock";
  root_.WriteFile("second.txt", "shot second\nquit\n");
  EXPECT_EQ(RunToEnd({kOstrel, "--root", root_.Path().string(), "--headless", "--script",
                 (root_.Path() / "second.txt").string(), "--shots", (root_.Path() / "shots").string()}),
            0);
  EXPECT_FALSE(fs::exists(root_.Path() / "shots" / "second.png")) << "the second program never ran";
  kill(first, SIGTERM);
  EXPECT_EQ(Wait(first), 0) << "the first one ran on undisturbed and ends in order";
  EXPECT_TRUE(fs::exists(MemoryDat()));
}

TEST_F(OstrelProgram, MissingBaseMapShowsTheErrorAndEndsWithMinusOne) {
  fs::remove(root_.Internal() / "basemap.vkx");
  EXPECT_EQ(RunScript("wait 200\nshot error\n"), kExitBaseMapMissing);
  std::vector<uint32_t> error = Shot("error");
  EXPECT_GT(CountColour(error, 0xFF0000), 50) << "the stop sign of the error box";
  EXPECT_FALSE(fs::exists(MemoryDat()));
}

TEST_F(OstrelProgram, ConfirmingTheErrorBoxEndsTheProgram) {
  fs::remove(root_.Internal() / "basemap.vkx");
  EXPECT_EQ(RunScript("wait 100\nkey 13\nwait 20000\n"), kExitBaseMapMissing);
}

TEST(OstrelDemoRoot, MakesAFreshRootAndLeavesAnExistingOneAlone) {
  ostrel::testing::TestRoot root;
  const std::string dir = (root.Path() / "fresh").string();
  ASSERT_EQ(RunToEnd({kMakeDemoRoot, dir}), 0);
  EXPECT_TRUE(fs::exists(fs::path(dir) / "registry.txt"));
  EXPECT_GT(fs::file_size(fs::path(dir) / "DaVadero" / "basemap.vkx"), 8u);
  root.WriteFile("fresh/DaVadero/basemap.vkx", "mine");
  ASSERT_EQ(RunToEnd({kMakeDemoRoot, dir}), 0);
  EXPECT_EQ(root.ReadFile("fresh/DaVadero/basemap.vkx"), "mine");
  EXPECT_EQ(RunToEnd({kMakeDemoRoot, "-x"}), 2);
}

bool ShotShowsText(const std::vector<uint32_t>& shot, const char* text, ostrel::gui::BuiltInFontId slot) {
  return ostrel::testing::ShowsText(shot, text, ostrel::gui::BuiltInFont(slot));
}

// The current fix of MEMORY.DAT, read by tests/program/memory_dat_fix.py with
// Python's struct, and the GPS week and seconds that Python's datetime gives
// for a UTC time.
struct StoredFix {
  double latitude = 0, longitude = 0, height = 0, seconds = 0;
  int week = 0, fixMode = -1, expectedWeek = 0, expectedSeconds = 0;
};

StoredFix ReadStoredFix(const fs::path& memoryDat, const std::string& utc) {
  const std::string command = std::string("'") + OSTREL_PYTHON + "' '" + OSTREL_SOURCE_DIR +
                              "/tests/program/memory_dat_fix.py' '" + memoryDat.string() + "' '" + utc + "'";
  StoredFix f;
  if (FILE* out = popen(command.c_str(), "r")) {
    if (std::fscanf(out, "%lf %lf %lf %d %lf %d %d %d", &f.latitude, &f.longitude, &f.height, &f.week, &f.seconds,
                    &f.fixMode, &f.expectedWeek, &f.expectedSeconds) != 8)
      f.fixMode = -1;
    pclose(out);
  }
  return f;
}

using testing::kDeg;

TEST_F(OstrelProgram, FirstStartWalksToTheFirstPageAndASecondStartGoesStraightThere) {
  using ostrel::gui::BuiltInFontId;
  // The area's position is confirmed at once: the time edit, the date edit
  // and "Done".
  const std::string firstStart =
      "wait 300\nshot splash\nkey 13\nwait 100\nshot notices\nkey 13\nwait 100\nshot language\nkey 13\nwait 100\nshot warning\n"
      "key 13\nwait 100\nshot attention\nkey 13\nwait 100\nshot region\nkey 0x28\nkey 13\nwait 100\n"
      "shot area\nkey 13\nwait 200\nshot entry\nkey 13\nkey 13\nkey 13\nwait 300\nshot page\nquit\n";
  ASSERT_EQ(RunScript(firstStart), 0);
  EXPECT_GT(CountColour(Shot("splash"), kSplashCream), 240 * 100);
  EXPECT_TRUE(ShotShowsText(Shot("language"), "English", BuiltInFontId::kArial15));
  EXPECT_TRUE(ShotShowsText(Shot("warning"), "WARNING!", BuiltInFontId::kComicSans16));
  EXPECT_TRUE(ShotShowsText(Shot("attention"), "ATTENTION!", BuiltInFontId::kComicSans16));
  EXPECT_TRUE(ShotShowsText(Shot("region"), "Americas", BuiltInFontId::kArial15));
  EXPECT_TRUE(ShotShowsText(Shot("area"), "Alabama", BuiltInFontId::kArial15));
  EXPECT_FALSE(ShotShowsText(Shot("area"), "Americas", BuiltInFontId::kArial15));
  const std::vector<uint32_t> entry = Shot("entry");
  EXPECT_TRUE(ShotShowsText(entry, "Time", BuiltInFontId::kBArial16)) << "an area starts at the time";
  EXPECT_TRUE(ShotShowsText(entry, "Done", BuiltInFontId::kBArial16));
  const std::vector<uint32_t> page = Shot("page");
  EXPECT_FALSE(ShotShowsText(page, "Alabama", BuiltInFontId::kArial15)) << "the region screen has gone";
  EXPECT_FALSE(ShotShowsText(page, "Done", BuiltInFontId::kBArial16)) << "the position entry has gone";
  EXPECT_LT(CountColour(page, kSplashCream), 100);
  const StoredFix fix = ReadStoredFix(MemoryDat(), "2000-01-01 00:00:00");
  ASSERT_NE(fix.fixMode, -1) << "the checker read MEMORY.DAT";
  EXPECT_NEAR(fix.latitude, 33 * kDeg, 1e-9) << "Alabama's centre";
  EXPECT_NEAR(fix.longitude, -87 * kDeg, 1e-9);

  ASSERT_EQ(RunScript("wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 300\nshot again\nquit\n"), 0);
  const std::vector<uint32_t> again = Shot("again");
  EXPECT_FALSE(ShotShowsText(again, "WARNING!", BuiltInFontId::kComicSans16)) << "no warning on a later start";
  EXPECT_FALSE(ShotShowsText(again, "English", BuiltInFontId::kArial15)) << "no language choice either";
  EXPECT_EQ(again, page) << "the same first page";
}

// The year and month of the UTC date now, as the date entry shows them.
std::pair<int, int> YearMonthNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return {utc.tm_year + 1900, utc.tm_mon + 1};
}

// "Enter Coord" at the first start: 47 22.500 N, 8 30.000 E typed in the
// factory format (WGS 84, degrees and minutes), 1640 ft, 9:30 (AM or PM as
// the clock shows) on the 15th of the month shown, "Done"; TZ=UTC, so the
// local time the entry shows is UTC. The program ends on the first page with that
// position and time as the current fix.
TEST_F(OstrelProgram, EnterCoordSetsTheTypedPositionAndTimeAsTheCurrentFix) {
  using ostrel::gui::BuiltInFontId;
  const std::string script =
      "wait 300\nkey 13\nwait 300\nkey 13\nwait 100\nkey 13\nwait 100\nkey 13\nwait 100\nkey 13\nwait 100\nkey 13\nwait 200\n"
      "shot entry\n"
      "char 4\nchar 7\nchar 2\nchar 2\nchar 5\nchar 0\nchar 0\nkey 13\n"                     // 47 22.500 N
      "char 0\nchar 0\nchar 8\nchar 3\nchar 0\nchar 0\nchar 0\nchar 0\nkey 0x26\nkey 13\n"  // 008 30.000, W to E
      "wait 100\nkey 0x27\nchar 0\nchar 1\nchar 6\nchar 4\nchar 0\nkey 13\n"                // +01640 ft
      "char 0\nchar 9\nchar 3\nchar 0\nkey 13\nwait 100\nshot time\n"                       // 09:30, AM or PM as shown
      "char 1\nchar 5\nkey 13\nkey 13\nwait 300\nshot page\nquit\n";                        // the 15th, "Done"
  const char* savedZone = std::getenv("TZ");
  const std::string zone = savedZone ? savedZone : "";
  setenv("TZ", "UTC", 1);
  std::pair<int, int> month;
  for (int attempt = 0; attempt < 2; ++attempt) {
    month = YearMonthNow();
    ASSERT_EQ(RunScript(script), 0);
    if (YearMonthNow() == month) break;  // no month ended during the run
  }
  if (savedZone) {
    setenv("TZ", zone.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  const bool pm = ShotShowsText(Shot("time"), "9:30PM", BuiltInFontId::kBArial16);
  EXPECT_TRUE(pm || ShotShowsText(Shot("time"), "9:30AM", BuiltInFontId::kBArial16));
  EXPECT_TRUE(ShotShowsText(Shot("entry"), "Position", BuiltInFontId::kBArial16));
  EXPECT_FALSE(ShotShowsText(Shot("page"), "Done", BuiltInFontId::kBArial16)) << "back on the first page";
  char utc[32];
  std::snprintf(utc, sizeof utc, "%04d-%02d-15 %02d:30:00", month.first, month.second, pm ? 21 : 9);
  const StoredFix fix = ReadStoredFix(MemoryDat(), utc);
  ASSERT_NE(fix.fixMode, -1) << "the checker read MEMORY.DAT";
  const double latitude = (47 + 22.5 / 60) * kDeg;
  const double longitude = 8.5 * kDeg;
  EXPECT_NEAR(fix.latitude, latitude, 1e-9);
  EXPECT_NEAR(fix.longitude, longitude, 1e-9);
  EXPECT_NEAR(fix.height, 1640 * testing::kFoot + ostrel::GeoidHeight(latitude, longitude), 1e-2)
      << "the typed height above the geoid, stored above the ellipsoid";
  EXPECT_EQ(fix.fixMode, 0) << "an entered position";
  EXPECT_EQ(fix.week, fix.expectedWeek);
  EXPECT_NEAR(fix.seconds, fix.expectedSeconds, 1e-3) << "the typed UTC time with 18 leap seconds";
}

// ---- Mark -----------------------------------------------------------------------

// The user waypoints of MEMORY.DAT, read by tests/program/memory_dat_waypoints.py
// with Python's struct.
struct StoredWaypoint {
  int slot = -1, icon = -1, status = -1;
  std::string name;
  double latitude = 0, longitude = 0, height = 0;
  uint32_t time = 0;
};

std::vector<StoredWaypoint> ReadStoredWaypoints(const fs::path& memoryDat) {
  const std::string command = std::string("'") + OSTREL_PYTHON + "' '" + OSTREL_SOURCE_DIR +
                              "/tests/program/memory_dat_waypoints.py' '" + memoryDat.string() + "'";
  std::vector<StoredWaypoint> waypoints;
  if (FILE* out = popen(command.c_str(), "r")) {
    char name[16];
    StoredWaypoint w;
    while (std::fscanf(out, "%d %15s %d %lf %lf %lf %u %d", &w.slot, name, &w.icon, &w.latitude, &w.longitude,
                       &w.height, &w.time, &w.status) == 8) {
      w.name = name;
      waypoints.push_back(w);
    }
    pclose(out);
  }
  return waypoints;
}

// The pixels of an RGB colour inside a rectangle of a snapshot.
int CountColourIn(const std::vector<uint32_t>& pixels, int left, int top, int right, int bottom, uint32_t rgb) {
  int n = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) n += (pixels[size_t(y) * 240 + x] & 0xFFFFFF) == rgb;
  return n;
}

using testing::kHighlightBlue;
constexpr int kPositionTripPage = 4;
constexpr double kMarkLat = 47.5;
constexpr double kMarkLon = 8.25;
constexpr uint32_t kEmulatorStart = 2300u * testing::kSecondsPerWeek + 302400u;  // the emulator's first epoch

// The fields of the mark screen, as (left, top, right, bottom).
struct FieldBox {
  const char* shot;
  int left, top, right, bottom;
};
constexpr FieldBox kMarkFields[] = {{"icon", 9, 52, 46, 82},        {"name", 60, 52, 230, 82},
                                    {"location", 9, 102, 230, 156}, {"elevation", 9, 176, 230, 206},
                                    {"message", 9, 226, 230, 280}};

// The first start with the receiver emulator standing still at 47.5 N,
// 8.25 E: to the position-trip page, Mark (key 17), down through the fields,
// the name HOME, the House icon, "Save"; after the quit MEMORY.DAT holds the
// waypoint at the receiver's position with the receiver's time.
TEST_F(OstrelProgram, MarkStoresTheReceiversPositionUnderTheEnteredNameAndIcon) {
  using ostrel::gui::BuiltInFontId;
  ostrel::testing::ChildProcess emulator({testing::kEmulator, "--root",
                                          root_.Path().string(), "--baud", "57600", "--lat", "47.5", "--lon", "8.25",
                                          "--speed", "0", "--epoch-ms", "200"});
  ASSERT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
  // Splash, language, warning; "not initialised" when no fix came yet (any
  // key but ENTER goes on to the page); time for the receiver's fixes.
  std::string script =
      "wait 300\nkey 13\nwait 300\nkey 13\nwait 100\nkey 13\nwait 100\nkey 13\nwait 100\nkey 0x28\nwait 6000\n"
      "char *\nchar *\nchar *\nchar *\nwait 200\nchar M\nwait 300\nshot mark\n";
  for (const FieldBox& field : kMarkFields) script += "key 0x28\nwait 100\nshot " + std::string(field.shot) + "\n";
  script +=
      "key 0x26\nkey 0x26\nkey 0x26\n"                                     // back up to Name
      "key 13\nwait 200\nchar H\nchar O\nchar M\nchar E\nkey 13\nwait 200\n"  // the name, on to Location
      "key 0x26\nkey 0x26\nkey 13\nwait 300\nshot chooser\n"                // Icon: the chooser
      "key 0x27\nkey 0x27\nkey 13\nwait 200\nshot chosen\n"                 // House, on to Name
      "key 0x26\nkey 0x26\nkey 13\nwait 300\nshot saved\nquit\n";           // Save
  ASSERT_EQ(RunScript(script), 0);
  emulator.Kill();

  const std::vector<uint32_t> mark = Shot("mark");
  EXPECT_TRUE(ShotShowsText(mark, "WPT001", BuiltInFontId::kBArial16)) << "the proposed name";
  EXPECT_TRUE(ShotShowsText(mark, "Save", BuiltInFontId::kBArial16));
  EXPECT_FALSE(ShotShowsText(mark, "GPS FIX!", BuiltInFontId::kBArial16)) << "a 3D fix asks nothing";
  for (const FieldBox& field : kMarkFields) {
    const std::vector<uint32_t> shot = Shot(field.shot);
    for (const FieldBox& other : kMarkFields) {
      const int area = (other.right - other.left + 1) * (other.bottom - other.top + 1);
      const int blue = CountColourIn(shot, other.left, other.top, other.right, other.bottom, kHighlightBlue);
      // A focused field is blue; the elevation entry shows its text
      // selected on blue.
      if (&other == &field) {
        EXPECT_GT(blue, area / 8) << field.shot << " has the focus colours";
      } else {
        EXPECT_LT(blue, area / 20) << other.shot << " while " << field.shot << " has the focus";
      }
    }
  }
  EXPECT_TRUE(ShotShowsText(Shot("chooser"), "Default", BuiltInFontId::kBArial16)) << "the chooser on icon 0";
  const std::vector<uint32_t> chosen = Shot("chosen");
  EXPECT_TRUE(ShotShowsText(chosen, "HOME", BuiltInFontId::kBArial16));
  EXPECT_FALSE(ShotShowsText(Shot("saved"), "HOME", BuiltInFontId::kBArial16)) << "the screen ended";

  const std::vector<StoredWaypoint> waypoints = ReadStoredWaypoints(MemoryDat());
  ASSERT_EQ(waypoints.size(), 1u);
  const StoredWaypoint& w = waypoints[0];
  EXPECT_EQ(w.name, "HOME");
  EXPECT_EQ(w.icon, 2) << "House";
  EXPECT_EQ(w.status, 1);
  EXPECT_NEAR(w.latitude, kMarkLat * kDeg, 1e-7);
  EXPECT_NEAR(w.longitude, kMarkLon * kDeg, 1e-7);
  EXPECT_GE(w.time, kEmulatorStart) << "GPS week x seconds per week + seconds of the receiver's clock";
  EXPECT_LT(w.time, kEmulatorStart + 3600);
  const StoredFix fix = ReadStoredFix(MemoryDat(), "2000-01-01 00:00:00");
  ASSERT_NE(fix.fixMode, -1);
  EXPECT_NEAR(w.height, fix.height, 0.01) << "the receiver's height, above the ellipsoid";
  int32_t page = -1;
  ASSERT_TRUE(ostrel::testing::ReadMemoryDatSettings(MemoryDat(), testing::kNavPageIndex, &page, sizeof page));
  EXPECT_EQ(page, kPositionTripPage) << "marked from that page";
}

// Without any fix: Mark asks; "No" (ESC) closes the screen and stores
// nothing, "Yes" shows the form at the primary grid's default position and
// "Save" stores it there.
TEST_F(OstrelProgram, MarkWithoutAFixAsksAndYesMarksTheGridDefault) {
  using ostrel::gui::BuiltInFontId;
  const std::string script =
      "wait 300\nkey 13\nwait 300\nkey 13\nwait 100\nkey 13\nwait 100\nkey 13\nwait 100\nkey 0x28\nwait 200\n"
      "char M\nwait 300\nshot question\nkey 27\nwait 200\nshot refused\n"
      "char M\nwait 300\nkey 13\nwait 300\nshot form\nkey 13\nwait 300\nquit\n";
  ASSERT_EQ(RunScript(script), 0);
  EXPECT_TRUE(ShotShowsText(Shot("question"), "GPS FIX!", BuiltInFontId::kBArial16));
  const std::vector<uint32_t> refused = Shot("refused");
  EXPECT_FALSE(ShotShowsText(refused, "GPS FIX!", BuiltInFontId::kBArial16));
  EXPECT_FALSE(ShotShowsText(refused, "WPT001", BuiltInFontId::kBArial16)) << "\"No\" closed the screen";
  EXPECT_TRUE(ShotShowsText(Shot("form"), "WPT001", BuiltInFontId::kBArial16));

  ostrel::GridDefaultRecord grid{};
  ostrel::GetGridDefaultPosition(0, 3, grid);  // the factory grid, Lat/Lon
  const std::vector<StoredWaypoint> waypoints = ReadStoredWaypoints(MemoryDat());
  ASSERT_EQ(waypoints.size(), 1u) << "nothing stored after \"No\"";
  EXPECT_EQ(waypoints[0].name, "WPT001");
  EXPECT_EQ(waypoints[0].status, 1);
  EXPECT_NEAR(waypoints[0].latitude, grid.position.latitude, 1e-12);
  EXPECT_NEAR(waypoints[0].longitude, grid.position.longitude, 1e-12);
}

}  // namespace ostrel::ostrel_program
