/*
 * Runs the current executable again for one named test and collects what it prints. RunTestAlone
 * passes the test's name to the child in an environment variable, where IsOwnProcessOf finds it;
 * without that mark the child would start yet another child instead of running the test body.
 */
#include "tests/support/own_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tests/support/foreign_program.h"

extern char** environ;

namespace ostrel::testing {
namespace {

constexpr char kOwnProcessVariable[] = "OSTREL_TEST_IN_OWN_PROCESS";

}  // namespace

bool IsOwnProcessOf(const std::string& test) {
  const char* value = std::getenv(kOwnProcessVariable);
  return value != nullptr && test == value;
}

int RunTestAlone(const std::string& test, std::string& output) {
  output.clear();
  std::error_code error;
  std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error) return -1;
  std::string filter = "--gtest_filter=" + test;
  std::vector<char*> argv = {program.data(), filter.data(), nullptr};
  // The environment less GoogleTest's settings (a shard of the first run
  // would filter the test out, its output file be written over).
  std::vector<std::string> kept;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // An inherited mark is dropped too, so that the one added below is the only one.
    if (std::strncmp(*entry, "GTEST_", 6) == 0 ||
        std::strncmp(*entry, kOwnProcessVariable, sizeof kOwnProcessVariable - 1) == 0) {
      continue;
    }
    kept.emplace_back(*entry);
  }
  kept.push_back(std::string(kOwnProcessVariable) + "=" + test);
  std::vector<char*> envp;
  // Pointers are taken once `kept` is complete, since its growth could move the strings.
  for (std::string& entry : kept) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int fds[2];
  // Close-on-exec drops the child's original pipe ends; the copies made by dup2 stay open.
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = SpawnProgram(&pid, program.c_str(), &actions, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held a write end, read would never report end of file.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return -1;
  }
  char chunk[4096];
  // The pipe is drained before waitpid, as a child with more output than the pipe holds would
  // block and never exit.
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) != 0;) {
    if (n > 0) output.append(chunk, size_t(n));
    else if (errno != EINTR) break;
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ostrel::testing
