/*
 * Drives the real program for end-to-end tests. A test hands over a script, which is written into
 * the test root and run headless by a child process; afterwards the test reads the PNG snapshots
 * and the MEMORY.DAT that the run left there. SetUp comes first: it builds the demonstration root
 * and walks through the first start, so that a test's own runs begin from a saved MEMORY.DAT.
 */
#include "tests/app/live_program.h"

#include <cstdio>

#include "platform/host/png_file.h"
#include "tests/support/shown_text.h"

namespace ostrel::testing {

namespace fs = std::filesystem;

const std::string kMakeDemoRoot = std::string(OSTREL_BINARY_DIR) + "/make_demo_root";
const std::string kEmulator = std::string(OSTREL_BINARY_DIR) + "/receiver_emulator";

void LiveProgram::SetUp() {
  ASSERT_EQ(ChildProcess({kMakeDemoRoot, Dir()}, false).Wait(), 0);
  ASSERT_EQ(Run("wait 300\nkey 13\nwait 100\nkey 13\nwait 100\nkey 13\nwait 100\nkey 13\nwait 100\n"
                "key 0x28\nkey 13\nwait 100\nkey 13\nwait 200\nkey 13\nkey 13\nkey 13\nwait 300\nquit\n"),
            0);
  ASSERT_TRUE(fs::exists(MemoryDat()));
}

std::unique_ptr<ChildProcess> LiveProgram::Start(const std::string& script) {
  root_.WriteFile("script.txt", script);
  return std::make_unique<ChildProcess>(std::vector<std::string>{OSTREL_BINARY, "--root", Dir(), "--headless",
                                                                 "--script", Dir() + "/script.txt", "--shots",
                                                                 Dir() + "/shots"},
                                        false);
}

int LiveProgram::Run(const std::string& script) { return Start(script)->Wait(); }

bool LiveProgram::HasShot(const std::string& name) const {
  return fs::exists(root_.Path() / "shots" / (name + ".png"));
}

// A missing or unreadable snapshot fails the test but still returns, because gtest's ASSERT macros
// cannot be used in a function that returns a value.
std::vector<uint32_t> LiveProgram::Shot(const std::string& name) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  std::string error;
  EXPECT_TRUE(host::ReadPng(root_.Path() / "shots" / (name + ".png"), pixels, w, h, &error)) << error;
  return pixels;
}

bool Shows(const std::vector<uint32_t>& shot, const gui::GuiRect& area, const std::string& text,
           gui::BuiltInFontId font) {
  return ShowsTextIn(shot, area, text.c_str(), gui::BuiltInFont(font));
}

// Slides a window one font height tall down the area and returns the first row that matches, or
// -1. With a font height of 16 and an area from 0 to 319 the last row tried is 304.
int TextTop(const std::vector<uint32_t>& shot, const gui::GuiRect& area, const std::string& text,
            gui::BuiltInFontId font) {
  const int h = int(gui::BuiltInFont(font)->height);
  for (int y = area.top; y + h <= area.bottom + 1; ++y) {
    if (Shows(shot, gui::GuiRect(area.left, y, area.right, y + h + 1), text, font)) return y;
  }
  return -1;
}

// Reading stops at the first output that is not an integer, so a failed script gives a short or
// empty vector: check the size before indexing.
std::vector<int> StoredInts(const fs::path& memoryDat, uint32_t offset, int count) {
  const std::string command = std::string("'") + OSTREL_PYTHON + "' '" + OSTREL_SOURCE_DIR +
                              "/tests/app/memory_dat_fields.py' '" + memoryDat.string() + "' " +
                              std::to_string(offset) + ":" + std::to_string(count);
  std::vector<int> values;
  if (FILE* out = popen(command.c_str(), "r")) {
    int v = 0;
    while (std::fscanf(out, "%d", &v) == 1) values.push_back(v);
    pclose(out);
  }
  return values;
}

}  // namespace ostrel::testing
