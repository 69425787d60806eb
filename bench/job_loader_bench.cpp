// Loads position-heavy job files of 1, 5 and 20 MB (features of 1000
// logged positions, their values and a 1000-vertex line each) and reports
// MB/s and heap allocations per record. Positions and values are read into
// reused objects, so the allocations come from the entries and lines only;
// a file of positions and values alone shows none per record.
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>

#include "bench/job_bench_support.h"
#include "gis/job/job_document.h"
#include "gis/job/job_state.h"
// The fixture writer of the tests, built into this program.
#include "desktop/jobwrite/job_file_writer.h"

namespace {

using namespace ostrel;
using ostrel::jobwrite::JobFileWriter;
using ostrel::jobwrite::JobVertices;

constexpr int kPositionsPerFeature = 1000;

struct Fixture {
  std::string name;
  size_t bytes = 0;
  size_t records = 0;
};

// A job of at least `megabytes`, with or without entries and lines.
const Fixture& JobOf(int megabytes, bool withGeometry) {
  static std::map<std::pair<int, bool>, Fixture> made;
  Fixture& fixture = made[{megabytes, withGeometry}];
  if (!fixture.name.empty()) return fixture;
  jobwrite::JobFileWriter w;
  w.Header("BENCH", 1).JobKind(1).FeatureType("Road", 1).MenuDefinition("Kind", {"A", "B"});
  w.TextDefinition("Name", 20, "Unknown");
  jobwrite::JobVertices line;
  for (int i = 0; i < kPositionsPerFeature; ++i) line.push_back({i, -i});
  for (int feature = 0; w.Bytes().size() < size_t(megabytes) << 20; ++feature) {
    if (withGeometry) w.Entry(uint16_t(feature), 0);
    for (int i = 0; i < kPositionsPerFeature; ++i) w.Position(2250, 1000.0 + i);
    w.Record(12, {int64_t(1)}).Record(14, {std::string("Main Street")}).Block();
    if (withGeometry) w.Line(1234.5, line);
  }
  fixture.name = "B" + std::to_string(megabytes) + (withGeometry ? "G" : "P") + ".QVJ";
  fixture.bytes = w.Bytes().size();
  fixture.records = w.Boundaries().size() - 1;
  std::ofstream(storage::DeviceRoot() / "DaVadero" / fixture.name, std::ios::binary) << w.Bytes();
  return fixture;
}

void Load(benchmark::State& state, bool withGeometry) {
  if (!bench::MountTemporaryRoot("ostrel-job-bench")) {
    state.SkipWithError("no temporary device root");
    return;
  }
  const Fixture& fixture = JobOf(int(state.range(0)), withGeometry);
  int64_t before = bench::allocations.load();
  int64_t loads = 0;
  for (auto _ : state) {
    JobDocument document;
    if (!document.LoadFile(fixture.name)) {
      state.SkipWithError("the job did not load");
      return;
    }
    benchmark::DoNotOptimize(document.entries.Count());
    document.Clear();
    ++loads;
  }
  double records = double(fixture.records) * double(loads);
  state.SetBytesProcessed(int64_t(fixture.bytes) * loads);
  state.counters["allocs/record"] = double(bench::allocations.load() - before) / records;
  state.counters["records"] = double(fixture.records);
}

void BM_LoadPositionHeavyJob(benchmark::State& state) { Load(state, true); }
void BM_LoadPositionsAndValues(benchmark::State& state) { Load(state, false); }

BENCHMARK(BM_LoadPositionHeavyJob)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPositionsAndValues)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
