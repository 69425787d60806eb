// job_merge beside ogr2ogr -upsert, process against process, on the same
// changes: a GeoPackage of 20,000 hydrants (a name, a status, a note;
// the short run CTest makes: 200) imported as three crews' jobs, each crew
// changing the status of its own tenth of the hydrants and logging 20 new
// ones with the program's job engine (the short run: 20 and 2). The jobs
// are exported once with job_export for ogr2ogr. Each round starts both
// from a fresh copy of the source and runs, one after the other so that
// both meet the same load: `job_merge SOURCE CREW1.QVJ CREW2.QVJ CREW3.QVJ`,
// and for each crew `ogr2ogr -update -upsert -preserve_fid` of its changed
// features and `ogr2ogr -update -append` of its new ones (the documented
// recipe), each child's wall time from its start to wait4's return. The
// ratio printed is job_merge's time over the six ogr2ogr runs' in the same
// round, the median of the rounds (goal: at most 1), with the least and
// the most.
//
// What differs: ogr2ogr copies the exported rows as they are, every field
// of each changed feature, last writer wins, six processes; job_merge reads
// the three jobs with the program's job loader, compares each changed value
// with the base the job carries and the source's value now, writes the
// changed fields alone, keys and records the new features, and checks for
// conflicts, in one process and one transaction. The export that ogr2ogr
// needs is made once, outside the timing.
//
// OSTREL_BENCH_TOOLS=DIR measures the job_merge of another build (a
// RelWithDebInfo build's, as users run it; this program's own build has
// the tests' sanitizers).
#include <benchmark/benchmark.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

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
#include "desktop/export/exported_job.h"
#include "desktop/export/ogr_job_writer.h"
#include "desktop/import/job_import.h"
#include "gis/job/attribute_values.h"
#include "gis/job/feature_engine.h"
#include "gis/job/feature_values.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "gis/logging/gis_logging.h"
#include "platform/storage/device_root.h"
#include "tests/support/test_fix.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFeatures = 20000;
constexpr int kCrews = 3;
constexpr int kNewPerCrew = 20;

int Features() { return ostrel::bench::QuickRun() ? kFeatures / 100 : kFeatures; }

