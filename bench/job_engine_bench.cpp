// The job engine's per-fix step and grid creation.
//  - BM_LogFixToJob: one fix through LogFixToJob with a job of about 5 MB
//    open (reopened for appending) and a line of 5000 vertices being logged
//    at the time interval 1 s, so every fix writes a position record, adds a
//    vertex and runs the memory and storage check (its free-space query
//    included). Reports the time per fix and heap allocations per fix.
//  - BM_CreateGridFeatures: a 30 x 30 grid laid out in a new job.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench/job_bench_support.h"
#include "bench/quick_run.h"
#include "geodesy/datums/ecef.h"
#include "gis/job/feature_engine.h"
#include "gis/job/job_file.h"
#include "gis/job/job_grid.h"
#include "gis/job/job_state.h"
#include "gis/logging/gis_logging.h"
#include "navigation/track/fix_pipeline.h"
#include "frame/time/gps_clock.h"
#include "platform/storage/device_root.h"
// The fixture writers of the tests, built into this program.
#include "desktop/jobwrite/job_file_writer.h"
#include "tests/support/test_fix.h"

namespace {

using namespace ostrel;
using ostrel::jobwrite::JobFileWriter;
using ostrel::jobwrite::JobVertices;

bool MountRoot() {
  if (!bench::MountTemporaryRoot("ostrel-engine-bench")) return false;
  WriteSetting(setting::LogTimeInterval, int16_t(1));
  std::ofstream(storage::DeviceRoot() / "DaVadero" / "GENERIC.QVF", std::ios::binary)
      << ostrel::jobwrite::GenericLibraryFile();
  return true;
}

// A job of about 5 MB: features with 80 logged positions, their values and
// an 80-vertex line each.
void WriteFiveMegabyteJob(const char* name) {
  jobwrite::JobFileWriter w;
  w.Header("BIG", 1).JobKind(1).FeatureType("Road", 1).TextDefinition("Name", 20, "Unknown");
  jobwrite::JobVertices line;
  for (int i = 0; i < 80; ++i) line.push_back({1100000 + i, -4800000 - i});
  for (int feature = 0; w.Bytes().size() < (size_t(5) << 20); ++feature) {
    w.Entry(uint16_t(feature), 0);
    for (int i = 0; i < 80; ++i) w.Position(2300, 1000.0 + i);
    w.Record(14, {std::string("Main Street")}).Block().Line(120.0, line);
  }
  std::ofstream(storage::DeviceRoot() / "DaVadero" / name, std::ios::binary) << w.Bytes();
}

void SetFix(int i) { ostrel::testing::StoreTestFix(48.1, 11.5 + i * 0.00002, 1000.0 + i, 2300); }

void BM_LogFixToJob(benchmark::State& state) {
  if (!MountRoot()) return state.SkipWithError("no temporary device root");
  ResetJobState();
  WriteFiveMegabyteJob("BIG.QVJ");
  if (!OpenJob("BIG.QVJ") || !ReopenJobFile()) return state.SkipWithError("the job did not open");
  SetFix(0);
  if (!StartFeature(0, false) || !BeginFeatureLogging()) return state.SkipWithError("no feature");
  int i = 1;
  for (; i < 5000; ++i) {
    SetFix(i);
    LogFixToJob();
  }
  int64_t before = bench::allocations.load();
  for (auto _ : state) {
    SetFix(i++);
    LogFixToJob();
  }
  if (IsLoggingStopped()) state.SkipWithError("logging stopped");
  state.counters["allocs/fix"] =
      benchmark::Counter(double(bench::allocations.load() - before), benchmark::Counter::kAvgIterations);
  CloseJob(true);
}

void BM_CreateGridFeatures(benchmark::State& state) {
  if (!MountRoot()) return state.SkipWithError("no temporary device root");
  int64_t points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ResetJobState();
    SetJobName("GRID");
    SetFix(0);
    if (!CreateJob("GENERIC.QVF", false)) return state.SkipWithError("no job");
    auto& grid = static_cast<GridFeatureTypeRecord&>(*GetJobDocument().featureTypes[3]);
    grid.columns = 30;
    grid.rows = 30;
    grid.spacing = 10.0;
    grid.rotation = 20.0;
    state.ResumeTiming();
    if (!CreateGridFeatures(3)) return state.SkipWithError("the grid was refused");
    points += GetJobState().gridPointCount;
  }
  state.counters["points"] = benchmark::Counter(double(points), benchmark::Counter::kAvgIterations);
  CloseJob(true);
}

// A fixed count: every fix adds a vertex to the job's record memory.
BENCHMARK(BM_LogFixToJob)->Iterations(ostrel::bench::Iterations(200000))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateGridFeatures)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
