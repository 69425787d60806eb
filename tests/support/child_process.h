// A program started by a test (the receiver emulator, ostrel itself), its
// standard output read line by line when asked; killed when the object goes
// unless it was waited for.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace ostrel::testing {

class ChildProcess {
 public:
  // args[0] is the program's path. SIGTERM, SIGINT and SIGHUP start at
  // their defaults, whatever the test was started with; the signals
  // `ignored` start ignored, as under nohup or in a shell script's
  // background job.
  explicit ChildProcess(const std::vector<std::string>& args, bool readOutput = true,
                        const std::vector<int>& ignored = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line, or "" when none came within ms.
  std::string ReadLine(int ms);
  // Every line until the output ends or ms pass without one.
  std::vector<std::string> Lines(int ms);
  // The exit code, -1 when it did not exit normally.
  int Wait();
  // As Wait, but kStillRunning when the program has not ended within ms.
  static constexpr int kStillRunning = -2;
  int WaitFor(int ms);
  // Sends the signal (the program is still to be waited for).
  void Signal(int signal);
  // SIGTERM, or SIGKILL when the program was started with SIGTERM ignored.
  void Kill();

 private:
  pid_t pid_ = -1;
  int killSignal_ = 0;
  int out_ = -1;
  std::string buffer_;
};

}  // namespace ostrel::testing
