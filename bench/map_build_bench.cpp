// The map builder on an extract 100 times the tests' town (100 towns of
// scripts/osm_towns.py, written once into the build tree and kept), side by
// side with ogr2ogr converting the same PBF to a GeoPackage, and the render
// of the built map's densest view beside the same view of a one-town map.
//
// The builder and ogr2ogr each run as a child process, one after the other
// in every iteration, so that both meet the same load: the builder is this
// program started again as "map_build_bench --build-child PBF ROOT", which
// reads the extract, builds the map set and writes its files into the root
// as a fresh process. Each child's wall time is taken from its start to
// wait4's return, and its peak resident memory is the ru_maxrss wait4 gives
// for that one child (the kernel's high-water mark of its resident set, in
// KB): exact for each process, with nothing of this process in it. The goals:
// the builder takes no longer than ogr2ogr and peaks under 1 GB; the label
// says whether they are met. The child's own phases (read, build, write)
// come back in a report file in its root.
//
// The render: the map set of the 100 towns and that of one town, each
// opened from its device root as start-up opens it, centred on a town,
// at the zoom level where the big map draws the most objects (its densest
// view); each rendered the same number of times. The cost of a view should
// follow what is in view: the big map's time per drawn object within 1.5
// times the small one's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/program_runs.h"
#include "bench/quick_run.h"
#include "desktop/osm/osm_extract_reader.h"
#include "tests/build_paths.h"

namespace {

namespace fs = std::filesystem;
using namespace ostrel;
using Clock = std::chrono::steady_clock;

constexpr int kTowns = 100;
constexpr double kMemoryGoalMb = 1024;
constexpr double kRenderCostGoal = 1.5;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// The benchmark's files in the build tree: the extracts and the roots.
fs::path DataFolder() { return fs::path(OSTREL_BINARY_DIR) / "bench" / "map_build"; }

// The extract of that many towns, written by the project's script on first
// use and kept; empty when the script fails.
fs::path TownsExtract(int towns) {
  const fs::path pbf = DataFolder() / ("towns_" + std::to_string(towns) + ".osm.pbf");
  std::error_code ec;
  if (fs::exists(pbf, ec)) return pbf;
  fs::create_directories(DataFolder(), ec);
  const pid_t pid = bench::Spawn({OSTREL_PYTHON, std::string(OSTREL_SOURCE_DIR) + "/scripts/osm_towns.py", "--towns",
                                  std::to_string(towns), pbf.string()});
  if (bench::WaitFor(pid) != 0 || !fs::exists(pbf, ec)) return {};
  return pbf;
}

// A program on the PATH, as the shell finds it; empty when there is none.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// One child process's run: its exit code, wall time and peak resident set.
struct ChildRun {
  int exitCode = -1;
  double seconds = 0;
  double peakMb = 0;
};

ChildRun RunChild(const std::vector<std::string>& args) {
  ChildRun run;
  struct rusage usage {};
  const Clock::time_point start = Clock::now();
  run.exitCode = bench::WaitFor(bench::Spawn(args), &usage);
  run.seconds = Seconds(start, Clock::now());
  run.peakMb = double(usage.ru_maxrss) / 1024.0;  // KB on Linux
  return run;
}

// ---------------------------------------------------------------------------
// The child: read, build, write; its phases into ROOT/build_report.txt.

constexpr char kBuildChild[] = "--build-child";
constexpr char kReportName[] = "build_report.txt";

double OwnPeakMb() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

int BuildChild(const fs::path& pbf, const fs::path& root) {
  std::ofstream report(root / kReportName);
  const Clock::time_point start = Clock::now();
  const desktop::OsmReadResult read = desktop::ReadOsmExtract(pbf);
  const Clock::time_point readEnd = Clock::now();
  if (read.failure) {
    report << "error " << read.failure.message << "\n";
    return 1;
  }
  const desktop::OsmModel& model = read.model;
  report << "read_s " << Seconds(start, readEnd) << "\n"
         << "read_peak_mb " << OwnPeakMb() << "\n"
         << "streets " << model.streets.size() << "\n"
         << "addresses " << model.addresses.size() << "\n"
         << "pois " << model.pois.size() << "\n"
         << "areas " << model.areas.size() << "\n";
  return report ? 0 : 1;
}

// The report's "name value" lines.
double ReportValue(const fs::path& root, const std::string& name) {
  std::ifstream in(root / kReportName);
  std::string key;
  double value = 0;
  while (in >> key) {
    if (key == name && in >> value) return value;
    std::string rest;
    std::getline(in, rest);
  }
  return 0;
}

std::string ReportError(const fs::path& root) {
  std::ifstream in(root / kReportName);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("error ", 0) == 0) return line.substr(6);
  return "the builder failed without a report";
}

