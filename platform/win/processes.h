// The device utilities ("Brivel.exe", "Quastor.exe") as host commands. The
// registry names the command of each under kUtilitiesKey, the value name
// being the utility's file name. The command is a program and its arguments,
// split at blanks (double quotes group, a backslash in quotes keeps the next
// " or \); it runs without a shell and inherits no open file but the standard
// three. The program must be named by its absolute path: it is never looked
// up along a search path. A utility without a command fails to start, as a
// failed process start does on the device.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::win {

class DeviceProcess {
 public:
  DeviceProcess() = default;
  ~DeviceProcess();  // reaps the process if it has ended; never waits
  DeviceProcess(const DeviceProcess&) = delete;
  DeviceProcess& operator=(const DeviceProcess&) = delete;

  // Starts the utility of this file name. False when no command is named for
  // it, the command is empty or malformed, its program is not an absolute
  // path or cannot be started, or this object already runs one.
  bool Start(const std::string& fileName);
  // Waits without a time limit for the process to end. Its exit status, or
  // -1 when nothing was started or it ended by a signal.
  int Wait();
  // Never waits: nothing while the process still runs; once it has ended,
  // its exit status as Wait gives it (-1 also when nothing was started).
  std::optional<int> Poll();
  bool IsRunning() const { return pid_ > 0; }
  int Pid() const { return pid_; }

 private:
  int Reaped(int status);

  int pid_ = -1;
};

// A command split into its words; nothing for an unterminated quote.
std::optional<std::vector<std::string>> SplitCommand(std::string_view command);

}  // namespace ostrel::win