// The source, the three crews' jobs and their exports, made once in a
// folder of this run's (removed at the end).
struct Fixture {
  fs::path folder, source;
  std::vector<fs::path> jobs, exports;
  std::string error;

  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "job-merge-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      error = "no temporary folder";
      return;
    }
    folder = pattern;
    source = folder / "hydrants.gpkg";
    fs::create_directories(folder / "root" / "DaVadero");
    if (!WriteSource()) return;
    for (int crew = 0; crew < kCrews; ++crew) {
      const std::string name = "CREW" + std::to_string(crew + 1);
      ostrel::desktop::ImportReport report;
      if (!ostrel::desktop::ImportJob(source, folder / "root", ostrel::desktop::ImportOptions{name, {}, false}, report,
                                      error) ||
          !Work(crew, name + ".QVJ") || !Export(report.jobFile, folder / (name + ".gpkg"))) {
        if (error.empty()) error = "cannot make " + name + "'s work";
        jobs.clear();
        return;
      }
      jobs.push_back(report.jobFile);
      exports.push_back(folder / (name + ".gpkg"));
    }
  }
  ~Fixture() {
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
  }

  bool WriteSource() {
    OGRLayer* layer = nullptr;
    std::unique_ptr<GDALDataset> dataset = ostrel::bench::NewPointGeoPackage(source.string(), "hydrants", layer);
    if (layer == nullptr) {
      error = "cannot write the source";
      return false;
    }
    OGRFieldDefn name("name", OFTString), status("status", OFTString), note("note", OFTString);
    name.SetWidth(20);
    status.SetWidth(10);
    for (OGRFieldDefn* field : {&name, &status, &note}) layer->CreateField(field);
    dataset->StartTransaction();
    for (int i = 0; i < Features(); ++i) {
      OGRFeature feature(layer->GetLayerDefn());
      feature.SetField("name", ("H-" + std::to_string(i)).c_str());
      feature.SetField("status", "active");
      feature.SetField("note", ("checked in " + std::to_string(2000 + i % 25)).c_str());
      OGRPoint at(16.0 + (i % 200) * 0.0005, 45.0 + (i / 200) * 0.0005);
      feature.SetGeometry(&at);
      if (layer->CreateFeature(&feature) != OGRERR_NONE) return false;
    }
    dataset->CommitTransaction();
    return true;
  }

  // The crew's day with the program's job engine: the status of its own
  // tenth of the hydrants changed, new ones logged.
  bool Work(int crew, const std::string& job) {
    using namespace ostrel;
    storage::SetDeviceRoot(folder / "root");
    ResetJobState();
    if (!OpenJob(job) || !ReopenJobFile()) return false;
    bool ok = true;
    const int edits = Features() / 10;
    for (int k = 0; k < edits && ok; ++k) {
      ok = ResumeFeature(&GetJobDocument().entries[uint16_t(crew * edits + k)]);
      if (!ok) break;
      {
        JobModelGuard lock;
        static_cast<TextAttributeValue&>(*GetFeatureSlot(GetJobState().level).values[1]).text = "repaired";
      }
      ok = FinishFeature(false);
    }
    const int added = ostrel::bench::QuickRun() ? 2 : kNewPerCrew;
    for (int k = 0; k < added && ok; ++k) {
      testing::StoreTestFix(45.2 + crew * 0.01, 16.2 + k * 0.0001, 1000.0 + 10 * k, 2300);
      ok = StartFeature(0, false) && BeginFeatureLogging();
      if (!ok) break;
      LogFixToJob();
      {
        JobModelGuard lock;
        static_cast<TextAttributeValue&>(*GetFeatureSlot(GetJobState().level).values[0]).text = "H-new";
      }
      ok = FinishFeature(false);
    }
    CloseJob(true);
    return ok;
  }

  bool Export(const fs::path& job, const fs::path& out) {
    ostrel::desktop::ExportedJob exported;
    ostrel::desktop::ExportReport report;
    return exported.Read(job, error) &&
           ostrel::desktop::WriteJobExport(exported, out, ostrel::desktop::ExportFormat::kGpkg, report, error);
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// A child's wall time; false when it failed (job_merge: exit 0 and 3 are
// both a merge).
bool Timed(std::vector<std::string> args, double& seconds) {
  const Clock::time_point start = Clock::now();
  const pid_t pid = ostrel::bench::Spawn(std::move(args));
  const int code = ostrel::bench::WaitFor(pid);
  seconds += std::chrono::duration<double>(Clock::now() - start).count();
  return code == 0 || code == 3;
}

void BM_JobMergeBesideOgr2ogrUpsert(benchmark::State& state) {
  Fixture& fixture = Shared();
  if (fixture.jobs.empty()) return state.SkipWithError(fixture.error.c_str());
  const fs::path ours = fixture.folder / "merged.gpkg", theirs = fixture.folder / "upserted.gpkg";
  std::vector<double> ratios;
  double theirsTotal = 0;
  for (auto _ : state) {
    std::error_code failed;
    for (const fs::path& copy : {ours, theirs}) {
      fs::remove(copy, failed);
      fs::copy_file(fixture.source, copy, failed);
      if (failed) return state.SkipWithError("cannot copy the source");
    }
    double oursSeconds = 0, theirsSeconds = 0;
    std::vector<std::string> merge = {ostrel::bench::Tool("job_merge"), ours.string()};
    for (const fs::path& job : fixture.jobs) merge.push_back(job.string());
    if (!Timed(merge, oursSeconds)) return state.SkipWithError("job_merge failed");
    for (const fs::path& exported : fixture.exports) {
      if (!Timed({OSTREL_OGR2OGR, "-update", "-upsert", "-preserve_fid", theirs.string(), exported.string(), "hydrants",
                  "-where", "changed = 1 AND src_fid IS NOT NULL"},
                 theirsSeconds) ||
          !Timed({OSTREL_OGR2OGR, "-update", "-append", theirs.string(), exported.string(), "hydrants", "-where",
                  "src_fid IS NULL"},
                 theirsSeconds)) {
        return state.SkipWithError("ogr2ogr failed");
      }
    }
    state.SetIterationTime(oursSeconds);
    theirsTotal += theirsSeconds;
    ratios.push_back(oursSeconds / theirsSeconds);
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["features"] = Features();
  state.counters["ogr2ogr_ms"] = 1e3 * theirsTotal / double(ratios.size());
  state.counters["ratio_min"] = ratios.front();
  state.counters["ratio_median"] = ratios[ratios.size() / 2];
  state.counters["ratio_max"] = ratios.back();
  state.SetLabel("job_merge of 3 jobs / ogr2ogr -upsert and -append per job, the same changes");
  std::printf("job_merge / ogr2ogr -upsert: %.2f (median of %zu paired rounds; min %.2f, max %.2f)\n",
              ratios[ratios.size() / 2], ratios.size(), ratios.front(), ratios.back());
}
BENCHMARK(BM_JobMergeBesideOgr2ogrUpsert)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ostrel::bench::QuickRun() ? 1 : 5);

}  // namespace

int main(int argc, char** argv) { return ostrel::bench::RunBenchmarks(argc, argv); }
