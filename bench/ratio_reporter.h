// The console report of a benchmark program followed by the ratios of its
// benchmarks' times to their peers' in the same run ("A / B: 0.57") and the
// notes that say what each peer does differently, and the main that runs
// the program's benchmarks with it.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::bench {

enum class TimeKind { kReal, kCpu };

// Ratios a benchmark measured itself, run against run ("A / B (what):
// min / median / max"), printed with the others at the end.
struct PairedRatio {
  std::string name;
  double min = 0, median = 0, max = 0;
};
inline std::vector<PairedRatio>& PairedRatios() {
  static std::vector<PairedRatio> ratios;
  return ratios;
}

// Each pair: the benchmark whose time is divided, the one it is divided by.
using TimeRatios = std::vector<std::pair<std::string, std::string>>;

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(TimeKind kind, TimeRatios ratios, std::vector<std::string> notes = {})
      : kind_(kind), ratios_(std::move(ratios)), notes_(std::move(notes)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      times_[run.benchmark_name()] = kind_ == TimeKind::kCpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [over, under] : ratios_) {
      const auto a = times_.find(over), b = times_.find(under);
      if (a != times_.end() && b != times_.end() && b->second > 0)
        std::printf("%s / %s: %.2f\n", over.c_str(), under.c_str(), a->second / b->second);
    }
    for (const PairedRatio& r : PairedRatios())
      std::printf("%s: %.3f / %.3f / %.3f (min / median / max)\n", r.name.c_str(), r.min, r.median, r.max);
    for (const std::string& note : notes_) std::printf("%s\n", note.c_str());
  }

 private:
  TimeKind kind_;
  TimeRatios ratios_;
  std::vector<std::string> notes_;
  std::map<std::string, double> times_;
};

// A benchmark program's main: its benchmarks run and reported with ratios
// and notes.
inline int RunWithRatios(int argc, char** argv, TimeKind kind, TimeRatios ratios,
                         std::vector<std::string> notes = {}) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(kind, std::move(ratios), std::move(notes));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace ostrel::bench
