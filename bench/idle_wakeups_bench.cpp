// How often the headless program wakes up while idle: the real `ostrel`
// runs on a demonstration root whose PC port "COM1:" is a quiet
// pseudo-terminal and whose receiver port is absent, with a script that only
// waits. After the start-up has settled, the voluntary context switches of
// all its threads (each one a sleep that ended) are counted over a window.
// The counters give the wake-ups per second, and the same less the 700 ms
// periodic step's 1.43 a second.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/registry.h"
#include "tests/support/pty_pair.h"
#include "tests/support/test_root.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kSettleMs = 3000;
constexpr int kWindowMs = 10000;
constexpr double kStepsPerSecond = 1000.0 / 700.0;

pid_t Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

int WaitFor(pid_t pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The sum of the voluntary context switches of every thread of the process,
// and the number of its threads.
long VoluntarySwitches(pid_t pid, int& threads) {
  long sum = 0;
  threads = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) sum += std::stol(line.substr(24));
    }
    ++threads;
  }
  return sum;
}

// The default registry with the PC port on the pty and the receiver port on
// a device that does not exist.
std::string Registry(const std::string& pcPort) {
  std::istringstream in(ostrel::win::DefaultRegistryText());
  std::string out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("DRIVERS\\ACTIVE\\01\\HostPath", 0) == 0) line = "DRIVERS\\ACTIVE\\01\\HostPath = " + pcPort;
    if (line.rfind("DRIVERS\\ACTIVE\\02\\HostPath", 0) == 0) line = "DRIVERS\\ACTIVE\\02\\HostPath = /nonexistent/gps";
    out += line + "\n";
  }
  return out;
}

void BM_HeadlessIdleWakeups(benchmark::State& state) {
  const std::string bin = OSTREL_BINARY_DIR;
  ostrel::testing::TestRoot root;
  ostrel::testing::PtyPair pc;
  if (!pc.Ok()) return state.SkipWithError("no pseudo-terminal");
  const std::string dir = root.Path().string();
  if (WaitFor(Spawn({bin + "/make_demo_root", dir})) != 0) return state.SkipWithError("make_demo_root failed");
  std::ofstream(root.Path() / "registry.txt") << Registry(pc.SlavePath());
  const int scriptMs = kSettleMs + kWindowMs + 1000;
  std::ofstream(root.Path() / "idle.script") << "wait " << scriptMs << "\nquit\n";
  double wakesPerSecond = 0.0;
  int threads = 0;
  for (auto _ : state) {
    pid_t program = Spawn({bin + "/ostrel", "--root", dir, "--headless", "--script", dir + "/idle.script"});
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
    const auto start = std::chrono::steady_clock::now();
    const long before = VoluntarySwitches(program, threads);
    std::this_thread::sleep_for(std::chrono::milliseconds(kWindowMs));
    const long after = VoluntarySwitches(program, threads);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (WaitFor(program) != 0) return state.SkipWithError("the program did not end cleanly");
    wakesPerSecond = static_cast<double>(after - before) / seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["wakes_per_s"] = wakesPerSecond;
  state.counters["beyond_step_per_s"] = wakesPerSecond - kStepsPerSecond;
  state.counters["threads"] = threads;
}
BENCHMARK(BM_HeadlessIdleWakeups)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
