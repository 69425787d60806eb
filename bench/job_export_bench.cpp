// job_export and job_import beside ogr2ogr, process against process, on the
// same features: a GeoPackage of 22,000 points with a text, an integer and
// a real field (the short run CTest makes: 220), written once by this
// program with GDAL
// and brought to a device root with job_import's own code. Each iteration
// runs, one after the other so that both meet the same load, the tool as a
// user runs it (job_export JOB.QVJ OUT.gpkg) and `ogr2ogr -f GPKG OUT.gpkg
// SOURCE.gpkg`, each child's wall time from its start to wait4's return.
// The ratio printed is job_export's time over ogr2ogr's in the same round,
// the median of the rounds (goal: at most 1), with the least and the most.
//
// What differs: ogr2ogr copies the source's rows as they are (GDAL reading
// GDAL's own GeoPackage, one transaction per 100,000 rows); job_export reads
// the job file with the program's job loader (the file opened once) and
// writes each feature with the source's fields, its fid, whether the field
// changed it, and its own fields (entry, time, position quality, offset,
// length, area), in one transaction.
//
// job_import beside ogr2ogr the same way: job_import SOURCE ROOT --job NAME
// against `ogr2ogr -f GPKG OUT.gpkg SOURCE` of the same GeoPackage. What
// differs: job_import reads every feature and checks it against the
// device's limits before anything is written, writes the feature library
// and the job in the device's format (each feature with what the export
// needs: its fid, its nulls, its source geometry), and loads the job back
// with the device's own loader before it is put in place.
//
// OSTREL_BENCH_TOOLS=DIR measures the tools of another build (a
// RelWithDebInfo build's, as users run them; this program's own build has
// the tests' sanitizers).
#include <benchmark/benchmark.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/gpkg_points.h"
#include "bench/measured_tool.h"
#include "bench/program_runs.h"
#include "bench/quick_run.h"
#include "desktop/import/job_import.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFeatures = 22000;

