/*
 * These tests start real host programs through DeviceProcess and check how a command string
 * becomes a child process. A test writes a command into the registry under its own device root,
 * Start looks it up by file name, and Wait or Poll hands back the exit status. SplitCommand, which
 * cuts a command into words, is tested on its own with a table.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/storage/device_root.h"
#include "platform/win/processes.h"
#include "platform/win/registry.h"
#include "tests/support/test_root.h"

namespace ostrel::win {
namespace {

class DeviceProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { storage::SetDeviceRoot(root_.Path()); }
  void TearDown() override { storage::SetDeviceRoot(saved_); }
  // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper, not the
  // calling test.
  static void MapBrivel(const std::string& command) {
    ASSERT_TRUE(WriteRegistryString(kUtilitiesKey, "Brivel.exe", command));
  }
  testing::TestRoot root_;
  // Initialised before SetUp changes the root, so TearDown can put the earlier one back.
  std::filesystem::path saved_ = storage::DeviceRoot();
};

TEST_F(DeviceProcessTest, RunsTheMappedCommandAndReportsItsExitStatus) {
  MapBrivel("/bin/sh -c \"exit 3\"");
  DeviceProcess process;
  ASSERT_TRUE(process.Start("BRIVEL.EXE"));  // file names ignore case
  EXPECT_FALSE(process.Start("Brivel.exe"));  // one process per object
  EXPECT_EQ(process.Wait(), 3);
  EXPECT_EQ(process.Wait(), -1);
}

TEST_F(DeviceProcessTest, AMissingOrUnusableCommandFailsToStart) {
  struct Case {
    const char* command;  // null: no mapping written
    const char* fileName;
  };
  const Case cases[] = {
      {nullptr, "Other.exe"},                    // not in the registry
      {nullptr, "Quastor.exe"},                  // in the default file, empty
      {"   ", "Brivel.exe"},                     // blanks only
      {"/nonexistent/brivel", "Brivel.exe"},     // no such program
      {"/tmp -c true", "Brivel.exe"},            // a folder, not a program
      {"/etc/passwd", "Brivel.exe"},             // a file that is no program
      {"/bin/sh -c \"exit 3", "Brivel.exe"},     // unterminated quote
      {"\"\" -c true", "Brivel.exe"},            // empty program name
      {"sh -c true", "Brivel.exe"},              // no search along PATH
      {"bin/sh -c true", "Brivel.exe"},          // nor from the working folder
  };
  // The registry carries over from row to row: each command replaces the last one for Brivel.exe,
  // and the null rows use names that no row maps.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command ? c.command : c.fileName);
    if (c.command) MapBrivel(c.command);
    DeviceProcess process;
    EXPECT_FALSE(process.Start(c.fileName));
    EXPECT_EQ(process.Wait(), -1);
  }
}

TEST_F(DeviceProcessTest, PollNeverWaitsAndReportsTheEndOnce) {
  const std::string fifo = (root_.Path() / "release").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  MapBrivel("/bin/sh -c \"read line < " + fifo + "; exit 4\"");
  DeviceProcess process;
  EXPECT_EQ(process.Poll(), -1) << "nothing started";
  ASSERT_TRUE(process.Start("Brivel.exe"));
  // The shell cannot get past its redirection until the fifo has a writer, so this holds whatever
  // the timing.
  EXPECT_EQ(process.Poll(), std::nullopt) << "still running";
  EXPECT_TRUE(process.IsRunning());
  const int pid = process.Pid();
  const int writer = open(fifo.c_str(), O_WRONLY);  // blocks until the utility reads
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "x\n", 2), 2);
  close(writer);
  // Without this wait Poll could come before the exit; WNOWAIT leaves the status for Poll to
  // collect.
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT), 0);  // ended, not reaped
  EXPECT_EQ(process.Poll(), 4);
  EXPECT_FALSE(process.IsRunning());
  EXPECT_EQ(process.Poll(), -1);
}

TEST_F(DeviceProcessTest, NoShellReadsTheCommand) {
  std::string marker = (root_.Path() / "injected").string();
  for (std::string command : {"/bin/true; touch " + marker, "/bin/true $(touch " + marker + ")",
                              "/bin/true `touch " + marker + "`"}) {
    MapBrivel(command);
    DeviceProcess process;
    // Either outcome of Start is accepted. Waiting first gives a touch the time to show before the
    // marker is looked for.
    if (process.Start("Brivel.exe")) process.Wait();
    EXPECT_FALSE(std::filesystem::exists(marker)) << command;
  }
}

TEST_F(DeviceProcessTest, TheUtilityInheritsNoOpenFile) {
  int fd = open("/dev/null", O_RDONLY);  // not close-on-exec
  ASSERT_GE(fd, 3);
  std::string fdPath = "/proc/$$/fd/" + std::to_string(fd);
  // The shell puts its own pid for $$. The check of descriptor 0 proves that the /proc path works,
  // since otherwise the missing fd would prove nothing.
  MapBrivel("/bin/sh -c \"test -e /proc/$$/fd/0 && test ! -e " + fdPath + "\"");
  DeviceProcess process;
  ASSERT_TRUE(process.Start("Brivel.exe"));
  EXPECT_EQ(process.Wait(), 0);
  close(fd);
}

TEST(SplitCommand, SplitsAtBlanksWithQuotesGrouping) {
  using Words = std::vector<std::string>;
  struct Case {
    const char* command;
    std::optional<Words> words;
  };
  // No words and one empty word differ: blanks give an empty list, a bare pair of quotes gives one
  // empty string. Inside quotes a backslash escapes a quote or a backslash, so "a\"b\\" becomes
  // the single word a"b\.
  const Case cases[] = {
      {"", Words{}},
      {"  \t ", Words{}},
      {"prog", Words{"prog"}},
      {" a   b\tc ", Words{"a", "b", "c"}},
      {"\"a b\" c", Words{"a b", "c"}},
      {"x\"a b\"y z", Words{"xa by", "z"}},
      {"\"\"", Words{""}},
      {"\"a\\\"b\\\\\"", Words{"a\"b\\"}},
      {"a\\b", Words{"a\\b"}},  // outside quotes a backslash is plain
      {"\"open", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommand(c.command), c.words) << c.command;
}

}  // namespace
}  // namespace ostrel::win
