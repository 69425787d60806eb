/*
 * Forks a child that leads a new session on the pty, with two pipes between the processes. One
 * carries the child's single byte of success or failure to the constructor; the other holds the
 * child in a read until End closes it. A failed setup leaves held_ false.
 */
#include "tests/support/session_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ostrel::testing {

SessionTerminal::SessionTerminal() {
  if (!pty_.Ok()) return;
  int ready[2], release[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return;
  if (pipe2(release, O_CLOEXEC) != 0) {
    close(ready[0]);
    close(ready[1]);
    return;
  }
  const std::string path = pty_.SlavePath();
  leader_ = fork();
  if (leader_ == 0) {
    // Only async-signal-safe calls in the child of a threaded process.
    close(ready[0]);
    // With its own copy open the child would never see end of file, and waitpid in End would hang.
    close(release[1]);
    char held = 0;
    if (setsid() >= 0) {
      const int fd = open(path.c_str(), O_RDWR);
      if (fd >= 0 && ioctl(fd, TIOCSCTTY, 0) == 0) held = 1;
    }
    (void)!write(ready[1], &held, 1);
    char c;
    while (read(release[0], &c, 1) > 0) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  release_ = release[1];
  char held = 0;
  if (leader_ > 0 && read(ready[0], &held, 1) == 1) held_ = held == 1;
  close(ready[0]);
}

SessionTerminal::~SessionTerminal() { End(); }

void SessionTerminal::End() {
  if (release_ >= 0) close(release_);
  release_ = -1;
  if (leader_ > 0) waitpid(leader_, nullptr, 0);
  leader_ = -1;
  held_ = false;
}

}  // namespace ostrel::testing
