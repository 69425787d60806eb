// Start-up of the program to its first screen and its quit, and the peak
// resident memory of that run. The real `ostrel` runs headless on a
// demonstration root that has been started once (so that every run is the
// same later start), with a script that writes the first screen to a PNG
// (once it has been painted) and quits. Each run is one iteration: its wall
// time from the start of the process to its end, its CPU time, and its peak
// resident memory (the kernel's ru_maxrss of the child). Beside it the same
// measures of a hello world, plain and linked to libgdal: what loading GDAL
// alone costs.
//
// And the headless demonstration as scripts/run shows it without a display:
// scripts/demo run whole (its fresh device root, the receiver emulator, the
// program through scripts/demo.script with its snapshots written), the
// program's own peak resident memory taken from wait4 of the program itself:
// scripts/demo is given a build folder whose `ostrel` starts this benchmark
// again as "startup_bench --peak-of REPORT OSTREL ARGS...", which runs the
// program, writes its ru_maxrss to REPORT and ends with its exit code.
//
// --ostrel=PATH measures another build's program instead of this build's
// (before and after a change).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/program_runs.h"
#include "bench/quick_run.h"
#include "tests/build_paths.h"
#include "tests/support/test_root.h"

namespace {

using ostrel::bench::Spawn;
using ostrel::bench::WaitFor;

double Ms(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

// Runs the command once per iteration; wall time as the iteration's time,
// the mean CPU time and the largest peak resident memory as counters.
void MeasureRuns(benchmark::State& state, const std::vector<std::string>& command) {
  double cpuMs = 0, peakMb = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    struct rusage usage {};
    const auto start = std::chrono::steady_clock::now();
    const int code = WaitFor(Spawn(command), &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (code != 0) return state.SkipWithError("a run did not end cleanly");
    state.SetIterationTime(seconds);
    cpuMs += Ms(usage.ru_utime) + Ms(usage.ru_stime);
    peakMb = std::max(peakMb, double(usage.ru_maxrss) / 1024.0);  // KB on Linux
    ++runs;
  }
  state.counters["cpu_ms"] = runs > 0 ? cpuMs / double(runs) : 0;
  state.counters["peak_rss_mb"] = peakMb;
}

void BM_StartToFirstScreenAndQuit(benchmark::State& state) {
  const std::string bin = OSTREL_BINARY_DIR;
  static ostrel::testing::TestRoot root;
  const std::string dir = root.Path().string();
  static const bool made = WaitFor(Spawn({bin + "/make_demo_root", dir})) == 0;
  if (!made) return state.SkipWithError("make_demo_root failed");
  std::ofstream(root.Path() / "first.script") << "shot first\nquit\n";
  const std::vector<std::string> run = {ostrel::bench::MeasuredProgram(), "--root", dir, "--headless",
                                        "--script", dir + "/first.script", "--shots", dir + "/shots"};
  // The first start writes MEMORY.DAT; the runs measured are later starts.
  if (WaitFor(Spawn(run)) != 0) return state.SkipWithError("the program did not end cleanly");
  MeasureRuns(state, run);
}
BENCHMARK(BM_StartToFirstScreenAndQuit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(ostrel::bench::Iterations(30));

void BM_HelloWorld(benchmark::State& state) { MeasureRuns(state, {OSTREL_HELLO_WORLD}); }
BENCHMARK(BM_HelloWorld)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(ostrel::bench::Iterations(30));

void BM_HelloWorldLinkedToGdal(benchmark::State& state) {
  MeasureRuns(state, {OSTREL_HELLO_WORLD_GDAL});
}
BENCHMARK(BM_HelloWorldLinkedToGdal)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(ostrel::bench::Iterations(30));

constexpr char kPeakOf[] = "--peak-of";

// The child of "--peak-of REPORT COMMAND...": runs the command, writes its
// peak resident memory (KB) to REPORT and ends with its exit code.
int PeakOf(int argc, char** argv) {
  std::vector<std::string> command(argv + 3, argv + argc);
  struct rusage usage {};
  const pid_t pid = ostrel::bench::Spawn(command);
  int status = 0;
  if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid) return 127;
  std::ofstream(argv[2]) << usage.ru_maxrss << "\n";
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

void BM_HeadlessDemonstration(benchmark::State& state) {
  namespace fs = std::filesystem;
  const std::string bin = OSTREL_BINARY_DIR;
  ostrel::testing::TestRoot folder;
  const fs::path build = folder.Path() / "build", shots = folder.Path() / "shots", report = folder.Path() / "peak";
  fs::create_directories(build);
  for (const char* tool : {"make_demo_root", "receiver_emulator"}) fs::create_symlink(bin + "/" + tool, build / tool);
  std::ofstream(build / "ostrel") << "#!/bin/sh\nexec '" << fs::read_symlink("/proc/self/exe").string() << "' "
                                  << kPeakOf << " '" << report.string() << "' '"
                                  << ostrel::bench::MeasuredProgram() << "' \"$@\"\n";
  fs::permissions(build / "ostrel", fs::perms::owner_all);
  double peakMb = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int code = WaitFor(Spawn({std::string(OSTREL_SOURCE_DIR) + "/scripts/demo", build.string(), shots.string()}));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    long kb = 0;
    std::ifstream(report) >> kb;
    if (code != 0 || kb <= 0) return state.SkipWithError("the demonstration did not end cleanly");
    peakMb = std::max(peakMb, double(kb) / 1024.0);
  }
  std::error_code error;
  int written = 0;
  for (const auto& shot : fs::directory_iterator(shots, error)) written += shot.path().extension() == ".png" ? 1 : 0;
  state.counters["peak_rss_mb"] = peakMb;
  state.counters["shots"] = written;
}
BENCHMARK(BM_HeadlessDemonstration)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(ostrel::bench::Iterations(3));

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], kPeakOf) == 0) return PeakOf(argc, argv);
  return ostrel::bench::RunBenchmarks(argc, argv);
}