// The source and the device root the job was imported into, made once in a
// folder of this run's (removed at the end).
struct Fixture {
  fs::path folder, source, job;
  std::string error;

  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "job-export-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      error = "no temporary folder";
      return;
    }
    folder = pattern;
    source = folder / "points.gpkg";
    fs::create_directories(folder / "root" / "DaVadero");
    if (!WriteSource(ostrel::bench::QuickRun() ? kFeatures / 100 : kFeatures)) return;
    ostrel::desktop::ImportReport report;
    if (ostrel::desktop::ImportJob(source, folder / "root", ostrel::desktop::ImportOptions{"POINTS", {}, false}, report,
                                   error))
      job = report.jobFile;
  }
  ~Fixture() {
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
  }

  bool WriteSource(int features) {
    OGRLayer* layer = nullptr;
    std::unique_ptr<GDALDataset> dataset = ostrel::bench::NewPointGeoPackage(source.string(), "points", layer);
    if (layer == nullptr) {
      error = "cannot write the source";
      return false;
    }
    OGRFieldDefn name("name", OFTString), count("count", OFTInteger), depth("depth", OFTReal);
    name.SetWidth(20);
    layer->CreateField(&name);
    layer->CreateField(&count);
    layer->CreateField(&depth);
    dataset->StartTransaction();
    for (int i = 0; i < features; ++i) {
      OGRFeature feature(layer->GetLayerDefn());
      feature.SetField("name", ("point " + std::to_string(i)).c_str());
      feature.SetField("count", i % 1000);
      feature.SetField("depth", 0.25 * (i % 400));
      OGRPoint at(16.0 + (i % 200) * 0.0005, 45.0 + (i / 200) * 0.0005);
      feature.SetGeometry(&at);
      if (layer->CreateFeature(&feature) != OGRERR_NONE) return false;
    }
    dataset->CommitTransaction();
    return true;
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// The counters and the printed line of paired rounds: the tool's time over
// ogr2ogr's in each round (sorted here), the least, the median, the most.
void ReportRounds(benchmark::State& state, std::vector<double>& ratios, double theirsTotal, const char* tool,
                  const char* label) {
  std::sort(ratios.begin(), ratios.end());
  state.counters["features"] = ostrel::bench::QuickRun() ? kFeatures / 100 : kFeatures;
  state.counters["ogr2ogr_ms"] = 1e3 * theirsTotal / double(ratios.size());
  state.counters["ratio_min"] = ratios.front();
  state.counters["ratio_median"] = ratios[ratios.size() / 2];
  state.counters["ratio_max"] = ratios.back();
  state.SetLabel(label);
  std::printf("%s / ogr2ogr: %.2f (median of %zu paired rounds; min %.2f, max %.2f)\n", tool,
              ratios[ratios.size() / 2], ratios.size(), ratios.front(), ratios.back());
}

// A child's wall time; false when it failed.
bool Timed(std::vector<std::string> args, double& seconds) {
  const Clock::time_point start = Clock::now();
  const pid_t pid = ostrel::bench::Spawn(std::move(args));
  const int code = ostrel::bench::WaitFor(pid);
  seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return code == 0;
}

// Paired rounds: in each, the tool (`ours`, after the files in `written`
// are removed) and then ogr2ogr of the fixture's GeoPackage; the
// benchmark's time is the tool's, ogr2ogr's and the rounds' ratios are its
// counters (the least, the median and the most of the rounds).
void PairedRounds(benchmark::State& state, const Fixture& fixture, const std::vector<std::string>& ours,
                  const std::vector<fs::path>& written, const char* tool, const char* label) {
  if (fixture.job.empty()) return state.SkipWithError(fixture.error.c_str());
  const fs::path theirs = fixture.folder / "ogr2ogr.gpkg";
  std::vector<double> ratios;
  double theirsTotal = 0;
  for (auto _ : state) {
    std::error_code ignored;
    for (const fs::path& file : written) fs::remove(file, ignored);
    fs::remove(theirs, ignored);
    double oursSeconds = 0, theirsSeconds = 0;
    if (!Timed(ours, oursSeconds)) return state.SkipWithError((std::string(tool) + " failed").c_str());
    if (!Timed({OSTREL_OGR2OGR, "-f", "GPKG", theirs.string(), fixture.source.string()}, theirsSeconds))
      return state.SkipWithError("ogr2ogr failed");
    state.SetIterationTime(oursSeconds);
    theirsTotal += theirsSeconds;
    ratios.push_back(oursSeconds / theirsSeconds);
  }
  ReportRounds(state, ratios, theirsTotal, tool, label);
}

void BM_JobExportBesideOgr2ogr(benchmark::State& state) {
  Fixture& fixture = Shared();
  const fs::path out = fixture.folder / "export.gpkg";
  PairedRounds(state, fixture, {ostrel::bench::Tool("job_export"), fixture.job.string(), out.string()}, {out}, "job_export",
               "job_export / ogr2ogr -f GPKG, the same features; ogr2ogr copies the rows, job_export reads the "
               "job and writes its own fields too");
}
BENCHMARK(BM_JobExportBesideOgr2ogr)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ostrel::bench::QuickRun() ? 1 : 5);

void BM_JobImportBesideOgr2ogr(benchmark::State& state) {
  Fixture& fixture = Shared();
  const fs::path root = fixture.folder / "root";
  PairedRounds(state, fixture, {ostrel::bench::Tool("job_import"), fixture.source.string(), root.string(), "--job", "BENCH"},
               {root / "DaVadero" / "BENCH.QVJ", root / "DaVadero" / "BENCH.QVF"}, "job_import",
               "job_import / ogr2ogr -f GPKG, the same layer; ogr2ogr copies the rows, job_import checks them, "
               "writes the device's library and job and loads the job back");
}
BENCHMARK(BM_JobImportBesideOgr2ogr)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ostrel::bench::QuickRun() ? 1 : 9);

}  // namespace

int main(int argc, char** argv) { return ostrel::bench::RunBenchmarks(argc, argv); }
