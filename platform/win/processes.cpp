#include "platform/win/processes.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/registry.h"

extern char** environ;

namespace ostrel::win {
namespace {

bool IsWordBreak(char c) { return c == ' ' || c == '\t'; }

// Spawns argv[0], an absolute path (never searched for), with only the
// standard descriptors open. Returns the process id, or -1. A program that
// is not there, or not an executable file, is refused before any process is
// made: posix_spawn reports a failed exec only where the C library's child
// shares the caller's memory until the exec (not under qemu-user, which
// runs that child as a fork), and the command must fail to start alike
// everywhere.
int Spawn(std::vector<std::string>& words) {
  struct stat info {};
  if (stat(words.front().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(words.front().c_str(), X_OK) != 0) {
    return -1;
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? int(pid) : -1;
}

}  // namespace

std::optional<std::vector<std::string>> SplitCommand(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (size_t i = 0; i < command.size(); ++i) {
    char c = command[i];
    if (quoted && c == '\\' && i + 1 < command.size() && (command[i + 1] == '"' || command[i + 1] == '\\')) {
      word += command[++i];
    } else if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && IsWordBreak(c)) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quoted) return std::nullopt;
  if (inWord) words.push_back(std::move(word));
  return words;
}

DeviceProcess::~DeviceProcess() {
  if (pid_ > 0) waitpid(pid_, nullptr, WNOHANG);
}

bool DeviceProcess::Start(const std::string& fileName) {
  if (pid_ > 0) return false;
  std::optional<std::string> command = ReadRegistryString(kUtilitiesKey, fileName);
  if (!command) return false;
  std::optional<std::vector<std::string>> words = SplitCommand(*command);
  if (!words || words->empty() || words->front().empty() || words->front().front() != '/') return false;
  pid_ = Spawn(*words);
  return pid_ > 0;
}

int DeviceProcess::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  pid_t done;
  do {
    done = waitpid(pid_, &status, 0);
  } while (done < 0 && errno == EINTR);
  return done < 0 ? Reaped(-1) : Reaped(status);
}

std::optional<int> DeviceProcess::Poll() {
  if (pid_ <= 0) return -1;
  int status = 0;
  pid_t done;
  do {
    done = waitpid(pid_, &status, WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == 0) return std::nullopt;
  return done < 0 ? Reaped(-1) : Reaped(status);
}

int DeviceProcess::Reaped(int status) {
  pid_ = -1;
  if (status < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace ostrel::win
