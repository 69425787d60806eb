/*
 * Starts a program by fork and exec and follows it through its process id and, if asked, a pipe on
 * its standard output. A pid_ of -1 means there is nothing left to wait for or signal; Wait and
 * Kill set it once the child is reaped, so a reused id is never signalled.
 */
#include "tests/support/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "tests/support/foreign_program.h"

namespace ostrel::testing {

using Clock = std::chrono::steady_clock;

ChildProcess::ChildProcess(const std::vector<std::string>& args, bool readOutput, const std::vector<int>& ignored) {
  // A child that ignores SIGTERM would leave Kill waiting without end, so it gets SIGKILL.
  killSignal_ = std::find(ignored.begin(), ignored.end(), SIGTERM) == ignored.end() ? SIGTERM : SIGKILL;
  int fds[2] = {-1, -1};
  if (readOutput && pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    if (readOutput) dup2(fds[1], STDOUT_FILENO);
    // Ignored signals stay ignored across exec, so the defaults are restored first.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::signal(signal, SIG_DFL);
    for (int signal : ignored) ::signal(signal, SIG_IGN);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ExecProgram(argv.data());
    // _exit skips the exit handlers and stream buffers copied from the parent.
    _exit(127);
  }
  if (readOutput) {
    // With this end left open, reading would never reach the end of the output.
    close(fds[1]);
    out_ = fds[0];
  }
}

ChildProcess::~ChildProcess() {
  Kill();
  if (out_ >= 0) close(out_);
}

// An unfinished line stays in buffer_ for the next call. An empty line also returns "", which ends
// Lines.
std::string ChildProcess::ReadLine(int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    pollfd p{out_, POLLIN, 0};
    if (out_ < 0 || left <= 0 || poll(&p, 1, left) <= 0) return {};
    char chunk[256];
    ssize_t n = read(out_, chunk, sizeof chunk);
    if (n <= 0) return {};
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

std::vector<std::string> ChildProcess::Lines(int ms) {
  std::vector<std::string> lines;
  for (std::string line = ReadLine(ms); !line.empty(); line = ReadLine(ms)) lines.push_back(line);
  return lines;
}

int ChildProcess::Wait() {
  int status = 0;
  if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ChildProcess::WaitFor(int ms) {
  if (pid_ <= 0) return -1;
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd < 0) return -1;
  pollfd p{pidfd, POLLIN, 0};
  // A pidfd turns readable when the process ends but does not reap it; Wait does that.
  const bool ended = poll(&p, 1, ms) > 0;
  close(pidfd);
  return ended ? Wait() : kStillRunning;
}

void ChildProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

void ChildProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, killSignal_);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace ostrel::testing
