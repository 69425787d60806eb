/*
 * Sleeps on inotify reports for the file's folder and looks for the file again after each batch,
 * until a fixed deadline.
 */
#include "tests/support/file_wait.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>

namespace ostrel::testing {

bool WaitForFile(const std::filesystem::path& file, int ms) {
  using Clock = std::chrono::steady_clock;
  const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  // Without inotify there is a single look and no waiting.
  if (fd < 0) return std::filesystem::exists(file);
  // Watched before the first look, so a file made in between is reported.
  inotify_add_watch(fd, file.parent_path().c_str(), IN_CREATE | IN_MOVED_TO);
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  bool found = std::filesystem::exists(file);
  while (!found) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, int(left)) <= 0) break;
    alignas(inotify_event) char events[4096];
    // Empties the queue, so the next poll sleeps until something new happens; the non-blocking
    // read ends the loop.
    while (read(fd, events, sizeof events) > 0) {
    }
    found = std::filesystem::exists(file);
  }
  close(fd);
  return found;
}

}  // namespace ostrel::testing
