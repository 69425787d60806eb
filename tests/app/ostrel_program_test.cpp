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
#include "platform/gui/builtin_fonts.h"
#include "platform/host/png_file.h"
#include "tests/support/shown_text.h"
#include "tests/support/memory_dat_settings.h"
#include "tests/support/test_root.h"

namespace {

namespace fs = std::filesystem;

const std::string kOstrel = OSTREL_BINARY;
const std::string kMakeDemoRoot = std::string(OSTREL_BINARY_DIR) + "/make_demo_root";
constexpr int kExitBaseMapMissing = 255;  // -1 as a process exit code
constexpr uint32_t kMemoryDatSize = 135030;
constexpr uint32_t kBaseMapFieldOffset = 1064;

// The child shares no memory with the test after the fork, so the argument pointers into args stay
// valid there until execv replaces the process.
pid_t Spawn(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    // execv takes pointers to non-const characters but does not write through them, which makes
    // the cast harmless.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit ends the child without running the exit handlers or
    // flushing the stdio buffers it inherited from the test process; 127 differs from the exit
    // codes expected here (0, 2 and 255).
    _exit(127);
  }
  return pid;
}

// Gives -1 when the wait fails or a signal killed the child. A normal exit gives 0 to 255, so a
// crash cannot be taken for the program's own -1, which arrives as 255.
int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunToEnd(const std::vector<std::string>& args) { return Wait(Spawn(args)); }

class OstrelProgram : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(RunToEnd({kMakeDemoRoot, root_.Path().string()}), 0); }

  // Rewrites script.txt on each call. A test that runs two programs at once therefore needs
  // another file for the second script, as the second-instance test does.
  std::vector<std::string> Ostrel(const std::string& script) {
    root_.WriteFile("script.txt", script);
    return {kOstrel, "--root", root_.Path().string(), "--headless", "--script", (root_.Path() / "script.txt").string(),
            "--shots", (root_.Path() / "shots").string()};
  }
  int RunScript(const std::string& script) { return RunToEnd(Ostrel(script)); }

  // Checks the size as well, since the colour counts and whole-image comparisons below rely on a
  // 240 x 320 picture.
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

// The mask drops the top byte of each pixel, so only red, green and blue are compared.
int CountColour(const std::vector<uint32_t>& pixels, uint32_t rgb) {
  int n = 0;
  for (uint32_t p : pixels) n += (p & 0xFFFFFF) == rgb;
  return n;
}

constexpr uint32_t kSplashCream = 0xF0F0C0;

TEST_F(OstrelProgram, StartsShowsItsFirstScreenTakesKeysAndSavesOnQuit) {
  // The two waits add up to 5.9 s. Seven periodic messages 0.7 s apart take 4.9 s, which leaves
  // about a second to spare before the last snapshot.
  ASSERT_EQ(RunScript("wait 300\nshot start\nkey 0x28\nshot down\nwait 5600\nshot later\nquit\n"), 0);
  std::vector<uint32_t> start = Shot("start");
  std::vector<uint32_t> down = Shot("down");
  std::vector<uint32_t> later = Shot("later");
  ASSERT_EQ(start.size(), 240u * 320u);
  // 24000 of the 76800 pixels: the cream must cover nearly a third of the screen, which leaves
  // room for whatever else the splash draws.
  EXPECT_GT(CountColour(start, kSplashCream), 240 * 100) << "the splash covers the screen";
  EXPECT_EQ(start, down) << "the splash swallows other keys";
  EXPECT_LT(CountColour(later, kSplashCream), 100) << "after seven periodic messages the next screen opens";
  ASSERT_TRUE(fs::exists(MemoryDat()));
  EXPECT_EQ(fs::file_size(MemoryDat()), kMemoryDatSize);
  EXPECT_FALSE(fs::exists(root_.Internal() / "MEMORY.DAT.tmp"));
}

// The script has no quit line; running out of lines must end the program through the same saving
// shutdown.
TEST_F(OstrelProgram, EndOfScriptQuitsInOrder) {
  ASSERT_EQ(RunScript("wait 100\n"), 0);
  EXPECT_TRUE(fs::exists(MemoryDat()));
}

// MEMORY.DAT with another base-map name in its settings.
void PatchBaseMapName(const ostrel::testing::TestRoot& root, const std::string& name) {
  // The field starts zeroed and the copy is clipped to its 14 bytes. "other.vkx" takes 9 of them,
  // and the 5 zeros behind it overwrite what is left of a longer old name.
  char field[14] = {};
  std::memcpy(field, name.data(), std::min(name.size(), sizeof field));
  ASSERT_TRUE(ostrel::testing::PatchMemoryDatSettings(root.Internal() / "MEMORY.DAT", kBaseMapFieldOffset, field,
                                                      sizeof field));
}

