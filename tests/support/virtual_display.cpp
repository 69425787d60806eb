/*
 * Spawns the server with the write end of a pipe as descriptor 3 and waits in the constructor for
 * the display number to arrive there. If none arrives, the name stays empty. The destructor
 * terminates the server and reaps it, retrying when a signal interrupts the wait.
 */
#include "tests/support/virtual_display.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace ostrel::testing {
namespace {

constexpr const char kXvfb[] = "/usr/bin/Xvfb";

}  // namespace

bool HasXvfb() { return access(kXvfb, X_OK) == 0; }

VirtualDisplay::VirtualDisplay() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy lacks the pipe's close-on-exec flag, so it stays open in the server.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {kXvfb, "-displayfd", "3", "-screen", "0", "640x800x24", "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // With this end still open here, a server that dies early would leave the read below waiting for
  // ever.
  close(fds[1]);
  // The server writes its display number once it accepts connections; its
  // end (a failed start) ends the read.
  std::string number;
  char c = 0;
  while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  // kill with pid -1 would signal every process it may reach.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace ostrel::testing
