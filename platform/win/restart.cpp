/*
 * Keeps one restart command for the whole process and replaces the process image with it through
 * execv. Saving, setting and reading the command share one mutex. RestartProgram works on its own
 * copy, so the lock is free again before the exec.
 */
#include "platform/win/restart.h"

#include <cstdio>
#include <linux/close_range.h>
#include <mutex>
#include <unistd.h>

namespace ostrel::win {
namespace {

constexpr const char* kOwnFile = "/proc/self/exe";

std::mutex& CommandMutex() {
  static std::mutex m;
  return m;
}

RestartCommand& KeptCommand() {
  static RestartCommand command{kOwnFile, {}};
  return command;
}

}  // namespace

std::filesystem::path ProgramFilePath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink(kOwnFile, error);
  return error ? std::filesystem::path() : path;
}

bool SaveRestartCommand(const std::vector<std::string>& arguments) {
  std::filesystem::path own = ProgramFilePath();
  // The path is resolved now because the link follows the running file, not whatever is later put
  // in its place under the same name.
  SetRestartCommand(RestartCommand{own.empty() ? std::filesystem::path(kOwnFile) : own, arguments});
  return !own.empty();
}

void SetRestartCommand(const RestartCommand& command) {
  std::lock_guard lock(CommandMutex());
  KeptCommand() = command;
}

RestartCommand GetRestartCommand() {
  std::lock_guard lock(CommandMutex());
  return KeptCommand();
}

bool RestartProgram() {
  RestartCommand command = GetRestartCommand();
  std::string program = command.program.string();
  // argv points into the local command and program strings, so both must stay alive and unchanged
  // until execv.
  std::vector<char*> argv;
  argv.push_back(program.data());
  for (std::string& a : command.arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  // execv discards the stdio buffers, so output not yet written would be lost.
  std::fflush(nullptr);
  // The new program inherits no open file but the standard three; should the
  // start fail, this process keeps them all.
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  execv(program.c_str(), argv.data());
  return false;  // execv returns only when it failed
}

}  // namespace ostrel::win