TEST_F(OstrelProgram, SecondStartRestoresTheSettingsFromMemoryDat) {
  // This first run exists only to produce a MEMORY.DAT that can be patched.
  ASSERT_EQ(RunScript("quit\n"), 0);
  ASSERT_TRUE(fs::exists(MemoryDat()));
  // Only the name in MEMORY.DAT leads to the base map now.
  PatchBaseMapName(root_, "other.vkx");
  fs::rename(root_.Internal() / "basemap.vkx", root_.Internal() / "other.vkx");
  EXPECT_EQ(RunScript("wait 100\nquit\n"), 0);
  // Without the saved name the factory name finds no map.
  fs::remove(MemoryDat());
  // The map file is still called other.vkx, so this start can fail only because the name was lost
  // together with MEMORY.DAT.
  EXPECT_EQ(RunScript("quit\n"), kExitBaseMapMissing);
}

TEST_F(OstrelProgram, SecondInstanceOnTheSameRootIsRefused) {
  // The first program stays up long enough for a slow second start to meet it.
  pid_t first = Spawn(Ostrel("wait 6000\nquit\n"));
  // Wait until the first program holds its instance lock.
  const std::string lockPath = (root_.Path() / "Ostrel.exe.lock").string();
  // Polls up to 400 times with 5 ms between tries, so about two seconds at least. Starting the
  // second program before the lock is held would leave open which of the two is refused.
  bool held = false;
  for (int i = 0; i < 400 && !held; ++i) {
    // Opened without O_CREAT, so the test does not create the lock file itself; until the first
    // program has made it, the open fails and the loop tries again.
    int fd = open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      // LOCK_NB makes the call return at once. A failure means another open of the file holds the
      // lock; a success means the test has just taken it and must give it back for the program to
      // get it.
      held = flock(fd, LOCK_EX | LOCK_NB) != 0;
      if (!held) flock(fd, LOCK_UN);
      close(fd);
    }
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(held) << "the first program took its lock";
  root_.WriteFile("second.txt", "shot second\nquit\n");
  // A refused start also exits with 0, so the exit code cannot tell the two cases apart. The
  // missing snapshot below is what shows that the script did not run.
  EXPECT_EQ(RunToEnd({kOstrel, "--root", root_.Path().string(), "--headless", "--script",
                 (root_.Path() / "second.txt").string(), "--shots", (root_.Path() / "shots").string()}),
            0);
  EXPECT_FALSE(fs::exists(root_.Path() / "shots" / "second.png")) << "the second program never ran";
  // Waiting here also reaps the first child, and its MEMORY.DAT can be checked only after it has
  // ended.
  EXPECT_EQ(Wait(first), 0) << "the first one runs on undisturbed";
  EXPECT_TRUE(fs::exists(MemoryDat()));
}

TEST_F(OstrelProgram, MissingBaseMapShowsTheErrorAndEndsWithMinusOne) {
  fs::remove(root_.Internal() / "basemap.vkx");
  // The script has no quit line, yet the exit code must be that of the missing map and not the 0
  // of an orderly end.
  EXPECT_EQ(RunScript("wait 200\nshot error\n"), kExitBaseMapMissing);
  std::vector<uint32_t> error = Shot("error");
  EXPECT_GT(CountColour(error, 0xFF0000), 50) << "the stop sign of the error box";
  // A start that fails this early must not save: no MEMORY.DAT may appear.
  EXPECT_FALSE(fs::exists(MemoryDat()));
}

TEST_F(OstrelProgram, ConfirmingTheErrorBoxEndsTheProgram) {
  fs::remove(root_.Internal() / "basemap.vkx");
  EXPECT_EQ(RunScript("wait 100\nkey 13\nwait 20000\n"), kExitBaseMapMissing);
}

// The base map is overwritten with a recognisable text before the tool runs again, so a tool that
// rebuilt the root would be caught by the changed contents. An argument it does not accept gives
// exit code 2.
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

}  // namespace

namespace {

bool ShotShowsText(const std::vector<uint32_t>& shot, const char* text, ostrel::gui::BuiltInFontId slot) {
  return ostrel::testing::ShowsText(shot, text, ostrel::gui::BuiltInFont(slot));
}

}  // namespace

// The current fix of MEMORY.DAT, read by tests/app/memory_dat_fix.py with
// Python's struct, and the GPS week and seconds that Python's datetime gives
// for a UTC time.
struct StoredFix {
  // fixMode starts at -1 as the mark for "not read"; an entered position is stored as 0, so zero
  // could not serve as that mark.
  double latitude = 0, longitude = 0, height = 0, seconds = 0;
  int week = 0, fixMode = -1, expectedWeek = 0, expectedSeconds = 0;
};