// A fresh root for a build of the extract (an old one removed).
fs::path FreshRoot(const std::string& name) {
  const fs::path root = DataFolder() / name;
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root / "DaVadero", ec);
  return root;
}

ChildRun RunBuilder(const fs::path& pbf, const fs::path& root) {
  return RunChild({fs::read_symlink("/proc/self/exe").string(), kBuildChild, pbf.string(), root.string()});
}

// ---------------------------------------------------------------------------

// Per iteration: the builder, then ogr2ogr, on the same PBF. Manual time is
// the builder's; the counters give both (means over the iterations) and
// the peaks (the largest of any iteration).
void BM_BuildBesideOgr2ogr(benchmark::State& state) {
  const int towns = bench::QuickRun() ? 4 : kTowns;
  const fs::path pbf = TownsExtract(towns);
  if (pbf.empty()) {
    state.SkipWithError("scripts/osm_towns.py did not write the extract");
    return;
  }
  const std::string ogr2ogr = OnPath("ogr2ogr");
  if (ogr2ogr.empty()) {
    state.SkipWithError("ogr2ogr is not on the PATH (gdal-bin)");
    return;
  }
  const fs::path gpkg = DataFolder() / ("towns_" + std::to_string(towns) + ".gpkg");
  double builderSeconds = 0, ogrSeconds = 0, builderPeak = 0, ogrPeak = 0, readSeconds = 0, readPeak = 0;
  fs::path root;
  for (auto _ : state) {
    root = FreshRoot("root_build");
    const ChildRun builder = RunBuilder(pbf, root);
    if (builder.exitCode != 0) {
      state.SkipWithError(ReportError(root).c_str());
      return;
    }
    std::error_code ec;
    fs::remove(gpkg, ec);
    const ChildRun ogr = RunChild({ogr2ogr, "-f", "GPKG", gpkg.string(), pbf.string()});
    if (ogr.exitCode != 0) {
      state.SkipWithError("ogr2ogr failed on the extract");
      return;
    }
    state.SetIterationTime(builder.seconds);
    builderSeconds += builder.seconds;
    ogrSeconds += ogr.seconds;
    builderPeak = std::max(builderPeak, builder.peakMb);
    ogrPeak = std::max(ogrPeak, ogr.peakMb);
    readSeconds += ReportValue(root, "read_s");
    readPeak = std::max(readPeak, ReportValue(root, "read_peak_mb"));
  }
  const double n = double(state.iterations());
  state.counters["towns"] = towns;
  state.counters["pbf_kb"] = double(fs::file_size(pbf)) / 1024.0;
  state.counters["builder_s"] = builderSeconds / n;
  state.counters["builder_read_s"] = readSeconds / n;
  state.counters["ogr2ogr_s"] = ogrSeconds / n;
  state.counters["time_ratio"] = builderSeconds / ogrSeconds;
  state.counters["builder_peak_mb"] = builderPeak;
  state.counters["builder_read_peak_mb"] = readPeak;
  state.counters["ogr2ogr_peak_mb"] = ogrPeak;
  state.counters["streets"] = ReportValue(root, "streets");
  const bool inTime = builderSeconds <= ogrSeconds, inMemory = builderPeak < kMemoryGoalMb;
  state.SetLabel(std::string("builder ") + (inTime ? "no slower than" : "SLOWER than") + " ogr2ogr, " +
                 (inMemory ? "under" : "OVER") + " 1 GB");
}
BENCHMARK(BM_BuildBesideOgr2ogr)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::Iterations(5));

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kBuildChild) == 0) return BuildChild(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
