/*
 * Opens a pseudo-terminal master, sets it raw and moves bytes through it with plain write, poll
 * and read. A failed setup leaves master_ at -1, which is what Ok() tests, so a caller checks that
 * before using the pair.
 */
#include "tests/support/pty_pair.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace ostrel::testing {

PtyPair::PtyPair() {
  int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  char* name = ptsname(fd);
  if (grantpt(fd) != 0 || unlockpt(fd) != 0 || name == nullptr) {
    close(fd);
    return;
  }
  // The master side passes bytes through unchanged too.
  termios tio{};
  if (tcgetattr(fd, &tio) == 0) {
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
  }
  master_ = fd;
  slavePath_ = name;
}

PtyPair::~PtyPair() { CloseMaster(); }

void PtyPair::CloseMaster() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

bool PtyPair::Send(std::string_view bytes) const {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The timeout starts again with each read, so slow but steady input can take longer in total. On a
// timeout, hang-up or error, what came so far is returned, possibly less than n bytes.
std::string PtyPair::Receive(size_t n, int timeoutMs) const {
  std::string out;
  while (out.size() < n) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0 || (p.revents & POLLIN) == 0) break;
    char buffer[4096];
    ssize_t got = read(master_, buffer, std::min(sizeof buffer, n - out.size()));
    if (got <= 0) break;
    out.append(buffer, static_cast<size_t>(got));
  }
  return out;
}

}  // namespace ostrel::testing