// The script prints eight numbers in the order of the scanf arguments, so the two must be changed
// together. Fewer than eight, or a command that cannot be started, leaves fixMode at -1, which
// callers check before they use the other fields.
StoredFix ReadStoredFix(const fs::path& memoryDat, const std::string& utc) {
  const std::string command = std::string("'") + OSTREL_PYTHON + "' '" + OSTREL_SOURCE_DIR +
                              "/tests/app/memory_dat_fix.py' '" + memoryDat.string() + "' '" + utc + "'";
  StoredFix f;
  if (FILE* out = popen(command.c_str(), "r")) {
    if (std::fscanf(out, "%lf %lf %lf %d %lf %d %d %d", &f.latitude, &f.longitude, &f.height, &f.week, &f.seconds,
                    &f.fixMode, &f.expectedWeek, &f.expectedSeconds) != 8)
      f.fixMode = -1;
    pclose(out);
  }
  return f;
}

constexpr double kRadiansPerDegree = 0.017453292519943295;

TEST_F(OstrelProgram, FirstStartWalksToTheFirstPageAndASecondStartGoesStraightThere) {
  using ostrel::gui::BuiltInFontId;
  // The area's position is confirmed at once: the time edit, the date edit
  // and "Done".
  const std::string firstStart =
      "wait 300\nshot splash\nkey 13\nwait 100\nshot language\nkey 13\nwait 100\nshot warning\n"
      "key 13\nwait 100\nshot attention\nkey 13\nwait 100\nshot region\nkey 0x28\nkey 13\nwait 100\n"
      "shot area\nkey 13\nwait 200\nshot entry\nkey 13\nkey 13\nkey 13\nwait 300\nshot page\nquit\n";
  // The pauses between the keys let each screen open before the next snapshot or key. The run must
  // end in an orderly quit, since the position is read from the saved file afterwards.
  ASSERT_EQ(RunScript(firstStart), 0);
  EXPECT_GT(CountColour(Shot("splash"), kSplashCream), 240 * 100);
  EXPECT_TRUE(ShotShowsText(Shot("language"), "English", BuiltInFontId::kArial15));
  EXPECT_TRUE(ShotShowsText(Shot("warning"), "WARNING!", BuiltInFontId::kComicSans16));
  EXPECT_TRUE(ShotShowsText(Shot("attention"), "ATTENTION!", BuiltInFontId::kComicSans16));
  EXPECT_TRUE(ShotShowsText(Shot("region"), "Americas", BuiltInFontId::kArial15));
  EXPECT_TRUE(ShotShowsText(Shot("area"), "Alabama", BuiltInFontId::kArial15));
  // Both lists use the same font, so this shows that the area list has replaced the region list
  // rather than being drawn beside it.
  EXPECT_FALSE(ShotShowsText(Shot("area"), "Americas", BuiltInFontId::kArial15));
  const std::vector<uint32_t> entry = Shot("entry");
  EXPECT_TRUE(ShotShowsText(entry, "Time", BuiltInFontId::kBArial16)) << "an area starts at the time";
  EXPECT_TRUE(ShotShowsText(entry, "Done", BuiltInFontId::kBArial16));
  const std::vector<uint32_t> page = Shot("page");
  EXPECT_FALSE(ShotShowsText(page, "Alabama", BuiltInFontId::kArial15)) << "the region screen has gone";
  EXPECT_FALSE(ShotShowsText(page, "Done", BuiltInFontId::kBArial16)) << "the position entry has gone";
  EXPECT_LT(CountColour(page, kSplashCream), 100);
  // The time passed here is only a placeholder: this test compares the position and does not look
  // at the expected week and seconds.
  const StoredFix fix = ReadStoredFix(MemoryDat(), "2000-01-01 00:00:00");
  ASSERT_NE(fix.fixMode, -1) << "the checker read MEMORY.DAT";
  // Stored angles are in radians. A tolerance of 1e-9 rad is about 6 mm on the ground.
  EXPECT_NEAR(fix.latitude, 33 * kRadiansPerDegree, 1e-9) << "Alabama's centre";
  EXPECT_NEAR(fix.longitude, -87 * kRadiansPerDegree, 1e-9);

  // Starts from the MEMORY.DAT of the run above, so a single key after the splash must be enough
  // to reach the page.
  ASSERT_EQ(RunScript("wait 300\nkey 13\nwait 300\nshot again\nquit\n"), 0);
  const std::vector<uint32_t> again = Shot("again");
  EXPECT_FALSE(ShotShowsText(again, "WARNING!", BuiltInFontId::kComicSans16)) << "no warning on a later start";
  EXPECT_FALSE(ShotShowsText(again, "English", BuiltInFontId::kArial15)) << "no language choice either";
  // Compares every pixel, so the page must come back exactly as the first start left it.
  EXPECT_EQ(again, page) << "the same first page";
}

