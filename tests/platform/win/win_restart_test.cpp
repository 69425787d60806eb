#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/win/restart.h"

namespace ostrel::win {
namespace {

class RestartTest : public ::testing::Test {
 protected:
  void TearDown() override { SetRestartCommand(saved_); }
  RestartCommand saved_ = GetRestartCommand();
};

TEST_F(RestartTest, SaveKeepsTheOwnFileAndTheArguments) {
  ASSERT_TRUE(SaveRestartCommand({"--root", "dev ice", "--headless"}));
  RestartCommand command = GetRestartCommand();
  EXPECT_EQ(command.program.filename(), ProgramFilePath().filename());
  EXPECT_TRUE(std::filesystem::is_regular_file(command.program));
  EXPECT_EQ(command.arguments, (std::vector<std::string>{"--root", "dev ice", "--headless"}));
}

TEST_F(RestartTest, AFailedStartReturnsFalseAndTheProcessGoesOn) {
  SetRestartCommand({"/nonexistent/ostrel", {"--root", "x"}});
  EXPECT_FALSE(RestartProgram());
}

TEST_F(RestartTest, RestartReplacesTheProcessWithItsArgumentsUntouched) {
  // The new program checks that its argument arrived as one word, unread by
  // any shell, and that it inherited no open file; then it ends with 42.
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open("/dev/null", O_RDONLY);  // not close-on-exec
    std::string check = "test \"$0\" = 'a b; exit 9' && test ! -e /proc/$$/fd/" + std::to_string(fd) + " && exit 42";
    SetRestartCommand({"/bin/sh", {"-c", check, "a b; exit 9"}});
    RestartProgram();
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 42);
}

}  // namespace
}  // namespace ostrel::win
