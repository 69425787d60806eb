// How often the program wakes up while idle. The real `ostrel` runs on a
// demonstration root whose PC port "COM1:" is a quiet pseudo-terminal and
// whose receiver port is absent, with a script that only waits: headless,
// and in its window on a virtual X server (Xvfb). Two more runs show the map
// page with a standing receiver (the receiver emulator, one epoch a second,
// on "GPS2:"), after a first start that has set the position: headless and
// in the window. After the
// start-up has settled (with the receiver: once the link's set-up is over,
// the search for the receiver's rate and the messages switched on, which
// the emulator's log of the commands it heard shows by falling silent), the
// voluntary context switches (each one a sleep
// that ended) are counted over a window of time: of all the program's
// threads, and of the GUI thread alone (the main thread, which runs the
// message loop and the window). The counters give the wake-ups per second,
// and the same less the 700 ms periodic step's 1.43 a second (and, with the
// receiver, less its epoch's one a second too: what is left is the
// program's own timers).
//
// --ostrel=PATH measures another build's program (before and after).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/program_runs.h"
#include "bench/quick_run.h"
#include "platform/win/registry.h"
#include "tests/build_paths.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"
#include "tests/support/pty_pair.h"
#include "tests/support/test_root.h"
#include "tests/support/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using ostrel::bench::Spawn;
using ostrel::bench::WaitFor;

constexpr int kSettleMs = 3000;
// With the receiver: its link's set-up (the search for its rate, the switch
// to the working rate, the messages switched on) is over once the receiver
// has heard no command for this long (the set-up sends one every 100 ms and
// waits at most a second for an answer)...
constexpr int kSetUpQuietMs = 3000;
// ...which it must be within this (it takes some 12 s).
constexpr int kSetUpLimitMs = 60000;
// The short run measures a second only.
const int kWindowMs = ostrel::bench::QuickRun() ? 1000 : 10000;
constexpr double kStepsPerSecond = 1000.0 / 700.0;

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

struct Counts {
  double gui = 0, all = 0;
  int threads = 0;
};

// The keys past the splash and the map set's notices.
constexpr const char kPastSplash[] =
    "until 30000 pixel 120 160 4682B4\nkey 13\nuntil 20000 drawn\nkey 13\nuntil 20000 drawn\n";

// A first start on the demonstration root: English, the warning, the
// region's coordinates kept, the time and date confirmed; then the map page
// chosen for the next start, without its tips.
bool FirstStartOnTheMapPage(const ostrel::testing::TestRoot& root) {
  const std::string dir = root.Path().string();
  std::ofstream(root.Path() / "first.script")
      << kPastSplash
      << "until 20000 text English\nkey 13\nuntil 20000 text WARNING!\nkey 13\n"
         "until 20000 text ATTENTION!\nkey 13\nuntil 20000 text Enter Coord\nkey 0x28\nkey 13\n"
         "until 20000 text Alabama\nkey 13\nuntil 20000 text Done\nkey 13\nkey 13\nkey 13\n"
         "until 20000 text Power External\nquit\n";
  const std::vector<std::string> run = {ostrel::bench::MeasuredProgram(), "--root", dir, "--headless", "--script",
                                        dir + "/first.script", "--shots", dir + "/shots"};
  if (WaitFor(Spawn(run)) != 0) return false;
  const fs::path memory = root.Internal() / "MEMORY.DAT";
  return ostrel::testing::PatchMemoryDatSetting(memory, ostrel::testing::kNavPageIndex, int32_t{1}) &&
         ostrel::testing::PatchMemoryDatSetting(memory, ostrel::testing::kShowPositionTips, uint8_t{0});
}

// The receiver emulator standing still, one epoch a second, on a
// pseudo-terminal it maps to "GPS2:" in the root's registry (and unmaps
// when it ends); stopped when the object goes.
class StandingReceiver {
 public:
  explicit StandingReceiver(const ostrel::testing::TestRoot& root) : log_(root.Path() / "emulator.log") {
    const fs::path registry = root.Path() / "registry.txt";
    std::string before = Read(registry);
    pid_ = Spawn({std::string(OSTREL_BINARY_DIR) + "/receiver_emulator", "--root", root.Path().string(), "--speed",
                  "0", "--log", "1"},
                 {}, log_.string());
    // Mapped once the registry names another device for the port.
    for (int i = 0; i < 600 && pid_ > 0 && !mapped_; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      mapped_ = Read(registry) != before;
    }
  }
  ~StandingReceiver() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    WaitFor(pid_);
  }
  bool Ok() const { return mapped_; }

  // Waits until the program has set the receiver up: the emulator's log
  // (its pty's name, then one line a command heard) has grown past its
  // first line and then stayed as it was for kSetUpQuietMs; false when
  // that has not come within kSetUpLimitMs.
  bool WaitForTheSetUp() const {
    using Clock = std::chrono::steady_clock;
    const auto limit = Clock::now() + std::chrono::milliseconds(kSetUpLimitMs);
    std::string seen = Read(log_);
    auto changed = Clock::now();
    while (Clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::string now = Read(log_);
      if (now != seen) {
        seen = now;
        changed = Clock::now();
      } else if (std::count(seen.begin(), seen.end(), '\n') > 1 &&
                 Clock::now() - changed >= std::chrono::milliseconds(kSetUpQuietMs)) {
        return true;
      }
    }
    return false;
  }

 private:
  static std::string Read(const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  fs::path log_;
  pid_t pid_ = -1;
  bool mapped_ = false;
};

