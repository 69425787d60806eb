// What the benchmarks that run whole programs share: starting a program (with
// extra environment variables, its output thrown away), waiting for it with
// its resource usage, the voluntary context switches of its threads, and the
// path of the `ostrel` to measure (this build's, or another build's given by
// --ostrel=PATH on the benchmark's command line, for before-and-after
// figures).
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/build_paths.h"

extern char** environ;

namespace ostrel::bench {

// The program measured: this build's ostrel unless --ostrel=PATH names one.
inline std::string& MeasuredProgram() {
  static std::string path = std::string(OSTREL_BINARY_DIR) + "/ostrel";
  return path;
}

// Takes --ostrel=PATH out of the arguments (before benchmark::Initialize).
inline void TakeProgramOption(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--ostrel=", 9) == 0) {
      MeasuredProgram() = argv[i] + 9;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
}

// The benchmark program's main: --ostrel=PATH, then Google Benchmark's own
// options.
inline int RunBenchmarks(int argc, char** argv) {
  TakeProgramOption(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// Starts args[0] with the environment plus `extra` ("NAME=value"), standard
// output to `output` (made anew) and standard error to /dev/null; -1 when it
// cannot be started.
inline pid_t Spawn(std::vector<std::string> args, const std::vector<std::string>& extra = {},
                   const std::string& output = "/dev/null") {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env(extra);
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the program; its exit code (-1 when it did not exit normally)
// and, when asked, its resource usage.
inline int WaitFor(pid_t pid, struct rusage* usage = nullptr) {
  int status = 0;
  struct rusage ignored {};
  if (pid <= 0 || wait4(pid, &status, 0, usage != nullptr ? usage : &ignored) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The voluntary context switches (sleeps that ended) of one thread of a
// process; -1 when it is gone.
inline long ThreadSwitches(pid_t pid, pid_t tid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  }
  return -1;
}

// The sum of the voluntary context switches of every thread of the process,
// and the number of its threads.
inline long VoluntarySwitches(pid_t pid, int& threads) {
  long sum = 0;
  threads = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    const long n = ThreadSwitches(pid, pid_t(std::stol(task.path().filename().string())));
    if (n >= 0) sum += n;
    ++threads;
  }
  return sum;
}

}  // namespace ostrel::bench
