// The demonstration map set: how long DemoMapWriter takes to build it (the
// goal: well under 2 s, since make_demo_root builds it before the program
// starts), and the peak resident memory of a process that opened the set
// the way start-up does (containers, icon sets, map set with its attribute
// database and elevation layer) and rendered the whole town once, against
// the device's 64 MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "bench/demo_town_root.h"
#include "desktop/demo/demo_map_writer.h"
#include "desktop/mapimage/map_image.h"
#include "mapview/view/map_set.h"

namespace {

using namespace ostrel;

constexpr double kDeviceMemoryMb = 64;

double PeakResidentMb() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // KB on Linux
}

void BM_BuildDemoMapSet(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    demo::DemoMapWriter writer;
    const demo::DemoMapFiles files = writer.Build();
    bytes = files.baseMap.size() + files.detailMap.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_BuildDemoMapSet)->Unit(benchmark::kMillisecond);

// The peak resident memory before the set was built and opened.
double gPeakBeforeOpenMb = 0;

// The set installed in a device root and opened as start-up opens it.
MapSet* OpenTown() {
  static MapSet* set = []() -> MapSet* {
    gPeakBeforeOpenMb = PeakResidentMb();
    static MapSet town;
    if (!bench::OpenDemoTown(town)) return nullptr;
    return &town;
  }();
  return set;
}

// One full render of the town at the start-up view per iteration; the peak
// resident memory of the whole process so far, and before the set was
// opened (the program's and the benchmark library's own share).
void BM_RenderTownPeakMemory(benchmark::State& state) {
  MapSet* set = OpenTown();
  if (set == nullptr) {
    state.SkipWithError("the demonstration set did not open");
    return;
  }
  for (auto _ : state) mapimage::DrawMapSetImage(*set);
  state.counters["peak_rss_mb"] = PeakResidentMb();
  state.counters["before_open_mb"] = gPeakBeforeOpenMb;
  state.counters["goal_mb"] = kDeviceMemoryMb;
}
BENCHMARK(BM_RenderTownPeakMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