// Runs the program idle with the options and counts its wake-ups; with a
// receiver, on the map page after a first start.
bool MeasureIdle(benchmark::State& state, const std::vector<std::string>& options,
                 const std::vector<std::string>& environment, Counts& counts, bool receiver = false) {
  const std::string bin = OSTREL_BINARY_DIR;
  ostrel::testing::TestRoot root;
  ostrel::testing::PtyPair pc;
  if (!pc.Ok()) return state.SkipWithError("no pseudo-terminal"), false;
  const std::string dir = root.Path().string();
  if (WaitFor(Spawn({bin + "/make_demo_root", dir})) != 0) return state.SkipWithError("make_demo_root failed"), false;
  std::ofstream(root.Path() / "registry.txt") << Registry(pc.SlavePath());
  if (receiver && !FirstStartOnTheMapPage(root)) return state.SkipWithError("the first start failed"), false;
  std::optional<StandingReceiver> gps;
  if (receiver) {
    gps.emplace(root);
    if (!gps->Ok()) return state.SkipWithError("the receiver emulator did not start"), false;
  }
  // With the receiver the program is ended (SIGTERM, a quit in order) once
  // measured: its set-up takes what it takes.
  const int scriptMs = (receiver ? kSetUpLimitMs : kSettleMs) + kWindowMs + 1000;
  std::ofstream(root.Path() / "idle.script") << (receiver ? std::string(kPastSplash) + "key 13\n" : std::string())
                                             << "wait " << scriptMs << "\nquit\n";
  std::vector<std::string> args = {ostrel::bench::MeasuredProgram(), "--root", dir, "--script",
                                   dir + "/idle.script"};
  args.insert(args.end(), options.begin(), options.end());
  for (auto _ : state) {
    const pid_t program = Spawn(args, environment);
    if (!receiver) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
    } else if (!gps->WaitForTheSetUp()) {
      kill(program, SIGTERM);
      WaitFor(program);
      return state.SkipWithError("the program did not set the receiver up"), false;
    }
    const auto start = std::chrono::steady_clock::now();
    const long guiBefore = ostrel::bench::ThreadSwitches(program, program);
    const long allBefore = ostrel::bench::VoluntarySwitches(program, counts.threads);
    std::this_thread::sleep_for(std::chrono::milliseconds(kWindowMs));
    const long guiAfter = ostrel::bench::ThreadSwitches(program, program);
    const long allAfter = ostrel::bench::VoluntarySwitches(program, counts.threads);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (receiver) kill(program, SIGTERM);
    if (WaitFor(program) != 0 || guiBefore < 0) return state.SkipWithError("the program did not run cleanly"), false;
    counts.gui = double(guiAfter - guiBefore) / seconds;
    counts.all = double(allAfter - allBefore) / seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["wakes_per_s"] = counts.all;
  state.counters["beyond_step_per_s"] = counts.all - kStepsPerSecond;
  state.counters["gui_wakes_per_s"] = counts.gui;
  state.counters["gui_beyond_step_per_s"] = counts.gui - kStepsPerSecond;
  state.counters["threads"] = counts.threads;
  if (receiver) state.counters["beyond_step_and_epoch_per_s"] = counts.all - kStepsPerSecond - 1.0;
  return true;
}

void BM_HeadlessIdleWakeups(benchmark::State& state) {
  Counts counts;
  MeasureIdle(state, {"--headless"}, {}, counts);
}
BENCHMARK(BM_HeadlessIdleWakeups)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

void BM_WindowedIdleWakeups(benchmark::State& state) {
  if (!ostrel::testing::HasXvfb()) return state.SkipWithError("no Xvfb (scripts/deps installs it)");
  ostrel::testing::VirtualDisplay display;
  if (display.Name().empty()) return state.SkipWithError("Xvfb did not start");
  Counts counts;
  MeasureIdle(state, {}, {"DISPLAY=" + display.Name()}, counts);
}
BENCHMARK(BM_WindowedIdleWakeups)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

void BM_MapPageStandingReceiverWakeups(benchmark::State& state) {
  Counts counts;
  MeasureIdle(state, {"--headless"}, {}, counts, true);
}
BENCHMARK(BM_MapPageStandingReceiverWakeups)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// The same map page in its window on the virtual X server: what the window
// adds to the headless figure (the goal: nothing beyond 2.6 a second).
void BM_WindowedMapPageStandingReceiverWakeups(benchmark::State& state) {
  if (!ostrel::testing::HasXvfb()) return state.SkipWithError("no Xvfb (scripts/deps installs it)");
  ostrel::testing::VirtualDisplay display;
  if (display.Name().empty()) return state.SkipWithError("Xvfb did not start");
  Counts counts;
  MeasureIdle(state, {}, {"DISPLAY=" + display.Name()}, counts, true);
}
BENCHMARK(BM_WindowedMapPageStandingReceiverWakeups)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return ostrel::bench::RunBenchmarks(argc, argv); }
