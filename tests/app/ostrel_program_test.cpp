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

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/png_file.h"
#include "tests/support/test_root.h"

namespace {

namespace fs = std::filesystem;

const std::string kOstrel = OSTREL_BINARY;
const std::string kMakeDemoRoot = std::string(OSTREL_BINARY_DIR) + "/make_demo_root";
constexpr int kExitBaseMapMissing = 255;  // -1 as a process exit code
constexpr uint32_t kMemoryDatSize = 135030;
constexpr uint32_t kSettingsBlockId = 5;
constexpr uint32_t kSettingsBlockSize = 1240;
constexpr uint32_t kBaseMapFieldOffset = 1064;
constexpr uint32_t kCheckedBytes = 1236;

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

// Whether any pixel of the band y0..y1 differs between two shots.
bool BandDiffers(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int y0, int y1) {
  for (int i = y0 * 240; i < (y1 + 1) * 240 && i < int(a.size()) && i < int(b.size()); ++i)
    if (a[i] != b[i]) return true;
  return false;
}

int CountColour(const std::vector<uint32_t>& pixels, uint32_t rgb) {
  int n = 0;
  for (uint32_t p : pixels) n += (p & 0xFFFFFF) == rgb;
  return n;
}

TEST_F(OstrelProgram, StartsShowsItsFirstScreenTakesKeysAndSavesOnQuit) {
  ASSERT_EQ(RunScript("wait 300\nshot start\nkey 0x28\nshot down\nwait 1600\nshot later\nquit\n"), 0);
  std::vector<uint32_t> start = Shot("start");
  std::vector<uint32_t> down = Shot("down");
  std::vector<uint32_t> later = Shot("later");
  ASSERT_EQ(start.size(), 240u * 320u);
  EXPECT_NE(start[5 * 240 + 5], start[300 * 240 + 5]) << "a title band over the screen";
  EXPECT_TRUE(BandDiffers(start, down, 80, 103)) << "the key reached the first screen";
  EXPECT_FALSE(BandDiffers(start, down, 0, 31)) << "the title stays";
  EXPECT_TRUE(BandDiffers(down, later, 112, 135)) << "periodic messages arrive every 700 ms";
  ASSERT_TRUE(fs::exists(MemoryDat()));
  EXPECT_EQ(fs::file_size(MemoryDat()), kMemoryDatSize);
  EXPECT_FALSE(fs::exists(root_.Internal() / "MEMORY.DAT.tmp"));
}

TEST_F(OstrelProgram, EndOfScriptQuitsInOrder) {
  ASSERT_EQ(RunScript("wait 100\n"), 0);
  EXPECT_TRUE(fs::exists(MemoryDat()));
}

// The settings block of MEMORY.DAT with another base-map name and its check
// word (XOR of the field halfwords, plus 1) made to match.
void PatchBaseMapName(const ostrel::testing::TestRoot& root, const std::string& name) {
  const fs::path file = "DaVadero/MEMORY.DAT";
  std::string bytes = root.ReadFile(file);
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
  };
  const uint32_t headerSize = u32(8);
  size_t block = 0;
  for (size_t at = 12; at + 12 <= headerSize; at += 12) {
    if ((u32(at) & 0xFF) == kSettingsBlockId && u32(at + 8) == kSettingsBlockSize) block = u32(at + 4);
  }
  ASSERT_NE(block, 0u);
  ASSERT_LE(block + kSettingsBlockSize, bytes.size());
  std::memset(&bytes[block + kBaseMapFieldOffset], 0, 14);
  std::memcpy(&bytes[block + kBaseMapFieldOffset], name.data(), name.size());
  uint8_t x[2] = {0, 0};
  for (uint32_t i = 0; i < kCheckedBytes; ++i) x[i & 1] ^= uint8_t(bytes[block + i]);
  const uint16_t check = uint16_t(((x[1] << 8) | x[0]) + 1);
  bytes[block + kCheckedBytes] = char(check & 0xFF);
  bytes[block + kCheckedBytes + 1] = char(check >> 8);
  root.WriteFile(file, bytes);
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
  // The first program stays up long enough for a slow second start to meet it.
  pid_t first = Spawn(Ostrel("wait 6000\nquit\n"));
  // Wait until the first program holds its instance lock.
  const std::string lockPath = (root_.Path() / "Ostrel.exe.lock").string();
  bool held = false;
  for (int i = 0; i < 400 && !held; ++i) {
    int fd = open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      held = flock(fd, LOCK_EX | LOCK_NB) != 0;
      if (!held) flock(fd, LOCK_UN);
      close(fd);
    }
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(held) << "the first program took its lock";
  root_.WriteFile("second.txt", "shot second\nquit\n");
  EXPECT_EQ(RunToEnd({kOstrel, "--root", root_.Path().string(), "--headless", "--script",
                 (root_.Path() / "second.txt").string(), "--shots", (root_.Path() / "shots").string()}),
            0);
  EXPECT_FALSE(fs::exists(root_.Path() / "shots" / "second.png")) << "the second program never ran";
  EXPECT_EQ(Wait(first), 0) << "the first one runs on undisturbed";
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

}  // namespace
