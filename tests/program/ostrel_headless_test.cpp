// End to end: the real ostrel program, headless, driven by a script.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "platform/host/png_file.h"
#include "tests/program/live_program.h"
#include "tests/support/test_root.h"

namespace ostrel::ostrel_headless {

using ostrel::testing::kOstrel;

int RunOstrel(const std::string& args) {
  const int status = std::system((kOstrel + " " + args + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The exit code is the program's own (a device root without maps ends the
// start-up with its error box), so only the run and the snapshot are checked.
TEST(OstrelHeadless, ScriptDrivesTheProgramAndWritesSnapshots) {
  ostrel::testing::TestRoot root;
  root.WriteFile("script.txt", "wait 50\nshot start\nquit\n");
  const std::string dir = root.Path().string();
  const int code = RunOstrel("--root '" + dir + "' --headless --script '" + dir + "/script.txt' --shots '" + dir + "/shots'");
  EXPECT_NE(code, -1) << "the program ended normally";
  EXPECT_NE(code, 2) << "the options and the script were accepted";
  std::vector<uint32_t> start;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(ostrel::host::ReadPng(root.Path() / "shots" / "start.png", start, w, h, &error)) << error;
  EXPECT_EQ(w, 240);
  EXPECT_EQ(h, 320);
  bool painted = false;
  for (uint32_t px : start) painted = painted || px != start[0];
  EXPECT_TRUE(painted) << "the program drew its screen before the shot";
}

TEST(OstrelHeadless, BadScriptAndBadOptionsFailBeforeRunning) {
  ostrel::testing::TestRoot root;
  root.WriteFile("bad.txt", "wait 10\nfly away\n");
  const std::string dir = root.Path().string();
  EXPECT_EQ(RunOstrel("--root '" + dir + "' --headless --script '" + dir + "/bad.txt'"), 2);
  EXPECT_EQ(RunOstrel("--no-such-option"), 2);
  EXPECT_EQ(RunOstrel("--help"), 0);
}

}  // namespace ostrel::ostrel_headless
