// The quit signals: handler, pipe and watcher.
#include "platform/host/quit_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <mutex>

#include "platform/win/message_loop.h"

namespace ostrel::host {
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr unsigned char kStopByte = 0;  // no signal has the number 0

// The pipe from the handler to the watcher. Made once and never closed: a
// handler still running on another thread while the handlers are put back
// can never write into a descriptor that meanwhile names another file.
std::atomic<int> pipeRead{-1};
std::atomic<int> pipeWrite{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read inside a signal handler");

std::atomic<bool> installed{false};
struct sigaction earlier[std::size(kQuitSignals)];
// Which of the signals have our handler (a signal the program was started
// with ignored keeps being ignored).
bool caught[std::size(kQuitSignals)];

// Whoever started the program (nohup, a shell's background job, a service
// manager) asked for the signal to be ignored: the program keeps it so.
bool InheritedIgnored(int signal) {
  struct sigaction now {};
  return sigaction(signal, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN;
}

bool MakePipe() {
  static std::once_flag once;
  std::call_once(once, [] {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    pipeRead.store(fds[0]);
    pipeWrite.store(fds[1]);
  });
  return pipeWrite.load() >= 0;
}

// Async-signal-safe: one write, errno kept. A full pipe holds requests
// enough already.
extern "C" void OnQuitSignal(int signal) {
  const int savedErrno = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] ssize_t written = write(pipeWrite.load(), &number, 1);
  errno = savedErrno;
}

void WriteStop() {
  const unsigned char stop = kStopByte;
  [[maybe_unused]] ssize_t written = write(pipeWrite.load(), &stop, 1);
}

// What an earlier object's watcher left unread.
void Drain() {
  unsigned char bytes[64];
  while (read(pipeRead.load(), bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

QuitSignals::QuitSignals() {
  if (!MakePipe() || installed.exchange(true)) return;
  Drain();
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  // Interrupted system calls go on; the three signals wait for each other.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : kQuitSignals) sigaddset(&action.sa_mask, signal);
  watcher_ = std::thread([this] { Watch(); });
  for (size_t i = 0; i < std::size(kQuitSignals); ++i) {
    caught[i] = !InheritedIgnored(kQuitSignals[i]) && sigaction(kQuitSignals[i], &action, &earlier[i]) == 0;
  }
  ok_ = true;
}

QuitSignals::~QuitSignals() {
  if (!ok_) return;
  if (!keepUntilExit_) {
    for (size_t i = 0; i < std::size(kQuitSignals); ++i) {
      if (caught[i]) sigaction(kQuitSignals[i], &earlier[i], nullptr);
    }
  }
  stop_.store(true);
  WriteStop();
  watcher_.join();
  // Kept handlers stay the only ones: `installed` stays set, so no later
  // object takes them out again.
  if (!keepUntilExit_) installed.store(false);
}

void QuitSignals::Watch() {
  const int fd = pipeRead.load();
  while (!stop_.load()) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, -1) < 0 && errno != EINTR) return;
    unsigned char bytes[64];
    ssize_t n = 0;
    while ((n = read(fd, bytes, sizeof bytes)) > 0) {
      for (ssize_t i = 0; i < n; ++i) {
        if (bytes[i] != kStopByte) pending_.store(bytes[i]);
      }
    }
    if (pending_.load() != 0) win::WakeMessageLoop();
  }
}

}  // namespace ostrel::host