// The year and month of the UTC date now, as the date entry shows them.
std::pair<int, int> YearMonthNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
  return {utc.tm_year + 1900, utc.tm_mon + 1};
}

// "Enter Coord" at the first start: 47 22.500 N, 8 30.000 E typed in the
// factory format (WGS 84, degrees and minutes), 1640 ft, 9:30 (AM or PM as
// the clock shows) on the 15th of the month shown, "Done"; TZ=UTC, so the
// local time the entry shows is UTC. The program ends on the first page with that
// position and time as the current fix.
TEST_F(OstrelProgram, EnterCoordSetsTheTypedPositionAndTimeAsTheCurrentFix) {
  using ostrel::gui::BuiltInFontId;
  // The fifth Enter takes the region list's first row, which leads to the entry at "Position". The
  // test above moves down one row first, picks an area and so starts at the time instead.
  const std::string script =
      "wait 300\nkey 13\nwait 100\nkey 13\nwait 100\nkey 13\nwait 100\nkey 13\nwait 100\nkey 13\nwait 200\n"
      "shot entry\n"
      "char 4\nchar 7\nchar 2\nchar 2\nchar 5\nchar 0\nchar 0\nkey 13\n"                     // 47 22.500 N
      "char 0\nchar 0\nchar 8\nchar 3\nchar 0\nchar 0\nchar 0\nchar 0\nkey 0x26\nkey 13\n"  // 008 30.000, W to E
      "wait 100\nkey 0x27\nchar 0\nchar 1\nchar 6\nchar 4\nchar 0\nkey 13\n"                // +01640 ft
      "char 0\nchar 9\nchar 3\nchar 0\nkey 13\nwait 100\nshot time\n"                       // 09:30, AM or PM as shown
      "char 1\nchar 5\nkey 13\nkey 13\nwait 300\nshot page\nquit\n";                        // the 15th, "Done"
  const char* savedZone = std::getenv("TZ");
  // The value is copied because setenv may invalidate the pointer from getenv; after this,
  // savedZone serves only to tell whether TZ was set at all.
  const std::string zone = savedZone ? savedZone : "";
  // The program inherits the test's environment through fork and execv, so setting the zone here
  // sets it for the run.
  setenv("TZ", "UTC", 1);
  std::pair<int, int> month;
  // The entry shows the month of the clock. If the month changes during the run, the one noted
  // before it may be wrong, so the script runs once more; a second change cannot follow so soon.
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
  // Only 9:30 is typed and the half of the day comes from the clock, so the snapshot decides
  // whether 09:30 or 21:30 UTC is expected.
  const bool pm = ShotShowsText(Shot("time"), "9:30PM", BuiltInFontId::kBArial16);
  EXPECT_TRUE(pm || ShotShowsText(Shot("time"), "9:30AM", BuiltInFontId::kBArial16));
  EXPECT_TRUE(ShotShowsText(Shot("entry"), "Position", BuiltInFontId::kBArial16));
  EXPECT_FALSE(ShotShowsText(Shot("page"), "Done", BuiltInFontId::kBArial16)) << "back on the first page";
  char utc[32];
  std::snprintf(utc, sizeof utc, "%04d-%02d-15 %02d:30:00", month.first, month.second, pm ? 21 : 9);
  const StoredFix fix = ReadStoredFix(MemoryDat(), utc);
  ASSERT_NE(fix.fixMode, -1) << "the checker read MEMORY.DAT";
  // 22.5 minutes are 0.375 of a degree, so the latitude is 47.375 degrees before the conversion to
  // radians.
  const double latitude = (47 + 22.5 / 60) * kRadiansPerDegree;
  const double longitude = 8.5 * kRadiansPerDegree;
  EXPECT_NEAR(fix.latitude, latitude, 1e-9);
  EXPECT_NEAR(fix.longitude, longitude, 1e-9);
  // 1640 ft are 499.872 m above the geoid; the geoid's own height at that place is added to get
  // the ellipsoidal height. The tolerance is 1 cm.
  EXPECT_NEAR(fix.height, 1640 * 0.3048 + ostrel::GeoidHeight(latitude, longitude), 1e-2)
      << "the typed height above the geoid, stored above the ellipsoid";
  EXPECT_EQ(fix.fixMode, 0) << "an entered position";
  EXPECT_EQ(fix.week, fix.expectedWeek);
  EXPECT_NEAR(fix.seconds, fix.expectedSeconds, 1e-3) << "the typed UTC time with 18 leap seconds";
}
